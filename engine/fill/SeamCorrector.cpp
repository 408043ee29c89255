#include "engine/fill/SeamCorrector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace {

// A larger difference is a structure the fill did not continue, not a colour
// drift; pushing it inwards would only smear it.
constexpr float kMaxStep = 40.f;

}  // namespace

void SeamCorrector::correct(cv::Mat& image, const cv::Mat& predicted, const cv::Mat& ring, const cv::Mat& hole)
{
    cv::Mat err(image.size(), CV_32FC3, cv::Scalar::all(0));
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
            for (int c = 0; c < 3; ++c)
                e[x][c] = std::clamp(float(a[x][c]) - float(p[x][c]), -kMaxStep, kMaxStep);
            w[x] = 1.f;
        }
    }

    // Pull: weighted averages down to a single pixel.
    std::vector<cv::Mat> errs{err}, weights{weight};
    while (errs.back().cols > 1 || errs.back().rows > 1) {
        const cv::Size half((errs.back().cols + 1) / 2, (errs.back().rows + 1) / 2);
        cv::Mat ew, w;
        cv::Mat prodW;
        cv::merge(std::vector<cv::Mat>(3, weights.back()), prodW);
        cv::resize(errs.back().mul(prodW), ew, half, 0, 0, cv::INTER_AREA);
        cv::resize(weights.back(), w, half, 0, 0, cv::INTER_AREA);
        cv::Mat e(half, CV_32FC3);
        for (int y = 0; y < half.height; ++y) {
            const cv::Vec3f* s = ew.ptr<cv::Vec3f>(y);
            float* wr = w.ptr<float>(y);
            cv::Vec3f* d = e.ptr<cv::Vec3f>(y);
            for (int x = 0; x < half.width; ++x) {
                d[x] = wr[x] > 1e-8f ? s[x] / wr[x] : cv::Vec3f(0, 0, 0);
                wr[x] = std::min(1.f, wr[x] * 4.f);
            }
        }
        errs.push_back(e);
        weights.push_back(w);
    }
    // Push: fill the gaps of each level from the smoother level below it.
    for (int k = int(errs.size()) - 2; k >= 0; --k) {
        cv::Mat up;
        cv::resize(errs[k + 1], up, errs[k].size(), 0, 0, cv::INTER_LINEAR);
        for (int y = 0; y < up.rows; ++y) {
            const float* w = weights[k].ptr<float>(y);
            const cv::Vec3f* u = up.ptr<cv::Vec3f>(y);
            cv::Vec3f* e = errs[k].ptr<cv::Vec3f>(y);
            for (int x = 0; x < up.cols; ++x)
                e[x] = e[x] * w[x] + u[x] * (1.f - w[x]);
        }
    }

    for (int y = 0; y < image.rows; ++y) {
        const uchar* h = hole.ptr<uchar>(y);
        const cv::Vec3f* e = errs[0].ptr<cv::Vec3f>(y);
        cv::Vec3b* a = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (!h[x])
                continue;
            for (int c = 0; c < 3; ++c)
                a[x][c] = cv::saturate_cast<uchar>(float(a[x][c]) + e[x][c]);
        }
    }
}
