/*
 * Takes the error between real and predicted colours on the ring, has it interpolated over the
 * image and adds the result inside the hole. The first loop only gathers samples and the second
 * only applies them, so no corrected pixel feeds back into the measurement.
 */
#include "engine/fill/SeamCorrector.h"

#include "engine/fill/PullPush.h"

#include <algorithm>

namespace {

// A larger difference is a structure the fill did not continue, not a colour
// drift; pushing it inwards would only smear it.
constexpr float kMaxStep = 40.f;

}  // namespace

void SeamCorrector::correct(cv::Mat& image, const cv::Mat& predicted, const cv::Mat& ring, const cv::Mat& hole)
{
    cv::Mat err(image.size(), CV_32FC3, cv::Scalar::all(0));
    // Tells a measured error of 0 from no measurement: err holds 0 in both cases, weight is 1 only
    // on the ring.
    cv::Mat weight(image.size(), CV_32F, cv::Scalar(0));
    for (int y = 0; y < image.rows; ++y) {
        const uchar* r = ring.ptr<uchar>(y);
        const cv::Vec3b* a = image.ptr<cv::Vec3b>(y);
        const cv::Vec3b* p = predicted.ptr<cv::Vec3b>(y);
        cv::Vec3f* e = err.ptr<cv::Vec3f>(y);
        float* w = weight.ptr<float>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (!r[x])
                continue;
            // Real minus predicted, so adding it moves the fill towards the known image: 120
            // against a predicted 200 gives -80, held to -40.
            for (int c = 0; c < 3; ++c)
                e[x][c] = std::clamp(float(a[x][c]) - float(p[x][c]), -kMaxStep, kMaxStep);
            w[x] = 1.f;
        }
    }

    const cv::Mat spread = PullPush::interpolate(err, weight);
    for (int y = 0; y < image.rows; ++y) {
        const uchar* h = hole.ptr<uchar>(y);
        const cv::Vec3f* e = spread.ptr<cv::Vec3f>(y);
        cv::Vec3b* a = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (!h[x])
                continue;
            // Saturating keeps the sum within 0..255: 250 plus 20 becomes 255 rather than wrapping
            // round to 14.
            for (int c = 0; c < 3; ++c)
                a[x][c] = cv::saturate_cast<uchar>(float(a[x][c]) + e[x][c]);
        }
    }
}
