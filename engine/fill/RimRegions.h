#pragma once
// The parts of the picture that continue into a hole. The image is cut into
// regions of like colour (graph-based segmentation); a region counts when it
// reaches the hole's rim, or when it borders such a region and is close to it
// in colour (the same surface split by shading). A fill copies from these
// only: a face or a badge that nowhere meets the hole is not pieced into the
// wall behind a removed object, though it may match a blend of the wall and
// what stands next to it better than the wall does.
// In: a BGR image (CV_8UC3) and a mask of its size (non-zero = hole). Out: a
// CV_8UC1 mask, non-zero on the pixels of those regions outside the hole; all
// zero when the image is too small to segment. No other failure.

#include <opencv2/core.hpp>

class RimRegions {
public:
    // scale: the segmentation's threshold for the image at its own size
    // (larger, fewer and larger regions); like: the largest difference of
    // mean colour (Euclidean, 8-bit Lab) at which a neighbour joins a rim region.
    static cv::Mat find(const cv::Mat& bgr, const cv::Mat& hole, float scale, float like);
};
