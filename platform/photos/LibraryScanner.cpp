/*
 * Builds a snapshot of the photo library in one pass. Walker lists the media files under the root
 * and listTrash() adds trashed ones to the same FileEntry vector; scan() then fills each entry
 * from the index or, when size, mtime or type differ, through readHeader() on a thread pool.
 * Readable entries become assets, and the index receives the new rows and loses the unseen ones.
 * The vector must be complete before headers are read, because pointers into it are handed to the
 * pool. Index access stays on the calling thread.
 */
#include "platform/photos/LibraryScanner.h"

#include "engine/Log.h"
#include "platform/photos/ExifReader.h"
#include "platform/photos/LibraryPaths.h"
#include "platform/system/WorkPool.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace photos {

namespace {

// The root is depth 0. Each level of the walk keeps its folder open while it descends, so this
// also bounds the recursion and the open descriptors.
constexpr int kMaxDepth = 64;
constexpr int kMaxTrashEntries = 100000;

// One listed file on its way through a scan: the listing fills the path, size and time fields,
// then the index or readHeader() supplies entry, and assetFor() combines both.
struct FileEntry {
    QByteArray key;       // index key: path relative to the root, or "/" + absolute path for trash files
    QByteArray absolute;
    QByteArray relative;  // relative to the root (empty for trash files)
    QByteArray topDir;    // first component when inside a sub-folder
    MediaType type = MediaType::Unknown;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool hidden = false;
    bool trashed = false;
    QString trashName;
    LibraryIndex::Entry entry;
    bool needsHeader = false;
    QString skipReason;
};

qint64 mtimeNsOf(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString shown(const QByteArray& path)
{
    return QString::fromUtf8(path);
}

// Recursive folder walk that appends media files to out, counts skips in stats and records which
// top-level folders hold files. It keeps references to all three, so they must outlive it.
class Walker {
public:
    Walker(QByteArray root, std::vector<FileEntry>& out, LibraryScanner::Stats& stats,
           QHash<QByteArray, std::pair<bool, bool>>& folders)
        : m_root(std::move(root)), m_out(out), m_stats(stats), m_folders(folders)
    {
    }

    void run(const struct stat& rootStat)
    {
        // The root counts as visited from the start, so a link inside it that points back to it is
        // skipped.
        m_visited.insert({rootStat.st_dev, rootStat.st_ino});
        walk(m_root, QByteArray(), 0, false);
    }

private:
    struct DirId {
        dev_t dev;
        ino_t ino;
        bool operator==(const DirId& o) const { return dev == o.dev && ino == o.ino; }
    };
    struct DirIdHash {
        size_t operator()(const DirId& d) const { return std::hash<quint64>()(quint64(d.dev) * 1000003u ^ quint64(d.ino)); }
    };

    void walk(const QByteArray& dir, const QByteArray& relDir, int depth, bool hidden)
    {
        if (depth > kMaxDepth) {
            skip(QStringLiteral("Skipped folder nested too deeply: %1").arg(shown(dir)));
            return;
        }
        const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // On success the stream owns fd and closedir() closes both; when fdopendir() fails, fd is
        // still ours to close.
        DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!d) {
            skip(QStringLiteral("Skipped unreadable folder %1: %2").arg(shown(dir), errnoText(errno)));
            if (fd >= 0)
                ::close(fd);
            return;
        }
        m_stats.directories.append(QString::fromUtf8(dir));
        std::vector<QByteArray> names;
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            // Plain files of other kinds need no stat at all.
            if (e->d_type == DT_REG && paths::mediaTypeForName(QByteArray::fromRawData(e->d_name, int(std::strlen(e->d_name))))
                                           == MediaType::Unknown)
                continue;
            names.emplace_back(e->d_name);
        }
        // readdir() order is arbitrary. Sorting makes it repeatable which of two sibling links to
        // one folder is walked and which is skipped.
        std::sort(names.begin(), names.end());
        for (const QByteArray& name : names) {
            const QByteArray path = paths::join(dir, name);
            const QByteArray rel = paths::join(relDir, name);
            struct stat st {};
            // Relative to the open folder: one path step instead of the whole path.
            if (::fstatat(fd, name.constData(), &st, 0) != 0) {
                // Vanished since the listing, or a dangling link.
                if (paths::mediaTypeForName(name) != MediaType::Unknown)
                    skip(QStringLiteral("Skipped %1: %2").arg(shown(path), errnoText(errno)));
                continue;
            }
            // Everything below a dot folder counts as hidden, whatever its own name.
            const bool childHidden = hidden || name.startsWith('.');
            if (S_ISDIR(st.st_mode)) {
                const DirId id{st.st_dev, st.st_ino};
                if (m_visited.count(id)) {
                    skip(QStringLiteral("Skipped folder already listed (link loop or second link): %1").arg(shown(path)));
                    continue;
                }
                m_visited.insert(id);
                walk(path, rel, depth + 1, childHidden);
                continue;
            }
            if (!S_ISREG(st.st_mode))
                continue;
            const MediaType type = paths::mediaTypeForName(name);
            if (type == MediaType::Unknown)
                continue;
            FileEntry f;
            f.key = rel;
            f.absolute = path;
            f.relative = rel;
            // For Trips/2020/a.jpg the first slash is at 5, so topDir is Trips; the last is at 10,
            // so the file counts as nested. Trips/a.jpg has one slash and counts as direct, and a
            // file in the root itself has no topDir.
            const int slash = rel.indexOf('/');
            if (slash > 0)
                f.topDir = rel.left(slash);
            f.type = type;
            f.size = st.st_size;
            f.mtimeNs = mtimeNsOf(st);
            f.hidden = childHidden;
            // Dot folders get no entry in the folder list, though their files are still listed as
            // hidden.
            if (!f.topDir.isEmpty() && !f.topDir.startsWith('.')) {
                auto& flags = m_folders[f.topDir];
                if (slash == rel.lastIndexOf('/'))
                    flags.first = true;  // directly inside the top-level folder
                else
                    flags.second = true;
            }
            m_out.push_back(std::move(f));
        }
        ::closedir(d);
    }

