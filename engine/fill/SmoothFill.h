#pragma once
// A quick smooth fill of a hole from the pixels around it, for first guesses
// and for reading a picture without its hole: OpenCV's Telea inpainting where
// the hole's edge is short, a pull-push interpolation where it is long (a
// picture sprinkled with thousands of specks, as a dust mask marks them).
// OpenCV keeps the advancing edge in a sorted list, so its time grows with the
// square of the edge's length: a 768 x 768 picture with 70,000 edge pixels took
// 12 s, one with 200,000 took 40 s; pull-push takes milliseconds for either.
// longEdge() is the same test, and pullPush() the fill it switches to, for
// callers with a filler of their own.
//
// In: an 8-bit image of 1 or 3 channels and its hole mask (non-zero =
// unknown) of the same size. Out: the filled image; known pixels unchanged.
// No failure modes beyond OpenCV's own on bad input types.

#include <opencv2/core.hpp>

class SmoothFill {
public:
    // Up to this many edge pixels Telea takes about a tenth of a second.
    static constexpr int kMaxEdge = 8000;

    static cv::Mat fill(const cv::Mat& image, const cv::Mat& hole, double radius);
    static bool longEdge(const cv::Mat& hole);
    static cv::Mat pullPush(const cv::Mat& image, const cv::Mat& hole);
};
