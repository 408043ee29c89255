/*
 * Turns a path into a decoded image, and an image into an encoded file, reporting failure as a
 * null image or false plus one line in *error. Reading goes from path checks to the header's size
 * and then to the full decode, with standard error muted only around the two decoder calls.
 * Writing encodes into a QSaveFile, so the target changes only at commit. The error pointer is
 * written without a null check, so callers must pass a real string.
 */
#include "cli/ImageFiles.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// libpng prints its errors straight to the standard error stream (Qt leaves
// it its default error handler), ahead of the line with the reason that the
// tool prints; while a decode runs, that stream goes to /dev/null.
class SilencedStderr {
public:
    SilencedStderr()
    {
        // Text buffered before the switch must reach the real stream, not /dev/null.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If either descriptor could not be had, the stream stays as it is and the decode still
        // runs.
        if (m_saved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    ~SilencedStderr()
    {
        // Flushes while the stream still points at /dev/null; afterwards, leftover decoder text
        // would appear on the restored stream.
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    SilencedStderr(const SilencedStderr&) = delete;
    SilencedStderr& operator=(const SilencedStderr&) = delete;

private:
    int m_saved = -1;
};

// Both "a.JPEG" and "a.jpg" give "jpg", so write() needs to test one spelling only.
QByteArray formatOf(const QString& path)
{
    QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix == "jpeg")
        suffix = "jpg";
    return suffix;
}

}  // namespace

QImage ImageFiles::read(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("%1: no such file").arg(path);
        return {};
    }
    if (info.isDir()) {
        *error = QStringLiteral("%1: is a folder, expected an image file").arg(path);
        return {};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    // The header's size, checked before any pixel is decoded.
    QSize size;
    {
        const SilencedStderr quiet;
        size = reader.size();
    }
    // Widening to qint64 first keeps the product from overflowing int. At 4 bytes a pixel, 16384 x
    // 16384 is exactly 1024 MB and passes, while one more column is refused. A header without a
    // valid size goes on to the decode.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(kAllocationLimitMb) * 1024 * 1024) {
        *error = QStringLiteral("%1: the image is too large (%2 x %3)").arg(path).arg(size.width()).arg(size.height());
        return {};
    }
    QImage image;
    {
        const SilencedStderr quiet;
        image = reader.read();
    }
    if (image.isNull()) {
        *error = QStringLiteral("%1: cannot read the image (%2)").arg(path, reader.errorString());
        return {};
    }
    // Qt gives names ending in "@2x" a ratio of 2, which would make logical sizes differ from
    // pixel sizes.
    image.setDevicePixelRatio(1.0);
    return image;
}

bool ImageFiles::canWrite(const QString& path)
{
    return QImageWriter::supportedImageFormats().contains(formatOf(path));
}

bool ImageFiles::isImageName(const QString& fileName)
{
    return QImageReader::supportedImageFormats().contains(QFileInfo(fileName).suffix().toLower().toLatin1());
}

bool ImageFiles::write(const QImage& image, const QString& path, int quality, QString* error)
{
    const QByteArray format = formatOf(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: cannot write (%2)").arg(path, file.errorString());
        return false;
    }
    QImageWriter writer(&file, format);
    if (format == "jpg")
        writer.setQuality(quality);
    // JPEG keeps no alpha; an opaque photo is written as it is.
    const QImage toWrite = format == "jpg" && image.hasAlphaChannel()
        ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!writer.write(toWrite)) {
        *error = QStringLiteral("%1: cannot write (%2)").arg(path, writer.errorString());
        file.cancelWriting();
        return false;
    }
    // Errors in flushing or renaming the temporary file show up only here, so a successful encode
    // is not yet success.
    if (!file.commit()) {
        *error = QStringLiteral("%1: cannot write (%2)").arg(path, file.errorString());
        return false;
    }
    return true;
}
