#pragma once
// Removes the colour step where a fill meets the known image. The patches'
// own prediction of the known pixels just outside the hole is compared with
// the real pixels; the difference, smoothly interpolated over the hole
// (pull-push), is added to the fill. In: the filled image, the predicted ring
// and the masks. Out: the fill corrected in place; known pixels untouched.

#include <opencv2/core.hpp>

class SeamCorrector {
public:
    // image: CV_8UC3, hole already filled. predicted: CV_8UC3 holding the
    // voted values at the non-zero pixels of ring (known pixels next to the
    // hole). hole: CV_8UC1 non-zero = filled pixels, the only ones changed.
    static void correct(cv::Mat& image, const cv::Mat& predicted, const cv::Mat& ring, const cv::Mat& hole);
};
