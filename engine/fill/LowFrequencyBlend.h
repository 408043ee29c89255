#pragma once
// Replaces a share of a patch fill's low frequencies with those of a smooth
// interpolation of the hole's rim: the patches keep the detail, the rim keeps
// the colours in line with the surroundings. A small thing on the rim (a bird,
// a spot) fades within its own size instead of being carried deep into the
// hole, as a diffusion along edges would. Where the rim holds clearly
// different materials (sky and a roof), each pixel of the fill is shaded
// mostly by the rim of its own material, so sky filled beside a roof takes no
// grey haze from it.
//
// In: the picture (CV_8UC3, known pixels valid), its hole mask (non-zero =
// unknown), the mask whose edge is the rim to read (the hole itself, or the
// hole as it was before lines were drawn across it: a drawn line is no rim to
// spread; where the lines drawn part the hole into sides, each side reads the
// rim next to it only), the fill (CV_8UC3, same size) and per pixel the share
// of the correction it takes (CV_32F, 0..1; read where `covered` is non-zero).
// ownSide: the hole is one side of what lines parted, and reads the rim next
// to it only, as each side does when they are filled together. regions, if
// given (CV_32S, same size): per pixel the region of the picture it belongs
// to, for a filled pixel the region its source lies in (-1 = none); a fill
// then takes no hue between two regions of the rim that none of them has (see
// Params::regionHue).
// Out: the fill, changed inside the hole only. No failure modes.

#include <opencv2/core.hpp>

class LowFrequencyBlend {
public:
    struct Params {
        float lowSigma = 4.f;  // the correction is averaged over a Gaussian of this many pixels
        float rimSigma = 1.f;  // the rim's colours are its local means over this many pixels
        // A pixel whose fill differs from the rim's interpolation by this much
        // (RMS over BGR) counts half in its neighbours' correction; 0 counts
        // every pixel alike.
        float robust = 35.f;
        // A correction of this size (RMS over BGR) is taken at half its share,
        // a larger one ever less (share / (1 + (size / ghost)^4)); 0 takes all
        // alike. Such a change is no shade: where the selection cuts a dark
        // thing that the patches do not continue (a window beside the removed
        // object), the rim's colours would paint a grey ghost of it.
        float ghost = 60.f;
        // Rim colours this far apart (RMS over BGR) count as different
        // materials, and each pixel of the fill is shaded by the rim of its
        // own; 0 shades every pixel by the whole rim.
        float material = 40.f;
        // Where the fill's regions are given, a filled pixel whose region's own
        // rim shades it in a hue this far from the materials' (Lab chroma
        // distance) starts to take that region's shade, all of it from twice
        // this on; 0 keeps the materials' shade everywhere.
        float regionHue = 15.f;
    };
    static void apply(const cv::Mat& bgr, const cv::Mat& hole, const cv::Mat& rimOf, const cv::Mat& share,
                      const cv::Mat& covered, const Params& params, cv::Mat& out, bool ownSide = false,
                      const cv::Mat& regions = cv::Mat());
};
