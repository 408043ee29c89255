#pragma once
// Multi-scale patch-based completion of one region: builds a pyramid down to
// where the hole is a few patches across, fills the coarsest level from the
// edge inwards, then alternates PatchMatch search and voting at every level,
// carrying the field up, and ends with a seam correction at full size and a
// correction of the broad colour layout towards a diffusion fill where the
// patches matched poorly.
// In: a BGR image (CV_8UC3) that is the whole source region and a mask
// (CV_8UC1, non-zero = fill) of its size. Out: the image with the hole filled
// and every other pixel unchanged; an empty Mat when the region has no fully
// known 7 x 7 patch to copy from.

#include "engine/fill/FillOptions.h"

#include <opencv2/core.hpp>

class PatchCompletion {
public:
    static cv::Mat run(const cv::Mat& bgr, const cv::Mat& hole, const FillOptions& options);
};
