/*
 * Turns a patch into the network's one input buffer: transparency is flattened first, then
 * PixelBuffer::fromImage() builds the fixed-size buffer, which the feature methods hand out by
 * name.
 */
#include "engine/models/realesrgangeneral512Input.h"

#include <opencv2/core.hpp>

std::optional<realesrgangeneral512Input> realesrgangeneral512Input::make(const QImage& patch, QString* error)
{
    QImage opaque = patch;
    if (patch.hasAlphaChannel()) {
        // Premultiplied colour is the colour over black; then mark every pixel opaque.
        opaque = patch.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (!opaque.isNull()) {
            // The matrix shares the image's memory, so the channel write lands in opaque itself.
            // The non-const bits() detaches first, so a patch that already had this format is not
            // altered.
            cv::Mat view(opaque.height(), opaque.width(), CV_8UC4, opaque.bits(),
                         static_cast<size_t>(opaque.bytesPerLine()));
            // A 32-bit QImage pixel is a host-order 0xAARRGGBB word: alpha is byte 3 on
            // little-endian machines, byte 0 on big-endian ones.
            const int alpha = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;
            cv::Mat ones(view.size(), CV_8UC1, cv::Scalar(255));
            const int fromTo[] = {0, alpha};
            cv::mixChannels(&ones, 1, &view, 1, fromTo, 1);
            opaque.reinterpretAsFormat(QImage::Format_RGB32);
        }
    }
    QString why;
    realesrgangeneral512Input result;
    result.input = PixelBuffer::fromImage(opaque, inputSize, inputSize, PixelFormat::ARGB32, &why);
    if (result.input.isNull()) {
        if (error)
            *error = QStringLiteral("input buffer: %1").arg(why);
        return std::nullopt;
    }
    return result;
}

QSet<QString> realesrgangeneral512Input::featureNames() const
{
    return {QStringLiteral("input")};
}

std::optional<PixelBuffer> realesrgangeneral512Input::featureValueForName(const QString& name) const
{
    if (name == QLatin1String("input"))
        return input;
    return std::nullopt;
}
