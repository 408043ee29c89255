#include "engine/fill/Diffusion.h"

#include "engine/fill/SmoothFill.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

namespace {

constexpr double kRadius = 3;  // the neighbourhood each filled pixel is taken from
// Wider than the neighbourhood, so that nothing the diffusion reads near the
// border lies beyond the margin.
constexpr int kMargin = 6;

bool touchesBorder(const cv::Mat& hole)
{
    return cv::countNonZero(hole.row(0)) > 0 || cv::countNonZero(hole.row(hole.rows - 1)) > 0
        || cv::countNonZero(hole.col(0)) > 0 || cv::countNonZero(hole.col(hole.cols - 1)) > 0;
}

}  // namespace

cv::Mat Diffusion::fill(const cv::Mat& image, const cv::Mat& hole)
{
    // Thousands of specks: both OpenCV fills take seconds, and a smooth
    // guess serves as well where each speck is a pixel or two across.
    if (!image.empty() && SmoothFill::longEdge(hole))
        return SmoothFill::pullPush(image, hole);
    cv::Mat out;
    if (image.empty() || !touchesBorder(hole)) {
        cv::inpaint(image, hole, out, kRadius, cv::INPAINT_NS);
        return out;
    }
    cv::Mat guess, padded, paddedHole;
    cv::inpaint(image, hole, guess, kRadius, cv::INPAINT_TELEA);
    cv::copyMakeBorder(guess, padded, kMargin, kMargin, kMargin, kMargin, cv::BORDER_REPLICATE);
    cv::copyMakeBorder(hole, paddedHole, kMargin, kMargin, kMargin, kMargin, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::inpaint(padded, paddedHole, out, kRadius, cv::INPAINT_NS);
    return out(cv::Rect(kMargin, kMargin, image.cols, image.rows)).clone();
}
