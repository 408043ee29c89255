#pragma once
// One asset of the photo library: an image (or video) file under the library
// root, as last seen by a scan. A plain value: copying is cheap (Qt's implicit
// sharing) and a copy never changes when the library does. An asset made with
// no identifier is invalid; requests for it fail softly.

#include "platform/photos/PhotoTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace photos {

struct PhotoAsset {
    // Path relative to the root with '/' separators; for a name that is not
    // valid UTF-8 it is "/raw/" + the percent-encoded bytes (no relative path
    // starts with '/', so the two forms never collide).
    QString localIdentifier;
    QByteArray nativePath;  // absolute path in the file system's own bytes
    MediaType mediaType = MediaType::Unknown;
    int pixelWidth = 0;     // as displayed, i.e. after the EXIF orientation
    int pixelHeight = 0;
    QDateTime creationDate;      // EXIF DateTimeOriginal, else the modification time
    QDateTime modificationDate;  // the file's mtime (UTC)
    qint64 fileSize = 0;
    int orientation = 1;         // EXIF orientation 1-8
    bool hidden = false;         // inside a dot-folder
    bool trashed = false;        // a trash entry whose original lay under the root

    bool isValid() const { return !localIdentifier.isEmpty(); }
    // Same file content as last seen (size and mtime), used for change details.
    bool sameVersion(const PhotoAsset& other) const
    {
        return fileSize == other.fileSize && modificationDate == other.modificationDate;
    }
};

}  // namespace photos

Q_DECLARE_METATYPE(photos::PhotoAsset)
