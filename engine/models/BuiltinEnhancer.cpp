/*
 * Checks the input buffer, enlarges it, sharpens the enlargement and returns that as the single
 * output feature.
 */
#include "engine/models/BuiltinEnhancer.h"

#include <opencv2/imgproc.hpp>

std::optional<DictionaryFeatureProvider> BuiltinEnhancer::prediction(const FeatureProvider& input, QString* error)
{
    const auto buffer = input.featureValueForName(QStringLiteral("input"));
    if (!buffer || buffer->isNull() || buffer->format() != PixelFormat::ARGB32) {
        if (error)
            *error = QStringLiteral("built-in enhancer: no ARGB \"input\" image");
        return std::nullopt;
    }
    cv::Mat up;
    cv::resize(buffer->mat(), up, cv::Size(), kScale, kScale, cv::INTER_CUBIC);
    // Unsharp mask: bicubic leaves edges soft; 0.5 of the detail above a
    // 1-pixel blur brings them back without visible halos.
    cv::Mat blurred;
    cv::GaussianBlur(up, blurred, cv::Size(0, 0), 1.0);
    cv::Mat sharp;
    // The weights sum to 1, so flat areas keep their value while differences from the blur grow by
    // half: 100 over a blurred 80 becomes 110.
    cv::addWeighted(up, 1.5, blurred, -0.5, 0.0, sharp);
    // Channel 0 is alpha here; it went through the resize and sharpening with the colours, so it
    // is reset to opaque.
    sharp.forEach<cv::Vec4b>([](cv::Vec4b& px, const int*) { px[0] = 255; });
    DictionaryFeatureProvider result;
    result.setValue(QStringLiteral("activation_out"), PixelBuffer(sharp, PixelFormat::ARGB32));
    return result;
}
