#include "engine/fill/LowFrequencyBlend.h"

#include "engine/fill/PullPush.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

// Beyond this many sides the lines drawn are a texture's, not a few edges.
constexpr int kMaxSides = 16;
// The most materials the rim's colours are grouped into.
constexpr int kMaterials = 6;
// A region shades the fill it supplied by its own rim when it meets the rim in
// this many pixels at least and supplies this share of the fill (and at least
// kRegionMinFill pixels); fewer are crumbs, and each costs a pass.
constexpr int kRegionMinRim = 10;
constexpr double kRegionFillShare = 0.01;
constexpr int kRegionMinFill = 50;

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

// The rim's colours interpolated across the hole, each hole pixel reading
// mostly the rim pixels of its own material: the rim's colours are grouped
// into a few materials, each material is interpolated on its own (pull-push),
// and a hole pixel mixes them by how close its fill colour (`guide`) is to
// each. A fill of sky beside a removed chimney is then shaded by the sky on the
// rim, not by the roof under it. sigma <= 0 mixes every rim pixel alike.
cv::Mat rimColoursByMaterial(const cv::Mat& values, const cv::Mat& ringWeight, const cv::Mat& hole,
                             const cv::Mat& guide, float sigma)
{
    std::vector<cv::Point> rimAt;
    cv::findNonZero(ringWeight > 0.f, rimAt);
    if (sigma <= 0.f || rimAt.size() < 2)
        return PullPush::interpolate(values, ringWeight);
    cv::Mat rim(int(rimAt.size()), 1, CV_32FC3);
    for (int i = 0; i < rim.rows; ++i)
        rim.at<cv::Vec3f>(i) = values.at<cv::Vec3f>(rimAt[size_t(i)]);
    // Starting centres far apart (each the rim colour farthest from those
    // taken), so that k-means needs no random start and gives the same
    // materials on every run.
    std::vector<cv::Vec3f> centres{rim.at<cv::Vec3f>(0)};
    std::vector<float> nearest(size_t(rim.rows), std::numeric_limits<float>::max());
    const float apart = 4.f * sigma * sigma;  // centres closer than ~sigma add nothing
    while (int(centres.size()) < kMaterials) {
        int far = 0;
        for (int i = 0; i < rim.rows; ++i) {
            float& d = nearest[size_t(i)];
            d = std::min(d, float(cv::norm(rim.at<cv::Vec3f>(i) - centres.back(), cv::NORM_L2SQR)));
            if (d > nearest[size_t(far)])
                far = i;
        }
        if (nearest[size_t(far)] < apart)
            break;
        centres.push_back(rim.at<cv::Vec3f>(far));
    }
    if (centres.size() == 1)
        return PullPush::interpolate(values, ringWeight);
    auto closest = [&](const cv::Vec3f& c) {
        int best = 0;
        for (int k = 1; k < int(centres.size()); ++k)
            if (cv::norm(c - centres[size_t(k)], cv::NORM_L2SQR) < cv::norm(c - centres[size_t(best)], cv::NORM_L2SQR))
                best = k;
        return best;
    };
    cv::Mat labels(rim.rows, 1, CV_32S), found;
    for (int i = 0; i < rim.rows; ++i)
        labels.at<int>(i) = closest(rim.at<cv::Vec3f>(i));
    cv::kmeans(rim, int(centres.size()), labels, cv::TermCriteria(cv::TermCriteria::COUNT, 8, 0), 1,
               cv::KMEANS_USE_INITIAL_LABELS, found);
    for (int k = 0; k < found.rows; ++k) {
        const float* c = found.ptr<float>(k);
        centres[size_t(k)] = cv::Vec3f(c[0], c[1], c[2]);
    }
    // Soft memberships: a colour between two materials counts in both.
    const float inv = 1.f / (2.f * 3.f * sigma * sigma);
    const int K = int(centres.size());
    auto memberships = [&](const cv::Mat& colours, const std::vector<cv::Point>& at) {
        std::vector<cv::Mat> m(static_cast<size_t>(K));
        for (auto& mk : m)
            mk = cv::Mat::zeros(colours.size(), CV_32F);
        for (const cv::Point& p : at) {
            const cv::Vec3f c = colours.at<cv::Vec3f>(p);
            float d2[kMaterials], least = std::numeric_limits<float>::max();
            for (int k = 0; k < K; ++k)
                least = std::min(least, d2[k] = float(cv::norm(c - centres[size_t(k)], cv::NORM_L2SQR)));
            float total = 0.f, w[kMaterials];
            for (int k = 0; k < K; ++k)
                total += w[k] = std::exp(-(d2[k] - least) * inv);
            for (int k = 0; k < K; ++k)
                m[size_t(k)].at<float>(p) = w[k] / total;
        }
        return m;
    };
    std::vector<cv::Point> holeAt;
    cv::findNonZero(hole, holeAt);
    const std::vector<cv::Mat> rimShare = memberships(values, rimAt), pixelShare = memberships(guide, holeAt);
    cv::Mat out(values.size(), CV_32FC3, cv::Scalar::all(0));
    for (int k = 0; k < K; ++k) {
        const cv::Mat material = PullPush::interpolate(values, ringWeight.mul(rimShare[size_t(k)]));
        cv::Mat share3;
        cv::merge(std::vector<cv::Mat>(3, pixelShare[size_t(k)]), share3);
        out += material.mul(share3);
    }
    return out;
}

