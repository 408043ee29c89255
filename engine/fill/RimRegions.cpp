#include "engine/fill/RimRegions.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/segmentation.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Regions only need to be roughly right; segmenting a copy whose long side is
// at most this keeps the cost small next to the fill's.
constexpr int kSegmentSide = 320;
// A region touching the rim with fewer pixels than this is a stray pixel of
// the hole's own outline, not something that continues into it.
constexpr int kMinRimPixels = 3;
// A region left out counts as a thing of its own from this share of the image
// on; smaller ones are mostly bits of texture.
constexpr double kThingShare = 0.01;
// Below this brightness (HSV value, 0..255) a region's hue is noise.
constexpr double kMinValue = 30.0;
// Saturation from which a colour's hue is reliable, and below which it is a grey.
constexpr double kColourful = 0.25;
constexpr double kGreyish = 0.12;
// Two greys count as one surface in light and shade up to this brightness ratio.
constexpr double kGreyShade = 1.3;

// Hue (degrees), saturation (0..1) and value (0..255) of a mean BGR colour.
cv::Vec3d hsv(const cv::Vec3d& bgr)
{
    const cv::Mat pixel(1, 1, CV_32FC3, cv::Scalar(bgr[0] / 255.0, bgr[1] / 255.0, bgr[2] / 255.0));
    cv::Mat out;
    cv::cvtColor(pixel, out, cv::COLOR_BGR2HSV);
    const cv::Vec3f v = out.at<cv::Vec3f>(0, 0);
    return {v[0], v[1], v[2] * 255.0};
}

// Whether colour b may be colour a in other light (both as hue, saturation,
// value): light or shade keeps a colour's hue; a grey has none, so two greys
// pass only when close in brightness.
bool shadeOf(const cv::Vec3d& ha, const cv::Vec3d& hb, double maxHueDegrees)
{
    if (ha[2] < kMinValue || hb[2] < kMinValue)
        return false;
    if (ha[1] >= kColourful && hb[1] >= kColourful) {
        const double dh = std::abs(ha[0] - hb[0]);
        return std::min(dh, 360.0 - dh) < maxHueDegrees;
    }
    if (ha[1] < kGreyish && hb[1] < kGreyish)
        return std::max(ha[2], hb[2]) <= kGreyShade * std::min(ha[2], hb[2]);
    return false;
}

// The picture cut into regions, with each region's pixel count and mean
// colour (as hue, saturation, value) outside the hole: the hole may still
// show the thing being removed.
struct Segmentation {
    cv::Mat labels;  // CV_32S, at the picture's size
    size_t n = 0;
    std::vector<int> count;
    std::vector<cv::Vec3d> shade;
};

Segmentation segment(const cv::Mat& bgr, const cv::Mat& hole, float scale)
{
    Segmentation seg;
    const double shrink = std::min(1.0, double(kSegmentSide) / std::max(bgr.cols, bgr.rows));
    cv::Mat small = bgr;
    if (shrink < 1.0)
        cv::resize(bgr, small, cv::Size(), shrink, shrink, cv::INTER_AREA);
    // The threshold is per pixel of a region, so it follows the area.
    const double area = shrink * shrink;
    auto segmentation = cv::ximgproc::segmentation::createGraphSegmentation(0.8, double(scale) * area,
                                                                             std::max(4, int(50 * area)));
    segmentation->processImage(small, seg.labels);
    if (shrink < 1.0)
        cv::resize(seg.labels, seg.labels, bgr.size(), 0, 0, cv::INTER_NEAREST);
    double maxLabel = 0;
    cv::minMaxLoc(seg.labels, nullptr, &maxLabel);
    seg.n = size_t(maxLabel) + 1;
    seg.count.assign(seg.n, 0);
    std::vector<cv::Vec3d> sum(seg.n, cv::Vec3d(0, 0, 0));
    for (int y = 0; y < seg.labels.rows; ++y) {
        const int* l = seg.labels.ptr<int>(y);
        const uchar* h = hole.ptr<uchar>(y);
        const cv::Vec3b* c = bgr.ptr<cv::Vec3b>(y);
        for (int x = 0; x < seg.labels.cols; ++x) {
            if (h[x])
                continue;
            const size_t i = size_t(l[x]);
            sum[i] += cv::Vec3d(c[x][0], c[x][1], c[x][2]);
            ++seg.count[i];
        }
    }
    seg.shade.resize(seg.n);
    for (size_t i = 0; i < seg.n; ++i)
        if (seg.count[i] > 0)
            seg.shade[i] = hsv(sum[i] / double(seg.count[i]));
    return seg;
}

// The regions with at least kMinRimPixels on `ring` (pixels outside the hole).
std::vector<uchar> onRim(const Segmentation& seg, const cv::Mat& ring)
{
    std::vector<int> pixels(seg.n, 0);
    for (int y = 0; y < ring.rows; ++y) {
        const int* l = seg.labels.ptr<int>(y);
        const uchar* r = ring.ptr<uchar>(y);
        for (int x = 0; x < ring.cols; ++x)
            if (r[x])
                ++pixels[size_t(l[x])];
    }
    std::vector<uchar> on(seg.n, 0);
    for (size_t i = 0; i < seg.n; ++i)
        on[i] = pixels[i] >= kMinRimPixels;
    return on;
}

