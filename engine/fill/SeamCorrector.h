#pragma once
// Removes the colour step where a fill meets the known image. The patches'
// own prediction of the known pixels just outside the hole is compared with
// the real pixels; the difference, smoothly interpolated over the hole
// (pull-push), is added to the fill; correctPieces does the same where a part
// of the fill was filled again. In: the filled image, the predicted ring and
// the masks. Out: the fill corrected in place; known pixels untouched. No
// failure modes.

#include <opencv2/core.hpp>

class SeamCorrector {
public:
    // image: CV_8UC3, hole already filled. predicted: CV_8UC3 holding the
    // voted values at the non-zero pixels of ring (known pixels next to the
    // hole). hole: CV_8UC1 non-zero = filled pixels, the only ones changed.
    static void correct(cv::Mat& image, const cv::Mat& predicted, const cv::Mat& ring, const cv::Mat& hole);
    // The same for pieces filled again inside a fill: the pixels around each
    // piece are what the rest of the fill holds there, and the piece's sources
    // predict them by one step past their own edge (a source's neighbour in
    // the known image). A piece refilled from a brighter strip beside the hole
    // otherwise stands as a flat bright blob. image: CV_8UC3 with the fill in
    // place; from: the image the sources are read from; hole: the whole fill
    // (CV_8UC1); sourceMap: CV_32SC2, per filled pixel its source; pieces:
    // CV_8UC1, non-zero = the pixels filled again, the only ones changed.
    static void correctPieces(cv::Mat& image, const cv::Mat& from, const cv::Mat& hole, const cv::Mat& sourceMap,
                              const cv::Mat& pieces);
};
