#pragma once
// What a fetch selects and in which order: an optional media-type predicate
// ("mediaType = %d"), sort descriptors on an asset key and a fetch limit
// (0 = none). Unknown sort keys are ignored by the library, with a log line.

#include "platform/photos/PhotoTypes.h"

#include <QList>
#include <QString>

#include <optional>

namespace photos {

struct PhotoSortDescriptor {
    QString key;  // "creationDate", "modificationDate", "localIdentifier", "pixelWidth", "pixelHeight"
    bool ascending = true;
    bool operator==(const PhotoSortDescriptor&) const = default;
};

struct PhotoFetchOptions {
    std::optional<MediaType> mediaType;  // the predicate "mediaType = %d"
    QList<PhotoSortDescriptor> sortDescriptors;
    qint64 fetchLimit = 0;
    bool operator==(const PhotoFetchOptions&) const = default;

    // The predicate in its textual form; only "mediaType = %d" is understood.
    // Returns false (and leaves the options alone) for any other format.
    bool setPredicate(const QString& format, int argument);
};

}  // namespace photos
