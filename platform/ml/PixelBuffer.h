#pragma once
// An image buffer of the kind the networks exchange: a cv::Mat of 8-bit pixels
// tagged with its pixel format, either 32-bit ARGB (bytes A, R, G, B, format
// code 32) or one 8-bit channel (format code 'L008'). fromImage() resamples a
// QImage to an exact size, ignoring its aspect ratio, and fails with a reason
// (null image, bad size) instead of returning a buffer; toImage() gives the
// pixels back as a QImage. Copies share pixels, like cv::Mat.

#include <QImage>
#include <QString>

#include <opencv2/core.hpp>

#include <cstdint>

enum class PixelFormat : std::uint32_t {
    ARGB32 = 32,                // 8 bits per channel, bytes A, R, G, B
    OneComponent8 = 0x4C303038, // 'L008': one 8-bit channel
};

class PixelBuffer {
public:
    // The largest side fromImage() makes; networks here take at most 768.
    static constexpr int kMaxSide = 8192;

    PixelBuffer() = default;
    // data must be CV_8UC4 (A, R, G, B) for ARGB32 or CV_8UC1 for OneComponent8;
    // anything else gives a null buffer.
    PixelBuffer(const cv::Mat& data, PixelFormat format);

    // The image stretched over width x height pixels (a picture as resample()
    // does; a one-channel mask with area averaging when shrinking, bilinear
    // when enlarging). A mask should be white on black.
    static PixelBuffer fromImage(const QImage& image, int width, int height, PixelFormat format,
                                 QString* error = nullptr);

    // A picture stretched to `size`, along each axis by area averaging where
    // it shrinks and bicubic where it grows. Bilinear enlarging softens fine
    // detail (a wall's mortar lines) visibly more, and a buffer is often
    // enlarged on the way to a network and shrunk again on the way back.
    static void resample(const cv::Mat& src, cv::Size size, cv::Mat& dst);

    // Format_RGB32 for ARGB32 buffers (alpha dropped), Format_Grayscale8 otherwise.
    QImage toImage() const;

    bool isNull() const { return m_data.empty(); }
    int width() const { return m_data.cols; }
    int height() const { return m_data.rows; }
    PixelFormat format() const { return m_format; }
    const cv::Mat& mat() const { return m_data; }

private:
    cv::Mat m_data;
    PixelFormat m_format = PixelFormat::ARGB32;
};