// The same, read per region where the fill's regions are known: each filled
// pixel is shaded by the rim of the region its source lies in, where that
// rim's shade and the materials' differ in hue by more than `hue` (Lab chroma
// distance; all of it from twice that on). A colour between the rim's
// materials is no material of the picture: the dark crowd behind a removed
// arm, shaded by the rim's materials, took a purple haze from the red and
// blue shirt beside it. Where the two agree in hue the materials' shade stays,
// as it follows the light across the hole more closely. Regions that meet the
// rim in a few pixels or supply little of the fill keep the materials' shade.
cv::Mat rimColours(const cv::Mat& values, const cv::Mat& ringWeight, const cv::Mat& hole, const cv::Mat& guide,
                   float sigma, const cv::Mat& regions, float hue)
{
    cv::Mat out = rimColoursByMaterial(values, ringWeight, hole, guide, sigma);
    if (regions.empty() || hue <= 0.f)
        return out;
    std::map<int, std::pair<int, int>> counts;  // region: rim pixels, filled pixels
    for (int y = 0; y < regions.rows; ++y) {
        const int* r = regions.ptr<int>(y);
        const float* w = ringWeight.ptr<float>(y);
        const uchar* h = hole.ptr<uchar>(y);
        for (int x = 0; x < regions.cols; ++x) {
            if (r[x] < 0)
                continue;
            if (w[x] > 0.f)
                ++counts[r[x]].first;
            else if (h[x])
                ++counts[r[x]].second;
        }
    }
    const int fillMin = std::max(kRegionMinFill, int(kRegionFillShare * cv::countNonZero(hole)));
    cv::Mat byRegion = out.clone();
    bool any = false;
    for (const auto& [region, c] : counts) {
        if (c.first < kRegionMinRim || c.second < fillMin)
            continue;
        const cv::Mat mine = regions == region;
        const cv::Rect box = cv::boundingRect(mine & ((ringWeight > 0.f) | (hole != 0)));
        cv::Mat weight = ringWeight(box).clone();
        weight.setTo(0.f, ~mine(box));
        cv::Mat into = byRegion(box);
        PullPush::interpolate(values(box), weight).copyTo(into, mine(box) & (hole(box) != 0));
        any = true;
    }
    if (!any)
        return out;
    cv::Mat labMaterial, labRegion;
    cv::cvtColor(out * (1.0 / 255), labMaterial, cv::COLOR_BGR2Lab);
    cv::cvtColor(byRegion * (1.0 / 255), labRegion, cv::COLOR_BGR2Lab);
    for (int y = 0; y < out.rows; ++y) {
        const uchar* h = hole.ptr<uchar>(y);
        const cv::Vec3f* a = labMaterial.ptr<cv::Vec3f>(y);
        const cv::Vec3f* b = labRegion.ptr<cv::Vec3f>(y);
        const cv::Vec3f* r = byRegion.ptr<cv::Vec3f>(y);
        cv::Vec3f* o = out.ptr<cv::Vec3f>(y);
        for (int x = 0; x < out.cols; ++x) {
            if (!h[x])
                continue;
            const float apart = std::hypot(a[x][1] - b[x][1], a[x][2] - b[x][2]);
            const float t = std::clamp((apart - hue) / hue, 0.f, 1.f);
            o[x] = (1.f - t) * o[x] + t * r[x];
        }
    }
    return out;
}

}  // namespace

void LowFrequencyBlend::apply(const cv::Mat& bgrFull, const cv::Mat& holeFull, const cv::Mat& rimOfFull,
                              const cv::Mat& shareFull, const cv::Mat& coveredFull, const Params& params,
                              cv::Mat& outFull, bool ownSide, const cv::Mat& regionsFull)
{
    if (cv::countNonZero(holeFull) == 0)
        return;
    // Only the hole and what the blurs reach from it are worked on.
    const int reach = int(std::ceil(3 * std::max(params.lowSigma, params.rimSigma))) + 3;
    const cv::Rect roi = (cv::boundingRect(rimOfFull | holeFull) - cv::Point(reach, reach)
                          + cv::Size(2 * reach, 2 * reach))
                       & cv::Rect(cv::Point(0, 0), holeFull.size());
    const cv::Mat bgr = bgrFull(roi), hole = holeFull(roi), rimOf = rimOfFull(roi);
    const cv::Mat regions = regionsFull.empty() ? cv::Mat() : regionsFull(roi);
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
    // The fill's own colours, averaged as the correction will be, say which
    // of the rim's materials each pixel belongs to.
    cv::Mat guide;
    out.convertTo(guide, CV_32FC3);
    weightedBlur(guide, weightOf(hole), params.lowSigma);
    rimColours(values, ringWeight, hole, guide, params.material, regions, params.regionHue).convertTo(smooth, CV_8UC3);
    // Lines drawn across the hole part it into sides that belong to different
    // materials (a rim's inside and outside): each side takes the colours of
    // the rim next to it only.
    if (cv::countNonZero(rimOf != hole) > 0) {
        cv::Mat labels;
        const int sides = cv::connectedComponents(hole, labels, 4, CV_32S) - 1;
        for (int k = 1; (sides > 1 || ownSide) && sides <= kMaxSides && k <= sides; ++k) {
            const cv::Mat side = labels == k;
            cv::Mat sideRing;
            cv::dilate(side, sideRing, near);
            sideRing &= ring;
            if (cv::countNonZero(sideRing) == 0)
                continue;
            cv::Mat weight, own;
            sideRing.convertTo(weight, CV_32F, 1.0 / 255);
            rimColours(values, weight, side, guide, params.material, regions, params.regionHue).convertTo(own, CV_8UC3);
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
