#pragma once
// One asset record as the browsing screens hold it: the library asset plus a
// few fields the screens declare. A reference type (shared_ptr), shared
// between the album that built it and the screens that show it. Every field
// is absent until set; the asset manager sets asset and type.

#include "platform/photos/PhotoAsset.h"

#include <QString>

#include <memory>
#include <optional>

enum class QMAssertMediaType { photo, livePhoto, gif, video, audio };

class QMAssert {
public:
    std::optional<photos::PhotoAsset> asset;
    std::optional<bool> isSelected;
    std::optional<QMAssertMediaType> type;
    std::optional<QString> mediaDuration;
    std::optional<bool> cloudFailed;  // declared for a remote-original download that failed
};

using QMAssertRef = std::shared_ptr<QMAssert>;
