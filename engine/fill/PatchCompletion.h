#pragma once
// Multi-scale patch-based completion of one region: draws straight lines that
// cross the hole, keeps the sources to the parts of the picture that reach the
// hole (RimRegions), builds a pyramid down to where the hole is a few patches
// across, starts the coarsest level from a diffusion of its rim, then
// alternates PatchMatch search and voting at every level, carrying the field
// up. At full size it fills again the pieces of something else left loose in
// the fill (LooseFragments), then ends with a seam correction, a correction of
// the broad colour layout towards a smooth interpolation of the rim where the
// patches matched poorly, and a rebuild from the sources' gradients that
// spreads the steps left between patches.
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
