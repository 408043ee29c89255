/*
 * Decodes photos from a path or from bytes in memory into upright images. Both entry points wrap
 * their source in a QImageReader and hand it to one shared routine, which checks the stored size,
 * optionally scales, reads, and then turns the pixels. Failures return a null image and write the
 * reason through the error pointer, which must not be null and is left untouched on success.
 */
#include "platform/photos/ImageDecoder.h"

#include "platform/photos/ExifReader.h"
#include "platform/photos/LibraryScanner.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <cerrno>
#include <mutex>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace photos {

namespace {

QImage readCapped(QImageReader& reader, int orientation, QSize displaySize, QString* error)
{
    // The limit is process-wide in Qt; set it once rather than racing other decodes.
    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(ImageDecoder::kAllocationLimitMb); });
    // Orientation is applied once, after reading; letting Qt do it too would turn the image twice.
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        *error = QStringLiteral("not a readable image (%1)").arg(reader.errorString());
        return {};
    }
    // The product is taken in 64 bits, since two int sides could overflow before the comparison.
    if (stored.width() > LibraryScanner::kMaxSide || stored.height() > LibraryScanner::kMaxSide
        || qint64(stored.width()) * stored.height() > LibraryScanner::kMaxPixels) {
        *error = QStringLiteral("image too large to decode (%1 x %2)").arg(stored.width()).arg(stored.height());
        return {};
    }
    if (!displaySize.isEmpty()) {
        QSize want = displaySize;
        // Orientations 5 to 8 swap the axes, but scaling happens before turning: a 300 x 400
        // display size with orientation 6 asks the reader for 400 x 300.
        if (orientation >= 5)
            want.transpose();
        // Never upscale in the decoder; the caller gets the file's own size then.
        if (want.width() < stored.width() && want.height() < stored.height())
            reader.setScaledSize(want);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("could not decode image (%1)").arg(reader.errorString());
        return {};
    }
    return ImageDecoder::applyOrientation(image, orientation);
}

}  // namespace

QImage ImageDecoder::decode(const QByteArray& path, int orientation, QSize displaySize, QString* error)
{
    // O_NONBLOCK keeps open from hanging on a FIFO that has no writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = QStringLiteral("cannot open file (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
        return {};
    }
    QFile file;
    // On success QFile owns the descriptor and closes it; on failure it must be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return {};
    }
    QImageReader reader(&file);
    return readCapped(reader, orientation, displaySize, error);
}

QImage ImageDecoder::decodeData(const QByteArray& data, QString* error)
{
    const int orientation = ExifReader::parse(data.left(ExifReader::kHeadBytes)).orientation;
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readCapped(reader, orientation, QSize(), error);
}

QImage ImageDecoder::applyOrientation(const QImage& image, int orientation)
{
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5:  // transpose: mirror horizontally, then rotate 270 clockwise
        // The stored top-left pixel goes to the top right, then back to the top left.
        return image.mirrored(true, false).transformed(QTransform().rotate(270));
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:  // transverse
        return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

}  // namespace photos
