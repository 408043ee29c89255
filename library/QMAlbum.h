#pragma once
// One album record: a library collection, the fetch result of its photos under
// the options used, and one QMAssert per asset (capped at 40,002). A reference
// type (shared_ptr); only the asset manager's refreshAlbum mutates it, and it
// has no lock: it is refreshed on the library-change thread and read on the main thread.

#include "library/QMAssert.h"
#include "platform/photos/PhotoAssetCollection.h"
#include "platform/photos/PhotoFetchOptions.h"
#include "platform/photos/PhotoFetchResult.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QMAlbum {
public:
    std::optional<QString> name;
    std::optional<qint64> count;
    std::optional<photos::PhotoFetchResult> result;
    std::optional<photos::PhotoAssetCollection> collection;
    std::optional<photos::PhotoFetchOptions> options;
    std::optional<QList<QMAssertRef>> models;
    std::optional<QList<QMAssertRef>> selectedModels;
    std::optional<qint64> selectedCount;
    std::optional<bool> isCameraRoll;
};

using QMAlbumRef = std::shared_ptr<QMAlbum>;
