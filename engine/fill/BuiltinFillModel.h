#pragma once
// The built-in fill model: serves the inpainting model names when no
// inpainting network is installed. In: an 8-bit 3-channel image and an 8-bit
// single-channel mask of the same size (non-zero = fill). Out: an image of the
// same size and type whose pixels outside the mask equal the input's exactly.
// An empty mask returns the input unchanged; a mask with no known pixel left,
// or inputs of the wrong type or size, give an empty Mat and a reason in
// *error. Deterministic for a given input.
//
// Each group of nearby holes is completed on its own, from the hole's bounding
// box grown by its own size (see PatchCompletion). Where no complete 7 x 7
// patch is left to copy from (a mask that covers almost everything, an image
// smaller than a patch) a smooth diffusion fill stands in.

#include "engine/fill/FillOptions.h"

#include <opencv2/core.hpp>

#include <string>

class BuiltinFillModel {
public:
    static cv::Mat complete(const cv::Mat& image, const cv::Mat& mask, std::string* error = nullptr);
    static cv::Mat complete(const cv::Mat& image, const cv::Mat& mask, const FillOptions& options,
                            std::string* error = nullptr);
};
