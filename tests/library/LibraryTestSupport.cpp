/*
 * Builds the on-disk world the photo-library tests run in. Images are encoded in memory,
 * optionally spliced with a hand-made EXIF block, and then written as plain files below a
 * temporary tree. The tree keeps the photo root apart from the library's own state, so a checksum
 * map taken before and after a run shows whether the library altered the photos. Paths travel as
 * raw bytes, because file names need not be valid UTF-8. Settings have to be on disk before a
 * library is constructed, which is the order open() follows.
 */
#include "LibraryTestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace libtest {

QByteArray encode(const QImage& image, const char* format, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return out;
}

namespace {

// The casts to char keep the low byte, so 0x0112 becomes 01 12 in big-endian order and 12 01 in
// little-endian order.
void put16(QByteArray& b, quint16 v, bool be)
{
    if (be)
        b.append(char(v >> 8)).append(char(v));
    else
        b.append(char(v)).append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v, bool be)
{
    if (be)
        b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    else
        b.append(char(v)).append(char(v >> 8)).append(char(v >> 16)).append(char(v >> 24));
}

}  // namespace

QByteArray exifTiff(int orientation, const QByteArray& date, const QByteArray& offset, bool be)
{
    // Layout: header (8) | IFD0 with 2 entries (2 + 24 + 4) at 8 | Exif IFD at 38
    // with up to 2 entries | string data after it.
    const int exifEntries = (date.isEmpty() ? 0 : 1) + (offset.isEmpty() ? 0 : 1);
    const quint32 ifd0 = 8;
    const quint32 exifIfd = ifd0 + 2 + 2 * 12 + 4;
    // Strings start right after the Exif IFD: at 56 with one entry and at 68 with two. A
    // 19-character date takes 20 bytes with its terminator, which puts the offset string at 88.
    quint32 data = exifIfd + 2 + exifEntries * 12 + 4;
    QByteArray t = be ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
    put32(t, ifd0, be);
    put16(t, 2, be);
    // A SHORT fills only the first two bytes of the four-byte value field, in either byte order,
    // so the zero padding has to follow the value.
    put16(t, 0x0112, be); put16(t, 3, be); put32(t, 1, be); put16(t, quint16(orientation), be); put16(t, 0, be);
    put16(t, 0x8769, be); put16(t, 4, be); put32(t, 1, be); put32(t, exifIfd, be);
    put32(t, 0, be);
    QByteArray strings;
    put16(t, quint16(exifEntries), be);
    if (!date.isEmpty()) {
        // The count includes the terminating NUL. Text longer than four bytes does not fit in the
        // entry, so the entry stores its position from the start of the TIFF header.
        put16(t, 0x9003, be); put16(t, 2, be); put32(t, quint32(date.size() + 1), be); put32(t, data, be);
        strings += date + '\0';
        data += quint32(date.size() + 1);
    }
    if (!offset.isEmpty()) {
        put16(t, 0x9011, be); put16(t, 2, be); put32(t, quint32(offset.size() + 1), be); put32(t, data, be);
        strings += offset + '\0';
    }
    put32(t, 0, be);
    return t + strings;
}

// The segment length counts its own two bytes, the six-byte Exif signature and the TIFF block, but
// not the marker. It is big-endian whatever order the TIFF block uses. A 44-byte block gives 2 + 6
// + 44 = 52. The field has 16 bits, so tiff may hold at most 65527 bytes.
QByteArray withExif(const QByteArray& jpegBytes, const QByteArray& tiff)
{
    QByteArray seg("\xFF\xE1", 2);
    const int len = 2 + 6 + int(tiff.size());
    seg.append(char(len >> 8)).append(char(len & 0xFF));
    seg.append(QByteArray("Exif\0\0", 6)).append(tiff);
    return jpegBytes.left(2) + seg + jpegBytes.mid(2);
}

QByteArray jpeg(int w, int h, QColor color, int orientation, const QByteArray& date)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes = encode(img, "jpg", 90);
    // A date without an orientation still needs an orientation entry, so 1 (upright) is written.
    // With neither, the file carries no EXIF segment from here.
    if (orientation > 0 || !date.isEmpty())
        bytes = withExif(bytes, exifTiff(orientation > 0 ? orientation : 1, date));
    return bytes;
}

// Creates missing parent directories and replaces an existing file. The path must contain a slash,
// since everything before the last one is taken as the directory.
void writeFile(const QByteArray& path, const QByteArray& bytes)
{
    const QByteArray dir = path.left(path.lastIndexOf('/'));
    std::filesystem::create_directories(std::filesystem::path(dir.toStdString()));
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
}

