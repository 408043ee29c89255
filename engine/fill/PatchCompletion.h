#pragma once
// Multi-scale patch-based completion of one region: draws straight lines that
// cross the hole, keeps the sources to the parts of the picture that reach the
// hole (RimRegions; where a round outline closed across the hole, or an edge
// carried on behind something, parts it into sides, each side is filled on its
// own from what its own stretch of the rim meets), builds a pyramid down to where
// the hole is a few patches across, starts the coarsest level from a diffusion
// of its rim, then alternates PatchMatch search and voting at every level,
// carrying the field up. At full size it fills again the pieces of something else left loose in
// the fill (LooseFragments) and brings them to the level of the fill around
// them, keeps every other pixel to a patch that brings no sliver of another
// thing along (see PatchVoter::bestSources), then ends with a seam correction, a correction of the broad colour
// layout towards a smooth interpolation of the rim (each region's own, where
// its hue differs) where the patches matched poorly, and a rebuild from the
// sources' gradients that spreads the steps left between patches.
// In: a BGR image (CV_8UC3) that is the whole source region and a mask
// (CV_8UC1, non-zero = fill) of its size. Out: the image with the hole filled
// and every other pixel unchanged; an empty Mat when the region has no fully
// known 7 x 7 patch to copy from.

#include "engine/fill/FillOptions.h"
#include "engine/fill/RimRegions.h"

#include <opencv2/core.hpp>

class PatchCompletion {
public:
    static cv::Mat run(const cv::Mat& bgr, const cv::Mat& hole, const FillOptions& options);

private:
    // What RimRegions::find gives for a picture and its hole.
    struct Regions {
        cv::Mat allowed, things, labels;
    };
    // The fill of `hole` in bgr, whose lines are drawn: rimOf is the hole as
    // given (its edge is the rim), drawnMask the lines drawn, rest (if not
    // empty) parts of the hole left for later, which hold a guess and give no
    // sources. side, if given: the regions to copy from (sideRegions labels
    // them) instead of those the whole rim meets; found, if given: those
    // regions, already found for this bgr and hole.
    static cv::Mat complete(const cv::Mat& bgr, const cv::Mat& hole, const cv::Mat& rimOf, const cv::Mat& drawnMask,
                            const cv::Mat& rest, int lines, const FillOptions& options, const RimRegions::Side* side,
                            const cv::Mat& sideRegions, const Regions* found = nullptr);
};
