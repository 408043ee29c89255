/*
 * Fills unknown pixels through a pyramid: the first loop halves values and weights down to one
 * pixel, the second walks back up, blending each level with the enlarged one below it. Both work
 * on clones, so the caller's matrices stay unchanged.
 */
#include "engine/fill/PullPush.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

cv::Mat PullPush::interpolate(const cv::Mat& values, const cv::Mat& weight)
{
    // Pull: weighted averages down to a single pixel.
    std::vector<cv::Mat> vals{values.clone()}, weights{weight.clone()};
    while (vals.back().cols > 1 || vals.back().rows > 1) {
        const cv::Size half((vals.back().cols + 1) / 2, (vals.back().rows + 1) / 2);
        cv::Mat vw, w, prodW;
        cv::merge(std::vector<cv::Mat>(3, weights.back()), prodW);
        cv::resize(vals.back().mul(prodW), vw, half, 0, 0, cv::INTER_AREA);
        cv::resize(weights.back(), w, half, 0, 0, cv::INTER_AREA);
        cv::Mat v(half, CV_32FC3);
        for (int y = 0; y < half.height; ++y) {
            const cv::Vec3f* s = vw.ptr<cv::Vec3f>(y);
            float* wr = w.ptr<float>(y);
            cv::Vec3f* d = v.ptr<cv::Vec3f>(y);
            for (int x = 0; x < half.width; ++x) {
                // Dividing by the averaged weight undoes the premultiplication, so it must precede
                // the rescaling of that weight. One known 100 among four pixels averages to 25
                // with weight 0.25, giving 100 again; the weight then becomes 1, so a single known
                // pixel makes its coarse pixel fully known.
                d[x] = wr[x] > 1e-8f ? s[x] / wr[x] : cv::Vec3f(0, 0, 0);
                wr[x] = std::min(1.f, wr[x] * 4.f);
            }
        }
        vals.push_back(v);
        weights.push_back(w);
    }
    // Push: fill the gaps of each level from the smoother level below it.
    for (int k = int(vals.size()) - 2; k >= 0; --k) {
        cv::Mat up;
        cv::resize(vals[k + 1], up, vals[k].size(), 0, 0, cv::INTER_LINEAR);
        for (int y = 0; y < up.rows; ++y) {
            const float* w = weights[k].ptr<float>(y);
            const cv::Vec3f* u = up.ptr<cv::Vec3f>(y);
            cv::Vec3f* e = vals[k].ptr<cv::Vec3f>(y);
            for (int x = 0; x < up.cols; ++x)
                e[x] = e[x] * w[x] + u[x] * (1.f - w[x]);
        }
    }
    return vals[0];
}