    void skip(const QString& line)
    {
        ++m_stats.skipped;
        qmLog(line);
    }

    QByteArray m_root;
    std::vector<FileEntry>& m_out;
    LibraryScanner::Stats& m_stats;
    QHash<QByteArray, std::pair<bool, bool>>& m_folders;
    std::unordered_set<DirId, DirIdHash> m_visited;
};

QByteArray stripTrailingSlash(QByteArray p)
{
    // The length check keeps a path of / intact.
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    return p;
}

// Trash entries (freedesktop trash: info/NAME.trashinfo beside files/NAME)
// whose original path lies under the root.
void listTrash(const QByteArray& trashRoot, const QByteArray& root, std::vector<FileEntry>& out,
               LibraryScanner::Stats& stats)
{
    const QByteArray infoDir = paths::join(trashRoot, "info");
    DIR* d = ::opendir(infoDir.constData());
    if (!d)
        return;
    stats.directories.append(QString::fromUtf8(infoDir));
    std::vector<QByteArray> names;
    while (dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name.endsWith(".trashinfo") && int(names.size()) < kMaxTrashEntries)
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    // The slash keeps siblings out: with root /photos, /photos-old/a.jpg does not match.
    const QByteArray prefix = root + '/';
    for (const QByteArray& infoName : names) {
        QFile info(QString::fromLocal8Bit(paths::join(infoDir, infoName)));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = info.read(16 * 1024);
        QByteArray original;
        for (const QByteArray& line : text.split('\n')) {
            if (line.startsWith("Path="))
                original = QByteArray::fromPercentEncoding(line.mid(5).trimmed());
        }
        if (!original.startsWith(prefix))
            continue;
        const QByteArray fileName = infoName.left(infoName.size() - int(qstrlen(".trashinfo")));
        const MediaType type = paths::mediaTypeForName(original.mid(original.lastIndexOf('/') + 1));
        if (type == MediaType::Unknown)
            continue;
        const QByteArray path = paths::join(paths::join(trashRoot, "files"), fileName);
        struct stat st {};
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        FileEntry f;
        // The leading slash keeps these keys apart from the root-relative keys in the same index,
        // which never start with one.
        f.key = "/" + path;
        f.absolute = path;
        f.type = type;
        f.size = st.st_size;
        f.mtimeNs = mtimeNsOf(st);
        f.trashed = true;
        f.trashName = QString::fromLatin1("/trash/" + fileName.toPercentEncoding());
        out.push_back(std::move(f));
    }
}

