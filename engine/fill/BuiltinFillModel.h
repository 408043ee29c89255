#pragma once
// The built-in fill model: serves the inpainting model names when no
// inpainting network is installed. In: an 8-bit 3-channel image and an 8-bit
// single-channel mask of the same size (non-zero = fill). Out: an image of the
// same size and type whose pixels outside the mask equal the input's exactly.
// An empty mask returns the input unchanged; a mask with no known pixel left,
// or inputs of the wrong type or size, give an empty Mat and a reason in
// *error. Deterministic for a given input.

#include <opencv2/core.hpp>

#include <string>

class BuiltinFillModel {
public:
    static cv::Mat complete(const cv::Mat& image, const cv::Mat& mask, std::string* error = nullptr);
};
