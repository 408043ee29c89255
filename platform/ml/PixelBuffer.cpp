/*
 * Moves pixels between Qt images and the matrices the networks use. On the way in, a picture is
 * resized in Qt's own channel order and then converted and reordered at the target size; on the
 * way out, the bytes are reordered straight into a new QImage. A failure gives a null buffer or a
 * null image, so callers test isNull() before using either.
 */
#include "platform/ml/PixelBuffer.h"

#include <QtEndian>

#include <opencv2/imgproc.hpp>

namespace {

void setError(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

// Channel indices of B, G, R, A inside a Format_ARGB32/RGB32 pixel in memory.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr int kB = 0, kG = 1, kR = 2, kA = 3;
#else
constexpr int kB = 3, kG = 2, kR = 1, kA = 0;
#endif

}  // namespace

// A matrix of another type or with more than two dimensions leaves the buffer null, although its
// format is still set. A matching one is shared, not copied, so data that merely borrows its
// memory must be cloned first.
PixelBuffer::PixelBuffer(const cv::Mat& data, PixelFormat format)
    : m_format(format)
{
    const int want = format == PixelFormat::ARGB32 ? CV_8UC4 : CV_8UC1;
    if (data.type() == want && data.dims == 2)
        m_data = data;
}

PixelBuffer PixelBuffer::fromImage(const QImage& image, int width, int height, PixelFormat format,
                                   QString* error)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        setError(error, QStringLiteral("the image is empty"));
        return {};
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        setError(error, QStringLiteral("a pixel buffer of %1 x %2 pixels cannot be made").arg(width).arg(height));
        return {};
    }
    // Resample a view of the QImage's own bits (no full-size copy for the
    // usual 32-bit and grey formats), then convert the small result.
    const bool argb = format == PixelFormat::ARGB32;
    const QImage::Format f = image.format();
    const bool is32 = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32
        || f == QImage::Format_ARGB32_Premultiplied;
    const bool isGrey = f == QImage::Format_Grayscale8;
    // A grey source asked for as ARGB lacks the channels to reorder, so it is expanded to 32 bits
    // here.
    const QImage src = (is32 || (isGrey && !argb)) ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (src.isNull()) {
        setError(error, QStringLiteral("the image could not be converted (out of memory?)"));
        return {};
    }
    const int channels = src.format() == QImage::Format_Grayscale8 ? 1 : 4;
    const cv::Mat view(src.height(), src.width(), CV_MAKETYPE(CV_8U, channels),
                       const_cast<uchar*>(src.constBits()), static_cast<size_t>(src.bytesPerLine()));
    cv::Mat resized;
    if (argb) {
        resample(view, cv::Size(width, height), resized);
    } else {
        // A mask: INTER_AREA averages when shrinking and is bilinear when
        // enlarging, with no overshoot at its edges.
        cv::resize(view, resized, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    }
    // One channel means a grey source for a grey buffer: resized owns its pixels already and needs
    // no conversion.
    if (channels == 1)
        return PixelBuffer(resized, format);

    // Borrows the memory of resized and keeps the source's format, so that premultiplied colours
    // are divided by their alpha in the conversion.
    const QImage small(resized.data, width, height, static_cast<qsizetype>(resized.step), src.format());
    const QImage plain = small.convertToFormat(argb ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
    if (plain.isNull()) {
        setError(error, QStringLiteral("the image could not be converted (out of memory?)"));
        return {};
    }
    const cv::Mat plainView(height, width, argb ? CV_8UC4 : CV_8UC1, const_cast<uchar*>(plain.constBits()),
                            static_cast<size_t>(plain.bytesPerLine()));
    // plainView points into plain, which is destroyed on return, hence the deep copy.
    if (!argb)
        return PixelBuffer(plainView.clone(), format);
    cv::Mat out(height, width, CV_8UC4);
    // Pairs of source and destination channel. On a little-endian machine opaque red lies in
    // memory as 0, 0, 255, 255 and comes out as 255, 255, 0, 0.
    const int fromTo[] = {kA, 0, kR, 1, kG, 2, kB, 3};
    cv::mixChannels(&plainView, 1, &out, 1, fromTo, 4);
    return PixelBuffer(out, format);
}

void PixelBuffer::resample(const cv::Mat& src, cv::Size size, cv::Mat& dst)
{
    // Stretching 1000 x 300 to 768 x 768 shrinks the width and enlarges the height, so it goes
    // through 768 x 300 by area averaging and then to 768 x 768 by bicubic.
    const bool widthGrows = size.width > src.cols, heightGrows = size.height > src.rows;
    const bool widthShrinks = size.width < src.cols, heightShrinks = size.height < src.rows;
    if (!widthShrinks && !heightShrinks) {
        cv::resize(src, dst, size, 0, 0, widthGrows || heightGrows ? cv::INTER_CUBIC : cv::INTER_AREA);
        return;
    }
    if (!widthGrows && !heightGrows) {
        cv::resize(src, dst, size, 0, 0, cv::INTER_AREA);
        return;
    }
    // One axis grows, the other shrinks: one pass each, the shrinking first.
    cv::Mat half;
    if (widthShrinks) {
        cv::resize(src, half, cv::Size(size.width, src.rows), 0, 0, cv::INTER_AREA);
        cv::resize(half, dst, size, 0, 0, cv::INTER_CUBIC);
    } else {
        cv::resize(src, half, cv::Size(src.cols, size.height), 0, 0, cv::INTER_AREA);
        cv::resize(half, dst, size, 0, 0, cv::INTER_CUBIC);
    }
}

QImage PixelBuffer::toImage() const
{
    if (isNull())
        return {};
    if (m_format == PixelFormat::OneComponent8) {
        QImage img(width(), height(), QImage::Format_Grayscale8);
        if (img.isNull())
            return {};
        // Wraps the QImage's own rows, which are padded to four bytes (5 grey pixels take 8), so
        // the stride must be passed along.
        cv::Mat dst(height(), width(), CV_8UC1, img.bits(), static_cast<size_t>(img.bytesPerLine()));
        m_data.copyTo(dst);
        return img;
    }
    QImage img(width(), height(), QImage::Format_RGB32);
    if (img.isNull())
        return {};
    cv::Mat dst(height(), width(), CV_8UC4, img.bits(), static_cast<size_t>(img.bytesPerLine()));
    // RGB32 wants its unused byte at 0xFF.
    dst.setTo(cv::Scalar::all(255));
    // Channel 0, the alpha, is left out, so the filled 255 stays in place.
    const int fromTo[] = {1, kR, 2, kG, 3, kB};
    cv::mixChannels(&m_data, 1, &dst, 1, fromTo, 3);
    return img;
}
