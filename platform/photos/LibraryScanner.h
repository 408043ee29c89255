#pragma once
// Walks the library root and the desktop trash and builds a LibrarySnapshot.
// Headers (pixel size, EXIF orientation and date) are read only for files the
// index does not know at their current size and mtime; the index is updated
// after. Bad input never stops a scan: unreadable folders, symbolic-link
// loops, files that vanish, empty or corrupt files are skipped and logged.
// Nothing under the root is ever written.

#include "platform/photos/LibraryIndex.h"
#include "platform/photos/LibrarySnapshot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace photos {

class LibraryScanner {
public:
    struct Settings {
        QByteArray root;       // absolute path bytes
        QByteArray trashRoot;  // the freedesktop trash ("…/Trash"); empty for none
        QString indexPath;     // empty: no persistent index
    };
    struct Stats {
        int files = 0;        // files listed as assets
        int headersRead = 0;  // files whose header was read (not taken from the index)
        int skipped = 0;      // files or folders left out, each logged once when first met
        QStringList directories;  // folders seen (for watching); names that are not UTF-8 are left out
        qint64 elapsedMs = 0;
    };

    static LibrarySnapshot scan(const Settings& settings, Stats* stats = nullptr);

    // Reads one file's header into an index entry; unreadable when it has no
    // image header. reason receives why, for the log.
    static LibraryIndex::Entry readHeader(const QByteArray& path, MediaType type, QString* reason);

    // Decoding limits shared by the scanner and the image requests.
    static constexpr int kMaxSide = 65535;
    static constexpr qint64 kMaxPixels = 200'000'000;
};

}  // namespace photos
