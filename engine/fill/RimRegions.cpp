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

}  // namespace

cv::Mat RimRegions::find(const cv::Mat& bgr, const cv::Mat& hole, float scale, float like, cv::Mat* things,
                         cv::Mat* labelsOut)
{
    if (things)
        *things = cv::Mat::zeros(bgr.size(), CV_8UC1);
    cv::Mat out = cv::Mat::zeros(bgr.size(), CV_8UC1);
    if (labelsOut)
        labelsOut->release();
    if (bgr.cols < 8 || bgr.rows < 8)
        return out;
    const double shrink = std::min(1.0, double(kSegmentSide) / std::max(bgr.cols, bgr.rows));
    cv::Mat small = bgr;
    if (shrink < 1.0)
        cv::resize(bgr, small, cv::Size(), shrink, shrink, cv::INTER_AREA);
    // The threshold is per pixel of a region, so it follows the area.
    const double area = shrink * shrink;
    auto segmentation = cv::ximgproc::segmentation::createGraphSegmentation(0.8, double(scale) * area,
                                                                             std::max(4, int(50 * area)));
    cv::Mat labels;
    segmentation->processImage(small, labels);
    if (shrink < 1.0)
        cv::resize(labels, labels, bgr.size(), 0, 0, cv::INTER_NEAREST);
    double maxLabel = 0;
    cv::minMaxLoc(labels, nullptr, &maxLabel);
    const size_t n = size_t(maxLabel) + 1;

    // Per region: pixels on the rim (2 px outside the hole), and the mean
    // colour of its pixels outside the hole (the hole may still show the
    // thing being removed).
    cv::Mat ring;
    cv::dilate(hole, ring, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    ring.setTo(0, hole);
    std::vector<int> onRim(n, 0), count(n, 0);
    std::vector<cv::Vec3d> sum(n, cv::Vec3d(0, 0, 0));
    for (int y = 0; y < labels.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const uchar* h = hole.ptr<uchar>(y);
        const uchar* r = ring.ptr<uchar>(y);
        const cv::Vec3b* c = bgr.ptr<cv::Vec3b>(y);
        for (int x = 0; x < labels.cols; ++x) {
            if (h[x])
                continue;
            const size_t i = size_t(l[x]);
            sum[i] += cv::Vec3d(c[x][0], c[x][1], c[x][2]);
            ++count[i];
            if (r[x])
                ++onRim[i];
        }
    }
    std::vector<uchar> keep(n, 0);
    std::vector<cv::Vec3d> shade(n);
    for (size_t i = 0; i < n; ++i) {
        if (count[i] > 0)
            shade[i] = hsv(sum[i] / double(count[i]));
        keep[i] = onRim[i] >= kMinRimPixels;
    }
    // One step out from the rim regions, so that a region's neighbour does
    // not pull in its own neighbours in turn: a textured or shaded surface
    // falls apart into several regions, not all of which touch the rim.
    std::vector<uchar> joins(n, 0);
    auto link = [&](size_t a, size_t b) {
        if (like <= 0.f || a == b || count[a] == 0 || count[b] == 0 || keep[a] == keep[b])
            return;
        if (keep[b])
            std::swap(a, b);
        if (shadeOf(shade[a], shade[b], double(like)))
            joins[b] = 1;
    };
    for (int y = 0; y + 1 < labels.rows; ++y) {
        const int* l0 = labels.ptr<int>(y);
        const int* l1 = labels.ptr<int>(y + 1);
        for (int x = 0; x + 1 < labels.cols; ++x) {
            link(size_t(l0[x]), size_t(l0[x + 1]));
            link(size_t(l0[x]), size_t(l1[x]));
        }
    }
    for (size_t i = 0; i < n; ++i)
        keep[i] |= joins[i];
    const double big = kThingShare * double(bgr.total());
    for (int y = 0; y < labels.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const uchar* h = hole.ptr<uchar>(y);
        uchar* o = out.ptr<uchar>(y);
        uchar* t = things ? things->ptr<uchar>(y) : nullptr;
        for (int x = 0; x < labels.cols; ++x) {
            const size_t i = size_t(l[x]);
            o[x] = (!h[x] && keep[i]) ? 255 : 0;
            if (t)
                t[x] = (!h[x] && !keep[i] && double(count[i]) >= big) ? 255 : 0;
        }
    }
    if (labelsOut)
        *labelsOut = labels;
    return out;
}