void setMtime(const QByteArray& path, const QDateTime& when)
{
    struct utimbuf times {};
    times.actime = when.toSecsSinceEpoch();
    times.modtime = when.toSecsSinceEpoch();
    ::utime(path.constData(), &times);
}

QMap<QByteArray, QByteArray> treeChecksums(const QByteArray& root)
{
    QMap<QByteArray, QByteArray> out;
    std::error_code ec;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(root.toStdString(), fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        // is_regular_file() follows links, so a link to a photo would pass without the second
        // test.
        if (!it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out.insert(QByteArray::fromStdString(it->path().string()),
                   QCryptographicHash::hash(QByteArray::fromStdString(content), QCryptographicHash::Sha256).toHex());
    }
    return out;
}

LibraryTree::LibraryTree()
{
    // Permission tests run parts of the library as nobody: let it in.
    ::chmod(QFile::encodeName(m_tmp.path()).constData(), 0777);
    QDir(m_tmp.path()).mkpath(QStringLiteral("Pictures"));
    QDir(m_tmp.path()).mkpath(QStringLiteral("state/Trash/info"));
    QDir(m_tmp.path()).mkpath(QStringLiteral("state/Trash/files"));
    // mkpath() is subject to the umask, so the modes are set explicitly afterwards. Pictures is
    // not in the list and keeps the mode it was created with.
    for (const char* d : {"state", "state/Trash", "state/Trash/info", "state/Trash/files"})
        ::chmod(QFile::encodeName(m_tmp.path() + QLatin1Char('/') + QLatin1String(d)).constData(), 0777);
}

LibraryTree::~LibraryTree()
{
    // Names that are not UTF-8 cannot be removed through QDir.
    std::error_code ec;
    // Runs before m_tmp is destroyed. The error_code overload keeps a failed removal from throwing
    // out of the destructor.
    std::filesystem::remove_all(QFile::encodeName(m_tmp.path()).toStdString(), ec);
}

QByteArray LibraryTree::root() const
{
    return QFile::encodeName(m_tmp.path()) + "/Pictures";
}

QByteArray LibraryTree::path(const QByteArray& relative) const
{
    return root() + '/' + relative;
}

QString LibraryTree::stateDir() const
{
    return m_tmp.path() + QStringLiteral("/state");
}

photos::FolderPhotoLibrary::Config LibraryTree::config(bool watch) const
{
    photos::FolderPhotoLibrary::Config c;
    c.root = QFile::decodeName(root());
    c.indexPath = stateDir() + QStringLiteral("/index.sqlite");
    c.thumbnailRoot = stateDir() + QStringLiteral("/thumbnails");
    c.trashRoot = stateDir() + QStringLiteral("/Trash");
    c.settingsPath = stateDir() + QStringLiteral("/settings.ini");
    c.watch = watch;
    c.rescanDelayMs = 50;
    // Both callbacks answer at once with fixed values, so no dialog can block a test.
    c.prompt = [](const QString&) { return photos::PhotoAccessPrompt::Choice::Undecided; };
    c.picker = [](const QString&, QWidget*) { return QStringList(); };
    return c;
}

void LibraryTree::setDecision(int status, const QStringList& limited) const
{
    QSettings s(stateDir() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    s.setValue(QStringLiteral("photos/authorization"), status);
    s.setValue(QStringLiteral("photos/limitedSelection"), limited);
    // Writes the file now, so that it exists for the chmod below, which lets a process running as
    // nobody rewrite it.
    s.sync();
    ::chmod(QFile::encodeName(stateDir() + QStringLiteral("/settings.ini")).constData(), 0666);
}

std::unique_ptr<photos::FolderPhotoLibrary> LibraryTree::open(bool watch, int decision) const
{
    // A negative decision leaves the settings file as it is, which gives a library that has not
    // been decided on yet.
    if (decision >= 0)
        setDecision(decision);
    return std::make_unique<photos::FolderPhotoLibrary>(config(watch));
}

Unprivileged::Unprivileged()
{
    if (::geteuid() != 0)
        return;
    // The group goes first: once the user is no longer root, switching to a foreign group is
    // refused. When the tests do not run as root, m_ok stays true and nothing is changed.
    m_ok = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    m_dropped = m_ok;
}

Unprivileged::~Unprivileged()
{
    if (m_dropped) {
        // seteuid() left the real user id at root, which is what permits the way back. The order
        // is the reverse of the constructor's.
        [[maybe_unused]] int a = ::seteuid(0);
        [[maybe_unused]] int b = ::setegid(0);
    }
}

}  // namespace libtest
