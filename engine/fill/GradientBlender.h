#pragma once
// Rebuilds a fill from its gradients. Every filled pixel's differences to its
// four neighbours are taken from the known pixel it was copied from (where two
// pieces from different places meet, the stronger of their sources' steps, but
// not a strong edge that only one source lay beside), and the fill is
// solved so that its differences match those while it stays close to a colour
// guide (a screened Poisson equation, by conjugate gradients). Where patches
// from two different places meet, their colour step is spread smoothly over a
// few pixels instead of standing as a seam; at the hole's edge the fill takes
// up the known pixels' level the same way. A big step is kept as an edge
// between two things, unless both pieces were copied from one region and
// differ in lightness, not hue (a backdrop lit unevenly).
//
// In: the image with the fill in place (CV_8UC3; its hole pixels are the colour
// guide), the hole (CV_8UC1, non-zero = filled), the source map (CV_32SC2: per
// filled pixel the known pixel it copies, x < 0 = none) and the image the
// sources are read from (CV_8UC3, same size; its hole pixels are never read).
// Out: the hole pixels rewritten in place. No failure modes: a pixel without a
// usable source follows the guide's own differences.

#include <opencv2/core.hpp>

class GradientBlender {
public:
    // screen: weight of the colour guide against the gradients; smaller spreads
    // a step further (over about 1/sqrt(screen) pixels). iterations caps the
    // solver's work; results depend only on the inputs.
    // labels (CV_32S, optional): regions of like colour over the known
    // pixels; a big step of one hue between pieces copied from the same
    // region is a difference in level, spread like a small one.
    static void blend(cv::Mat& image, const cv::Mat& hole, const cv::Mat& sourceMap, const cv::Mat& from, float screen,
                      int iterations, const cv::Mat& labels = cv::Mat());
};
