#pragma once
// The parts of the picture that continue into a hole. The image is cut into
// regions of like colour (graph-based segmentation); a region counts when it
// reaches the hole's rim, or when it borders such a region and looks like the
// same surface in other light: the same hue, or for greys nearly the same
// brightness. A fill
// copies from these only: a face or a badge that nowhere meets the hole is not
// pieced into the wall behind a removed object, though it may match a blend of
// the wall and what stands next to it better than the wall does.
// In: a BGR image (CV_8UC3) and a mask of its size (non-zero = hole). Out: a
// CV_8UC1 mask, non-zero on the pixels of those regions outside the hole; all
// zero when the image is too small to segment. things, if given: the pixels of
// the larger regions left out (at least a hundredth of the image each), which
// a patch should not even overlap. labels, if given: the regions themselves
// (CV_32S, one number per region, at the image's size). No other failure.

#include <opencv2/core.hpp>

#include <vector>

class RimRegions {
public:
    // A side of a hole copies from its own regions when they hold at least
    // this share of its own area. Pieced from a few sources, a side comes out
    // a little repetitive; from what the whole rim meets, it comes out as
    // something else: the inside of a red sweet closed across the hole, of
    // which a crescent shows, came back white, a green ball's with a black
    // blot of the ground around it.
    static constexpr double kSideSources = 0.25;

    struct Side {
        cv::Mat allowed;  // as find's result
        cv::Mat things;   // as find's
    };
    // scale: the segmentation's threshold for the image at its own size
    // (larger, fewer and larger regions); like: the largest difference of hue
    // in degrees at which a coloured neighbour joins a rim region (0: none joins).
    static cv::Mat find(const cv::Mat& bgr, const cv::Mat& hole, float scale, float like, cv::Mat* things = nullptr,
                        cv::Mat* labels = nullptr);
    // The same per side of a hole that lines drawn across it part into
    // several: hole is the hole as given, sides its parts still open (CV_32S,
    // 1..count, 0 elsewhere), drawn the lines. Each side reads its own stretch
    // of the rim, and a region that one side's rim meets and another's only
    // joins through a like neighbour is the first side's alone; a side whose
    // own regions hold less than kSideSources times its area takes what the
    // whole rim meets. Out: one entry per side (side k at k - 1); none when
    // the image is too small to segment or there are fewer than two sides.
    static std::vector<Side> bySide(const cv::Mat& bgr, const cv::Mat& hole, const cv::Mat& sides, int count,
                                    const cv::Mat& drawn, float scale, float like, cv::Mat* labels = nullptr);
};
