#include "engine/fill/LowFrequencyBlend.h"

#include "engine/fill/PullPush.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Beyond this many sides the lines drawn are a texture's, not a few edges.
constexpr int kMaxSides = 16;

// Gaussian blur of m (CV_32F, any channels) weighted by `weight` (CV_32F):
// each pixel becomes the weighted mean of those around it.
void weightedBlur(cv::Mat& m, const cv::Mat& weight, double sigma)
{
    if (sigma <= 0)
        return;
    cv::Mat w3, blurredWeight, inv;
    cv::merge(std::vector<cv::Mat>(m.channels(), weight), w3);
    cv::GaussianBlur(m.mul(w3), m, cv::Size(), sigma);
    cv::GaussianBlur(weight, blurredWeight, cv::Size(), sigma);
    cv::divide(1.0, cv::max(blurredWeight, 1e-4f), inv);
    cv::merge(std::vector<cv::Mat>(m.channels(), inv), inv);
    m = m.mul(inv);
}

cv::Mat weightOf(const cv::Mat& mask)
{
    cv::Mat w;
    const cv::Mat set = mask != 0;
    set.convertTo(w, CV_32F, 1.0 / 255);
    return w;
}

}  // namespace

void LowFrequencyBlend::apply(const cv::Mat& bgrFull, const cv::Mat& holeFull, const cv::Mat& rimOfFull,
                              const cv::Mat& shareFull, const cv::Mat& coveredFull, const Params& params,
                              cv::Mat& outFull)
{
    if (cv::countNonZero(holeFull) == 0)
        return;
    // Only the hole and what the blurs reach from it are worked on.
    const int reach = int(std::ceil(3 * std::max(params.lowSigma, params.rimSigma))) + 3;
    const cv::Rect roi = (cv::boundingRect(rimOfFull | holeFull) - cv::Point(reach, reach)
                          + cv::Size(2 * reach, 2 * reach))
                       & cv::Rect(cv::Point(0, 0), holeFull.size());
    const cv::Mat bgr = bgrFull(roi), hole = holeFull(roi), rimOf = rimOfFull(roi);
    cv::Mat out = outFull(roi), share = shareFull(roi).clone();

    // The rim's local mean colours, not its single pixels: a texture's light
    // and dark grains would otherwise be spread as blotches.
    cv::Mat values;
    bgr.convertTo(values, CV_32FC3);
    weightedBlur(values, weightOf(rimOf == 0), params.rimSigma);
    const cv::Mat near = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    cv::Mat ring, ringWeight, smooth, diff;
    cv::dilate(rimOf, ring, near);
    ring.setTo(0, rimOf);
    ring.convertTo(ringWeight, CV_32F, 1.0 / 255);
    PullPush::interpolate(values, ringWeight).convertTo(smooth, CV_8UC3);
    // Lines drawn across the hole part it into sides that belong to different
    // materials (a rim's inside and outside): each side takes the colours of
    // the rim next to it only.
    if (cv::countNonZero(rimOf != hole) > 0) {
        cv::Mat labels;
        const int sides = cv::connectedComponents(hole, labels, 4, CV_32S) - 1;
        for (int k = 1; sides > 1 && sides <= kMaxSides && k <= sides; ++k) {
            const cv::Mat side = labels == k;
            cv::Mat sideRing;
            cv::dilate(side, sideRing, near);
            sideRing &= ring;
            if (cv::countNonZero(sideRing) == 0)
                continue;
            cv::Mat weight, own;
            sideRing.convertTo(weight, CV_32F, 1.0 / 255);
            PullPush::interpolate(values, weight).convertTo(own, CV_8UC3);
            own.copyTo(smooth, side);
        }
    }
    bgr.copyTo(smooth, hole == 0);
    cv::subtract(smooth, out, diff, cv::noArray(), CV_32F);

    // The correction and the trust in it are averaged over the hole (and the
    // patches around it) only, so a thin stroke gets the whole correction
    // instead of one diluted by the known pixels beside it. A large difference
    // is another material (a tower against the sky), not a shade to correct:
    // it counts little in its neighbours' average, so it does not spread a
    // halo around itself.
    cv::Mat weight = weightOf(hole);
    if (params.robust > 0.f) {
        cv::Mat squared, robustWeight;
        cv::transform(diff.mul(diff), squared, cv::Matx13f(1.f / 3, 1.f / 3, 1.f / 3));
        cv::divide(1.0, 1.0 + squared / double(params.robust * params.robust), robustWeight, CV_32F);
        weight = weight.mul(robustWeight);
    }
    weightedBlur(diff, weight, params.lowSigma);
    weightedBlur(share, weightOf(coveredFull(roi)), params.lowSigma);
    if (params.ghost > 0.f) {
        cv::Mat size2, limit;
        cv::transform(diff.mul(diff), size2, cv::Matx13f(1.f / 3, 1.f / 3, 1.f / 3));
        size2 /= double(params.ghost * params.ghost);
        cv::divide(1.0, 1.0 + size2.mul(size2), limit, CV_32F);
        share = share.mul(limit);
    }
    cv::Mat share3;
    cv::merge(std::vector<cv::Mat>(3, share), share3);
    cv::Mat blended;
    cv::add(out, diff.mul(share3), blended, cv::noArray(), CV_8U);
    blended.copyTo(out, hole);
}
