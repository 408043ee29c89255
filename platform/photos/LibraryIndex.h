#pragma once
// The library's persistent index: one SQLite row per file seen under the root
// (path bytes, size, mtime, pixel size, creation date, orientation, media
// type), so that a large library opens without reading every header again.
// It is only a cache: a missing, old or corrupt database is rebuilt from the
// files, and a row is trusted only while the file's size and mtime match.
// One instance per thread (Qt SQL connections belong to their thread).

#include <QByteArray>
#include <QHash>
#include <QString>

namespace photos {

class LibraryIndex {
public:
    struct Entry {
        qint64 size = 0;
        qint64 mtimeNs = 0;
        int width = 0;
        int height = 0;
        qint64 createdMs = 0;  // creation date, ms since the epoch (UTC)
        int createdOffset = 0;  // seconds ahead of UTC the date was taken in
        bool createdFromExif = false;
        int orientation = 1;
        int mediaType = 0;
        bool unreadable = false;  // header could not be read: skipped until the file changes
    };

    explicit LibraryIndex(QString databasePath);
    ~LibraryIndex();
    LibraryIndex(const LibraryIndex&) = delete;
    LibraryIndex& operator=(const LibraryIndex&) = delete;

    // Opens (creating or rebuilding when needed); false when no database can
    // be used at all, in which case the library scans without a cache.
    bool open();
    QHash<QByteArray, Entry> load();
    // Writes the changed rows and removes the vanished ones in one transaction.
    bool apply(const QHash<QByteArray, Entry>& upserts, const QList<QByteArray>& removals);

private:
    bool createSchema();
    bool rebuild();

    QString m_path;
    QString m_connection;
    bool m_open = false;
};

}  // namespace photos
