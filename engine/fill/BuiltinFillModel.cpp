#include "engine/fill/BuiltinFillModel.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

// Stand-in until the patch-based completion lands: a smooth diffusion fill.
cv::Mat BuiltinFillModel::complete(const cv::Mat& image, const cv::Mat& mask, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return cv::Mat();
    };
    if (image.empty() || image.type() != CV_8UC3)
        return fail("fill model: image must be 8-bit with 3 channels");
    if (mask.size() != image.size() || mask.type() != CV_8UC1)
        return fail("fill model: mask must be 8-bit single-channel of the image's size");
    const int holes = cv::countNonZero(mask);
    if (holes == 0)
        return image.clone();
    if (holes == mask.rows * mask.cols)
        return fail("fill model: the mask covers the whole image, nothing to fill from");
    cv::Mat out;
    cv::inpaint(image, mask, out, 3, cv::INPAINT_TELEA);
    image.copyTo(out, mask == 0);
    return out;
}
