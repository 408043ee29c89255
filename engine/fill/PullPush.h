#pragma once
// Smooth interpolation of scattered values (pull-push): values known at some
// pixels are averaged down a pyramid to a single pixel, then each level's gaps
// are filled from the smoother level below it. Near a known pixel the result
// follows it; far from all of them it is their broad average, so one odd value
// fades within about its own distance. In: values (CV_32FC3) and their weights
// (CV_32F, 0 = unknown, 1 = known). Out: a CV_32FC3 of the same size, known
// pixels kept. No failure modes (all weights 0 gives zeros).

#include <opencv2/core.hpp>

class PullPush {
public:
    static cv::Mat interpolate(const cv::Mat& values, const cv::Mat& weight);
};
