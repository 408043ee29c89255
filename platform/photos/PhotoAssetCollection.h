#pragma once
// A collection of the photo library: a smart album (user library, hidden,
// screenshots, recently deleted), a user album (a direct sub-folder of the
// root holding images) or a folder (a sub-folder holding only folders, which
// is a collection list and has no assets of its own). A plain value; the
// estimate is the number of assets of any media type at the time of the fetch.

#include "platform/photos/PhotoTypes.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace photos {

struct PhotoAssetCollection {
    QString localIdentifier;
    CollectionType type = CollectionType::Album;
    qint64 subtype = 0;
    std::optional<QString> localizedTitle;
    qint64 estimatedAssetCount = kNotFound;
    QString folder;  // the sub-folder (relative to the root) of an album or folder

    bool isValid() const { return !localIdentifier.isEmpty(); }
    bool isAssetCollection() const { return type != CollectionType::CollectionList; }
    // Identity, not content: two fetches of the same album compare equal.
    bool operator==(const PhotoAssetCollection& o) const { return localIdentifier == o.localIdentifier; }
};

inline size_t qHash(const PhotoAssetCollection& c, size_t seed = 0) { return qHash(c.localIdentifier, seed); }

}  // namespace photos

Q_DECLARE_METATYPE(photos::PhotoAssetCollection)
