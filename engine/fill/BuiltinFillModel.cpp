/*
 * Fills the masked pixels of an image one cluster of holes at a time. The mask becomes a binary
 * hole map, holeGroups splits it into groups with source regions that do not overlap, and
 * PatchCompletion runs on each region. When that gives nothing, the whole image is tried, then a
 * smooth fill. Each attempt reads the untouched input and only hole pixels are written to the
 * copy, so the order of the groups does not matter.
 */
#include "engine/fill/BuiltinFillModel.h"

#include "engine/fill/PatchCompletion.h"
#include "engine/fill/SmoothFill.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace {

// Beyond this many separate holes, grouping is not worth its cost: the whole
// image becomes one region.
constexpr int kMaxGroups = 64;

// Both rectangles are in image pixels, and region contains box; the copy back in complete relies
// on that.
struct HoleGroup {
    cv::Rect box;     // bounding box of the group's hole pixels
    cv::Rect region;  // where its sources may come from
};

cv::Rect grownRegion(const cv::Rect& box, const cv::Size& size, int minMargin)
{
    // The longer side sets the margin on all four sides: a 10 x 40 box at (100, 100) with
    // minMargin 24 gets 40, giving a 90 x 120 region at (60, 60) before clipping.
    const int margin = std::max({box.width, box.height, minMargin});
    const cv::Rect grown(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin);
    return grown & cv::Rect(cv::Point(0, 0), size);
}

// Connected holes, merged while their source regions overlap, so that every
// region holds whole holes only and regions never share a hole pixel.
std::vector<HoleGroup> holeGroups(const cv::Mat& hole, int minMargin)
{
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(hole, labels, stats, centroids, 8, CV_32S);
    std::vector<HoleGroup> groups;
    // Label 0 is the background and is included in n, so 64 holes are still grouped and 65 are
    // not.
    if (n - 1 > kMaxGroups) {
        const cv::Rect all(cv::Point(0, 0), hole.size());
        return {{cv::boundingRect(hole), all}};
    }
    for (int i = 1; i < n; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        groups.push_back({box, grownRegion(box, hole.size(), minMargin)});
    }
    // A merged region is larger and may now reach groups already compared, so the search restarts
    // after each merge. It ends because every merge removes one group.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < groups.size() && !merged; ++a)
            for (size_t b = a + 1; b < groups.size() && !merged; ++b)
                if ((groups[a].region & groups[b].region).area() > 0) {
                    groups[a].box |= groups[b].box;
                    groups[a].region = grownRegion(groups[a].box, hole.size(), minMargin) | groups[b].region;
                    groups.erase(groups.begin() + long(b));
                    merged = true;
                }
    }
    return groups;
}

cv::Mat diffusionFill(const cv::Mat& image, const cv::Mat& hole)
{
    return SmoothFill::fill(image, hole, 3);
}

}  // namespace

cv::Mat BuiltinFillModel::complete(const cv::Mat& image, const cv::Mat& mask, std::string* error)
{
    return complete(image, mask, FillOptions(), error);
}

cv::Mat BuiltinFillModel::complete(const cv::Mat& image, const cv::Mat& mask, const FillOptions& options,
                                   std::string* error)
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
    const cv::Mat hole = mask != 0;
    const int holes = cv::countNonZero(hole);
    if (holes == 0)
        return image.clone();
    if (holes == hole.rows * hole.cols)
        return fail("fill model: the mask covers the whole image, nothing to fill from");

    cv::Mat out = image.clone();
    for (const HoleGroup& group : holeGroups(hole, options.minMargin)) {
        cv::Rect region = group.region;
        cv::Mat filled = PatchCompletion::run(image(region), hole(region), options);
        // Skipped when the region already is the whole image, since the same input would fail
        // again. region is reset too, because the offset below must match what was filled.
        if (filled.empty() && region.size() != image.size()) {
            region = cv::Rect(cv::Point(0, 0), image.size());
            filled = PatchCompletion::run(image, hole, options);
        }
        if (filled.empty())
            filled = diffusionFill(image(region), hole(region));
        // Only this group's pixels: a whole-image fallback also refilled others.
        const cv::Rect box = group.box;
        // filled starts at the region's corner, so the box is shifted: (100, 100) in a region at
        // (60, 60) is read from (40, 40).
        filled(box - region.tl()).copyTo(out(box), hole(box));
    }
    return out;
}
