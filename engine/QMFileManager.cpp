/*
 * Keeps history images as JPEG files named by entry, and clears them on demand or once at
 * start-up. Names pass isEntryName before a path is built from them, and saving, deleting and
 * clearing all run under one mutex. The start-up clear is only a flag at first: the background
 * task and saveImage both go through runPendingClearLocked, and the first to get there does the
 * work. Methods ending in Locked expect the caller to hold the mutex already, since it is not
 * recursive.
 */
#include "engine/QMFileManager.h"

#include "engine/Log.h"
#include "platform/system/WorkPool.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path toFsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromFsPath(const std::filesystem::path& path)
{
    // Needs native() to be a narrow string, as it is on POSIX systems; with wide native paths this
    // line would not compile.
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Removes one directory entry without following links: a file or link is
// unlinked, a directory removed with its contents.
bool removeEntry(const std::filesystem::directory_entry& entry, std::error_code& ec)
{
    // is_directory follows links, so a link to a directory needs the is_symlink test to be
    // unlinked below instead of being emptied. remove_all reports an error as the largest
    // uintmax_t value.
    if (entry.is_directory(ec) && !entry.is_symlink(ec))
        return std::filesystem::remove_all(entry.path(), ec) != static_cast<std::uintmax_t>(-1) && !ec;
    return std::filesystem::remove(entry.path(), ec) && !ec;
}

}  // namespace

QMFileManager& QMFileManager::shared()
{
    static QMFileManager instance;
    return instance;
}

QString QMFileManager::imagesDirectory() const
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(base).filePath(QStringLiteral("tModel/TmpImages"));
}

bool QMFileManager::isEntryName(const QString& name)
{
    // \A and \z tie the pattern to the whole text, whereas $ would also accept a trailing newline.
    // Lower-case hex digits are refused, and no slash or dot can match.
    static const QRegularExpression pattern(QStringLiteral(
        "\\A[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\z"));
    return pattern.match(name).hasMatch();
}

QString QMFileManager::pathForEntry(const QString& name) const
{
    if (!isEntryName(name))
        return {};
    return QDir(imagesDirectory()).filePath(name);
}

bool QMFileManager::saveImage(const QString& name, const QImage& image)
{
    // The name is checked before anything else so that it never reaches a
    // path; it is not echoed either, as it may hold anything.
    if (!isEntryName(name)) {
        qmLog(QStringLiteral("Error saving image: the entry name is not an upper-case UUID"));
        return false;
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    // Has to come before the write: a clear still pending at this point would otherwise run later
    // and delete the new file.
    runPendingClearLocked();

    const QString dir = imagesDirectory();
    if (!QFileInfo::exists(dir)) {
        std::error_code ec;
        std::filesystem::create_directories(toFsPath(dir), ec);
        if (ec) {
            qmLog(QStringLiteral("An error occurred: ") + QString::fromStdString(ec.message()));
            return false;
        }
    }

    // The JPEG is built in memory first, so an image that is null or cannot be encoded returns
    // false without the destination ever being opened.
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        if (image.isNull() || !writer.write(image))
            data.clear();
    }
    if (data.isEmpty())
        return false;

    const QString path = QDir(dir).filePath(name);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit, so an earlier file of
    // that name survives a failed or short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qmLog(QStringLiteral("Error saving image: ") + file.errorString());
        file.cancelWriting();
        return false;
    }
    qmLog(QStringLiteral("Image ") + name + QStringLiteral(" saved successfully as JPEG!,url:") + path);
    return true;
}

bool QMFileManager::deleteAllImages()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An explicit clear also satisfies a pending start-up clear.
    m_startupClearPending = false;
    return deleteAllLocked();
}

bool QMFileManager::deleteAllLocked()
{
    std::error_code ec;
    // A directory that does not exist yet also ends here as an error, so clearing before the first
    // save logs a line and returns false.
    std::filesystem::directory_iterator it(toFsPath(imagesDirectory()), ec);
    if (ec) {
        qmLog(QStringLiteral("Error deleting files: ") + QString::fromStdString(ec.message()));
        return false;
    }
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec || !removeEntry(*it, ec)) {
            // An entry that vanished in the meantime makes remove return false without an error
            // code, which is why the message has a second form.
            const QString what = ec ? QString::fromStdString(ec.message())
                                    : QStringLiteral("could not delete ") + fromFsPath(it->path());
            qmLog(QStringLiteral("Error deleting files: ") + what);
            return false;
        }
    }
    // A failed increment turns the iterator into the end iterator and leaves the loop, so its
    // error can only be noticed here.
    if (ec) {
        qmLog(QStringLiteral("Error deleting files: ") + QString::fromStdString(ec.message()));
        return false;
    }
    qmLog(QStringLiteral("Successfully deleted all files in images directory."));
    return true;
}

void QMFileManager::removeImages(const QStringList& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QDir dir(imagesDirectory());
    for (const QString& name : names) {
        if (!isEntryName(name))
            continue;
        const QString path = dir.filePath(name);
        // Names without a file are passed over silently, and a failed removal is logged without
        // stopping the rest.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            qmLog(QStringLiteral("Error deleting files: could not delete ") + path);
    }
}

void QMFileManager::runPendingClearLocked()
{
    if (!m_startupClearPending)
        return;
    // Dropped before the clear and whatever its outcome, so a failed clear is not tried again by
    // the next save.
    m_startupClearPending = false;
    deleteAllLocked();
}

QFuture<void> QMFileManager::clearAtStartup(QThreadPool* pool)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_startupClearPending = true;
    }
    return QtConcurrent::run(pool ? pool : &WorkPool::shared(), [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        runPendingClearLocked();
    });
}