PhotoAsset assetFor(const FileEntry& f)
{
    PhotoAsset a;
    a.localIdentifier = f.trashed ? f.trashName : paths::identifierFor(f.relative);
    a.nativePath = f.absolute;
    a.mediaType = static_cast<MediaType>(f.entry.mediaType);
    a.pixelWidth = f.entry.width;
    a.pixelHeight = f.entry.height;
    a.modificationDate = QDateTime::fromMSecsSinceEpoch(f.mtimeNs / 1'000'000, Qt::UTC);
    // An EXIF date keeps the UTC offset it was taken in, so it still reads as local time there;
    // without one the mtime stands in, in UTC.
    if (f.entry.createdFromExif)
        a.creationDate = QDateTime::fromMSecsSinceEpoch(f.entry.createdMs, Qt::OffsetFromUTC, f.entry.createdOffset);
    else
        a.creationDate = a.modificationDate;
    a.fileSize = f.size;
    a.orientation = f.entry.orientation;
    a.hidden = f.hidden;
    a.trashed = f.trashed;
    return a;
}

}  // namespace

// Starts from an entry marked unreadable and clears the mark only on success, so an early return
// means failure unless it clears the mark first. reason must not be null. It runs on pool threads
// and works only on its arguments and locals.
LibraryIndex::Entry LibraryScanner::readHeader(const QByteArray& path, MediaType type, QString* reason)
{
    LibraryIndex::Entry e;
    e.mediaType = int(type);
    e.unreadable = true;
    // O_NONBLOCK keeps open() from hanging if the path has become a FIFO since the listing.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *reason = errno == ENOENT ? QStringLiteral("vanished during the scan") : errnoText(errno);
        return e;
    }
    struct stat st {};
    // Checking the descriptor rather than the path means size and mtime belong to the very file
    // that is read. Failures up to this point leave both at 0, so the stored row normally does not
    // match and the file is tried again next scan; later failures are remembered until the file
    // changes.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *reason = QStringLiteral("not a regular file");
        return e;
    }
    e.size = st.st_size;
    e.mtimeNs = mtimeNsOf(st);
    e.createdMs = e.mtimeNs / 1'000'000;
    if (st.st_size == 0) {
        ::close(fd);
        *reason = QStringLiteral("empty file");
        return e;
    }
    if (type != MediaType::Image) {
        ::close(fd);
        e.unreadable = false;  // videos are listed without a decoder
        return e;
    }
    QFile file;
    // With AutoCloseHandle the QFile owns fd once open() succeeds, so the returns further down
    // need no close().
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *reason = file.errorString();
        return e;
    }
    QByteArray head = file.read(ExifReader::kHeadBytes);
    const ExifReader::Result exif = ExifReader::parse(head);
    QSize size;
    {
        QBuffer buffer(&head);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(false);
        size = reader.size();
    }
    // The image size may lie beyond the first block, so try again on the whole file. seek(0) is
    // needed because the first read moved the position.
    if (!size.isValid() && file.size() > head.size() && file.seek(0)) {
        QImageReader reader(&file);
        reader.setAutoTransform(false);
        size = reader.size();
    }
    if (!size.isValid() || size.isEmpty()) {
        *reason = QStringLiteral("not a readable image");
        return e;
    }
    if (size.width() > kMaxSide || size.height() > kMaxSide) {
        *reason = QStringLiteral("image dimensions out of range (%1 x %2)").arg(size.width()).arg(size.height());
        return e;
    }
    e.orientation = exif.orientation;
    // Orientations 5 to 8 include a quarter turn, so width and height swap: 4000 x 3000 stored
    // with orientation 6 is indexed as 3000 x 4000, the upright size.
    if (exif.orientation >= 5)
        size.transpose();
    e.width = size.width();
    e.height = size.height();
    if (exif.dateTimeOriginal.isValid()) {
        e.createdMs = exif.dateTimeOriginal.toMSecsSinceEpoch();
        e.createdOffset = exif.dateTimeOriginal.offsetFromUtc();
        e.createdFromExif = true;
    }
    e.unreadable = false;
    return e;
}

