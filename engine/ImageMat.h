#pragma once
// Zero-copy OpenCV views of QImage pixels, so that pixel work on large photos
// adds no copies. A view shares the image's memory: it is valid only while
// the image lives and is not detached. 32-bit formats (RGB32, ARGB32 and
// ARGB32 premultiplied; bytes B, G, R, A in memory on little-endian hosts)
// map to CV_8UC4 and Grayscale8 to CV_8UC1; any other format gives an empty
// Mat, so callers convert first.

#include <QImage>

#include <opencv2/core.hpp>

namespace imagemat {

inline int cvType(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return CV_8UC4;
    case QImage::Format_Grayscale8:
        return CV_8UC1;
    default:
        return -1;
    }
}

// Writable view; detaches a shared image first (that is QImage::bits()).
inline cv::Mat view(QImage& image)
{
    const int type = cvType(image.format());
    if (image.isNull() || type < 0)
        return {};
    return cv::Mat(image.height(), image.width(), type, image.bits(), static_cast<size_t>(image.bytesPerLine()));
}

// Read-only view: never detaches, so it must not be written through.
inline cv::Mat constView(const QImage& image)
{
    const int type = cvType(image.format());
    if (image.isNull() || type < 0)
        return {};
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()),
                   static_cast<size_t>(image.bytesPerLine()));
}

}  // namespace imagemat
