#pragma once
// The coarsest level's first guess: the hole is filled layer by layer from its
// edge inwards, each pixel copying the centre of the known patch that best
// matches what is already known or filled around it. In: a FillLevel with at
// least one valid source. Out: the level's hole pixels filled in place and a
// per-pixel map of the source centre each pixel came from (CV_32SC2, x < 0 =
// none), which seeds the level's field.

#include "engine/fill/FillLevel.h"

#include <opencv2/core.hpp>

#include <cstdint>

class OnionPeel {
public:
    static cv::Mat fill(FillLevel& level, float distancePenalty, std::uint64_t seed);
};