LibrarySnapshot LibraryScanner::scan(const Settings& settings, Stats* statsOut)
{
    QElapsedTimer timer;
    timer.start();
    Stats stats;
    LibrarySnapshot snap;
    const QByteArray root = stripTrailingSlash(settings.root);
    struct stat rootStat {};
    // Listing a folder needs read permission and entering it needs execute. Returning here, before
    // the index is opened, keeps a temporarily absent root from having all its rows removed.
    if (root.isEmpty() || ::stat(root.constData(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode)
        || ::faccessat(AT_FDCWD, root.constData(), R_OK | X_OK, AT_EACCESS) != 0) {
        qmLog(QStringLiteral("Photo library folder missing or unreadable: %1").arg(shown(root)));
        if (statsOut)
            *statsOut = stats;
        return snap;
    }
    snap.rootAvailable = true;

    std::vector<FileEntry> files;
    QHash<QByteArray, std::pair<bool, bool>> folders;
    Walker(root, files, stats, folders).run(rootStat);
    if (!settings.trashRoot.isEmpty())
        listTrash(stripTrailingSlash(settings.trashRoot), root, files, stats);

    LibraryIndex index(settings.indexPath);
    const bool haveIndex = index.open();
    const QHash<QByteArray, LibraryIndex::Entry> known = haveIndex ? index.load() : QHash<QByteArray, LibraryIndex::Entry>();

    // These point into files, which must not grow or be reordered until the reads are done.
    std::vector<FileEntry*> toRead;
    for (FileEntry& f : files) {
        const auto it = known.constFind(f.key);
        if (it != known.constEnd() && it->size == f.size && it->mtimeNs == f.mtimeNs && it->mediaType == int(f.type)) {
            f.entry = *it;
        } else {
            f.needsHeader = true;
            toRead.push_back(&f);
        }
    }
    // Header reads are independent; spread them over the pool.
    QtConcurrent::blockingMap(&WorkPool::shared(), toRead, [](FileEntry* f) {
        // Each call writes only to its own entry, so no lock is needed. blockingMap() returns once
        // all are finished.
        QString reason;
        f->entry = LibraryScanner::readHeader(f->absolute, f->type, &reason);
        f->skipReason = reason;
    });
    stats.headersRead = int(toRead.size());

    QHash<QByteArray, LibraryIndex::Entry> upserts;
    QSet<QByteArray> seen;
    snap.items.reserve(qsizetype(files.size()));
    for (FileEntry& f : files) {
        seen.insert(f.key);
        if (f.needsHeader) {
            // Matches the text readHeader() sets for ENOENT, so the two must change together. A
            // vanished file is not stored, but its key is already in seen, so an older row stays
            // until a later scan.
            const bool vanished = f.skipReason.startsWith(QStringLiteral("vanished"));
            if (!vanished)
                upserts.insert(f.key, f.entry);
            if (f.entry.unreadable) {
                ++stats.skipped;
                qmLog(QStringLiteral("Skipped %1: %2").arg(shown(f.absolute), f.skipReason));
            }
        }
        // Entries the index already knows as unreadable drop out silently here; they were logged
        // when their header was read.
        if (f.entry.unreadable)
            continue;
        LibrarySnapshot::Item item;
        item.asset = assetFor(f);
        if (!f.topDir.isEmpty())
            item.topFolder = paths::identifierFor(f.topDir);
        snap.items.append(std::move(item));
    }
    std::sort(snap.items.begin(), snap.items.end(), [](const LibrarySnapshot::Item& a, const LibrarySnapshot::Item& b) {
        return a.asset.localIdentifier < b.asset.localIdentifier;
    });
    QList<QByteArray> removals;
    for (auto it = known.constBegin(); it != known.constEnd(); ++it) {
        if (!seen.contains(it.key()))
            removals.append(it.key());
    }
    // The result is ignored because the snapshot no longer depends on it; a failed write only
    // means reading those headers again next time.
    if (haveIndex)
        index.apply(upserts, removals);

    // The flags were set during the walk, before any header was read, so a folder whose files all
    // prove unreadable is still listed.
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it) {
        LibrarySnapshot::Folder folder;
        folder.key = paths::identifierFor(it.key());
        folder.title = paths::displayName(it.key());
        folder.hasDirectAssets = it->first;
        folder.hasNestedAssets = it->second;
        snap.topFolders.append(folder);
    }
    std::sort(snap.topFolders.begin(), snap.topFolders.end(),
              [](const LibrarySnapshot::Folder& a, const LibrarySnapshot::Folder& b) { return a.key < b.key; });

    // Counts assets, so trashed files are included and unreadable ones are not.
    stats.files = int(snap.items.size());
    stats.elapsedMs = timer.elapsed();
    if (statsOut)
        *statsOut = stats;
    return snap;
}

}  // namespace photos
