/*
 * Keeps thumbnails as PNG files on disk, each tagged with its original's URI and modification time
 * in text chunks. The file path comes from the MD5 of that URI plus a size bucket, and writing
 * splices the tags into the encoded image. Reading returns an image only when both tags still
 * match the asset, so a thumbnail of a photo modified since counts as a miss. Failures are
 * recorded the same way, under a folder of their own.
 */
#include "platform/photos/ThumbnailCache.h"

#include "platform/photos/LibraryPaths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <array>

namespace photos {

namespace {

constexpr qint64 kMaxThumbnailBytes = 16 * 1024 * 1024;
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Each table entry holds the effect of eight shift steps on one byte value, so the main loop needs
// one lookup per byte. The table is built once, on the first call.
quint32 crc32(const QByteArray& data)
{
    static const auto table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data)
        c = table[(c ^ static_cast<uchar>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendBe32(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

quint32 be32(const QByteArray& d, qsizetype o)
{
    const auto* p = reinterpret_cast<const uchar*>(d.constData()) + o;
    // Unsigned bytes keep values above 0x7F from sign-extending. The caller must make sure four
    // bytes exist at the offset.
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

// Used for both writing and checking, so the two sides agree on whole seconds.
QByteArray mtimeText(const PhotoAsset& asset)
{
    return QByteArray::number(asset.modificationDate.toSecsSinceEpoch());
}

}  // namespace

ThumbnailCache::ThumbnailCache(QString root)
    : m_root(std::move(root))
{
}

const QList<int>& ThumbnailCache::sizes()
{
    static const QList<int> s = {128, 256, 512, 1024};
    return s;
}

// Picks the first bucket that is large enough, which relies on sizes() being ascending: 200 gives
// 256, 1024 gives 1024, and 1025 gives 0, which lookup and store refuse.
int ThumbnailCache::bucketFor(int longest)
{
    for (int s : sizes()) {
        if (longest <= s)
            return s;
    }
    return 0;
}

QString ThumbnailCache::folderFor(int size) const
{
    switch (size) {
    case 128: return m_root + QStringLiteral("/normal");
    case 256: return m_root + QStringLiteral("/large");
    case 512: return m_root + QStringLiteral("/x-large");
    case 1024: return m_root + QStringLiteral("/xx-large");
    default: return {};
    }
}

QString ThumbnailCache::pathFor(const PhotoAsset& asset, int size) const
{
    const QByteArray md5 = QCryptographicHash::hash(paths::fileUri(asset.nativePath), QCryptographicHash::Md5).toHex();
    const QString folder = size == 0 ? m_root + QStringLiteral("/fail/quillmo-1.0") : folderFor(size);
    return folder + QLatin1Char('/') + QString::fromLatin1(md5) + QStringLiteral(".png");
}

QImage ThumbnailCache::lookup(const PhotoAsset& asset, int size) const
{
    // Size 0 has to stop here, because pathFor would map it to the failure folder.
    if (m_root.isEmpty() || folderFor(size).isEmpty())
        return {};
    return readValidated(pathFor(asset, size), asset);
}

QImage ThumbnailCache::readValidated(const QString& path, const PhotoAsset& asset) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxThumbnailBytes)
        return {};
    QByteArray bytes = file.readAll();
    const auto text = pngText(bytes);
    if (text.value("Thumb::URI") != paths::fileUri(asset.nativePath) || text.value("Thumb::MTime") != mtimeText(asset))
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size comes from the PNG header, so an oversized image is turned away before its pixels
    // are decoded.
    if (reader.size().width() > 1024 || reader.size().height() > 1024)
        return {};
    return reader.read();
}

bool ThumbnailCache::store(const PhotoAsset& asset, int size, const QImage& image) const
{
    if (m_root.isEmpty() || folderFor(size).isEmpty() || image.isNull())
        return false;
    return writePng(pathFor(asset, size), asset, image);
}

bool ThumbnailCache::hasFailure(const PhotoAsset& asset) const
{
    if (m_root.isEmpty())
        return false;
    QFile file(pathFor(asset, 0));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxThumbnailBytes)
        return false;
    const auto text = pngText(file.readAll());
    return text.value("Thumb::URI") == paths::fileUri(asset.nativePath) && text.value("Thumb::MTime") == mtimeText(asset);
}

void ThumbnailCache::recordFailure(const PhotoAsset& asset) const
{
    if (m_root.isEmpty())
        return;
    // Only the tags matter for a failure entry; the single pixel is there because a PNG must hold
    // an image.
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    writePng(pathFor(asset, 0), asset, dot);
}

bool ThumbnailCache::writePng(const QString& path, const PhotoAsset& asset, const QImage& image) const
{
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    if (!QDir().mkpath(folder))
        return false;
    // The standard asks for private folders: thumbnails reveal what the user keeps.
    QFile::setPermissions(m_root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            return false;
    }
    png = withPngText(png, {{"Thumb::URI", paths::fileUri(asset.nativePath)},
                            {"Thumb::MTime", mtimeText(asset)},
                            {"Thumb::Size", QByteArray::number(asset.fileSize)},
                            {"Software", "Quillmo"}});
    // QSaveFile writes to a temporary file and renames it on commit, so readers never see half a
    // thumbnail. An earlier write error makes commit return false.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(png);
    return out.commit();
}

QHash<QByteArray, QByteArray> ThumbnailCache::pngText(const QByteArray& png)
{
    QHash<QByteArray, QByteArray> out;
    if (!png.startsWith(kPngSignature))
        return out;
    qsizetype o = kPngSignature.size();
    // A chunk takes at least 12 bytes: length, type and checksum, 4 each.
    while (o + 12 <= png.size()) {
        const quint32 length = be32(png, o);
        const QByteArray type = png.mid(o + 4, 4);
        // The loop condition keeps this subtraction from going negative. A length beyond the
        // remaining bytes ends the scan, and the text found so far is returned.
        if (length > quint32(png.size() - o - 12))
            break;
        // Tags written by withPngText sit right after the header, so there is no need to walk past
        // the pixel data.
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "tEXt") {
            const QByteArray body = png.mid(o + 8, length);
            const int nul = body.indexOf('\0');
            if (nul > 0)
                out.insert(body.left(nul), body.mid(nul + 1));
        }
        o += 12 + qsizetype(length);
    }
    return out;
}

QByteArray ThumbnailCache::withPngText(const QByteArray& png, const QList<std::pair<QByteArray, QByteArray>>& text)
{
    // The header chunk (IHDR) is always first: 8 signature bytes + 25 bytes of chunk.
    const qsizetype afterHeader = kPngSignature.size() + 25;
    if (!png.startsWith(kPngSignature) || png.size() < afterHeader || png.mid(12, 4) != "IHDR")
        return png;
    QByteArray chunks;
    for (const auto& [key, value] : text) {
        // The checksum covers type and data but the length field counts data alone, hence the 4
        // taken off: an 8-byte key and a 7-byte value make a 20-byte body with length 16.
        const QByteArray body = "tEXt" + key + '\0' + value;
        appendBe32(chunks, quint32(body.size() - 4));
        chunks.append(body);
        appendBe32(chunks, crc32(body));
    }
    return png.left(afterHeader) + chunks + png.mid(afterHeader);
}

}  // namespace photos