// The regions that join those kept: one step out from them, so that a
// region's neighbour does not pull in its own neighbours in turn (a textured
// or shaded surface falls apart into several regions, not all of which touch
// the rim).
std::vector<uchar> joining(const Segmentation& seg, const std::vector<uchar>& keep, float like)
{
    std::vector<uchar> joins(seg.n, 0);
    auto link = [&](size_t a, size_t b) {
        if (like <= 0.f || a == b || seg.count[a] == 0 || seg.count[b] == 0 || keep[a] == keep[b])
            return;
        if (keep[b])
            std::swap(a, b);
        if (shadeOf(seg.shade[a], seg.shade[b], double(like)))
            joins[b] = 1;
    };
    for (int y = 0; y + 1 < seg.labels.rows; ++y) {
        const int* l0 = seg.labels.ptr<int>(y);
        const int* l1 = seg.labels.ptr<int>(y + 1);
        for (int x = 0; x + 1 < seg.labels.cols; ++x) {
            link(size_t(l0[x]), size_t(l0[x + 1]));
            link(size_t(l0[x]), size_t(l1[x]));
        }
    }
    return joins;
}

// The pixels of the regions kept, outside the hole; things: those of the
// larger regions left out.
cv::Mat regionPixels(const Segmentation& seg, const cv::Mat& hole, const std::vector<uchar>& keep, cv::Mat* things)
{
    cv::Mat out = cv::Mat::zeros(hole.size(), CV_8UC1);
    if (things)
        *things = cv::Mat::zeros(hole.size(), CV_8UC1);
    const double big = kThingShare * double(hole.total());
    for (int y = 0; y < hole.rows; ++y) {
        const int* l = seg.labels.ptr<int>(y);
        const uchar* h = hole.ptr<uchar>(y);
        uchar* o = out.ptr<uchar>(y);
        uchar* t = things ? things->ptr<uchar>(y) : nullptr;
        for (int x = 0; x < hole.cols; ++x) {
            const size_t i = size_t(l[x]);
            o[x] = (!h[x] && keep[i]) ? 255 : 0;
            if (t)
                t[x] = (!h[x] && !keep[i] && double(seg.count[i]) >= big) ? 255 : 0;
        }
    }
    return out;
}

cv::Mat ringAround(const cv::Mat& mask, const cv::Mat& hole)
{
    cv::Mat ring;
    cv::dilate(mask, ring, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    ring.setTo(0, hole);
    return ring;
}

}  // namespace

cv::Mat RimRegions::find(const cv::Mat& bgr, const cv::Mat& hole, float scale, float like, cv::Mat* things,
                         cv::Mat* labelsOut)
{
    if (things)
        *things = cv::Mat::zeros(bgr.size(), CV_8UC1);
    if (labelsOut)
        labelsOut->release();
    if (bgr.cols < 8 || bgr.rows < 8)
        return cv::Mat::zeros(bgr.size(), CV_8UC1);
    const Segmentation seg = segment(bgr, hole, scale);
    // The rim: 2 px outside the hole.
    std::vector<uchar> keep = onRim(seg, ringAround(hole, hole));
    const std::vector<uchar> joins = joining(seg, keep, like);
    for (size_t i = 0; i < seg.n; ++i)
        keep[i] |= joins[i];
    if (labelsOut)
        *labelsOut = seg.labels;
    return regionPixels(seg, hole, keep, things);
}

std::vector<RimRegions::Side> RimRegions::bySide(const cv::Mat& bgr, const cv::Mat& hole, const cv::Mat& sides,
                                                 int count, const cv::Mat& drawn, float scale, float like,
                                                 cv::Mat* labelsOut)
{
    if (labelsOut)
        labelsOut->release();
    if (bgr.cols < 8 || bgr.rows < 8 || count < 2)
        return {};
    const Segmentation seg = segment(bgr, hole, scale);
    // Each side's own stretch of the rim; where a drawn line meets the rim
    // the two sides' stretches touch, and neither counts.
    cv::Mat lineEnds;
    cv::dilate(drawn, lineEnds, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    std::vector<std::vector<uchar>> direct, joins;
    for (int k = 1; k <= count; ++k) {
        cv::Mat ring = ringAround(sides == k, hole);
        ring.setTo(0, lineEnds);
        direct.push_back(onRim(seg, ring));
        joins.push_back(joining(seg, direct.back(), like));
    }
    // A region that one side's rim meets and another's only joins through a
    // neighbour (its soft outline, a shade of it) is the first side's: the
    // sweet that one side continues is no source for the other.
    std::vector<RimRegions::Side> out(static_cast<size_t>(count));
    for (size_t k = 0; k < size_t(count); ++k) {
        std::vector<uchar> keep(seg.n, 0);
        for (size_t i = 0; i < seg.n; ++i) {
            bool elsewhere = false;
            for (size_t j = 0; j < size_t(count); ++j)
                elsewhere |= j != k && direct[j][i];
            const bool owned = !direct[k][i] && joins[k][i] && elsewhere;
            keep[i] = direct[k][i] || (joins[k][i] && !owned);
        }
        out[k].allowed = regionPixels(seg, hole, keep, &out[k].things);
    }
    // A side whose own regions hold very little of the picture (the few bits
    // of a coin's face that show between strokes) copies from what the whole
    // rim meets instead; so few sources would only be pieced into a jumble.
    const cv::Mat open = sides > 0;
    std::vector<uchar> joint = onRim(seg, ringAround(open, open));
    const std::vector<uchar> jointJoins = joining(seg, joint, like);
    for (size_t i = 0; i < seg.n; ++i)
        joint[i] |= jointJoins[i];
    for (int k = 1; k <= count; ++k)
        if (cv::countNonZero(out[size_t(k - 1)].allowed) < kSideSources * double(cv::countNonZero(sides == k)))
            out[size_t(k - 1)].allowed = regionPixels(seg, hole, joint, &out[size_t(k - 1)].things);
    if (labelsOut)
        *labelsOut = seg.labels;
    return out;
}
