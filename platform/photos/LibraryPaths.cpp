/*
 * Turns path bytes into the text, URI and media type that the library works with, using functions
 * that keep no state between calls. The bytes stay the source of truth; text made here serves as
 * identifiers and for display.
 */
#include "platform/photos/LibraryPaths.h"

#include <QSet>
#include <QStringDecoder>

namespace photos::paths {

namespace {

const QByteArray kRawPrefix = QByteArrayLiteral("/raw/");

bool isValidUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes. An embedded NUL is refused as well.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError() && !text.contains(QChar(0));
}

}  // namespace

QString identifierFor(const QByteArray& relative)
{
    if (isValidUtf8(relative))
        return QString::fromUtf8(relative);
    // The bytes a, 0xFF, .jpg become /raw/a%FF.jpg; slashes stay readable.
    return QString::fromLatin1(kRawPrefix + relative.toPercentEncoding("/"));
}

QString displayName(const QByteArray& name)
{
    return QString::fromUtf8(name);
}

QByteArray fileUri(const QByteArray& absolutePath)
{
    // GLib's set of characters left unescaped in a path.
    static const QByteArray keep = QByteArrayLiteral("!$&'()*+,-./:=@_~");
    QByteArray out = QByteArrayLiteral("file://");
    out.reserve(out.size() + absolutePath.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : absolutePath) {
        const uchar u = static_cast<uchar>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || keep.contains(c)) {
            out.append(c);
        } else {
            out.append('%');
            // High half first: byte 0xC3 gives C, then 3, so %C3.
            out.append(hex[u >> 4]);
            out.append(hex[u & 15]);
        }
    }
    return out;
}

MediaType mediaTypeForName(const QByteArray& name)
{
    static const QSet<QByteArray> images = {"jpg", "jpeg", "jpe", "png", "webp", "tif", "tiff", "bmp", "gif"};
    static const QSet<QByteArray> videos = {"mp4", "m4v", "mov", "mkv", "webm", "avi", "3gp"};
    const int dot = name.lastIndexOf('.');
    // Rejects names with no dot, with only a leading dot (.jpg) or with a trailing dot (photo.).
    if (dot <= 0 || dot == name.size() - 1)
        return MediaType::Unknown;
    const QByteArray ext = name.mid(dot + 1).toLower();
    if (images.contains(ext))
        return MediaType::Image;
    if (videos.contains(ext))
        return MediaType::Video;
    return MediaType::Unknown;
}

QByteArray join(const QByteArray& dir, const QByteArray& name)
{
    // An empty dir adds no slash, which keeps root-relative paths free of a leading one.
    if (dir.isEmpty())
        return name;
    if (dir.endsWith('/'))
        return dir + name;
    return dir + '/' + name;
}

}  // namespace photos::paths
