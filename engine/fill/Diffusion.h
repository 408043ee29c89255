#pragma once
// Fills a hole by diffusing the colours around it inward along the image's
// edges (OpenCV's Navier-Stokes inpainting), also where the hole touches the
// picture's border. OpenCV reads the outside of the picture as black known
// pixels there, so a hole at the border was diffused dark from its edge (a
// dark band at the top of a hole reaching the top of the photo, and the coarse
// layout then matched hair and shadows to it). Such a picture is first given a
// margin of known pixels: the nearest values of a plain fill (Telea's) carried
// outward. A hole with a very long edge (thousands of specks) is filled by
// SmoothFill's pull-push instead: OpenCV's fills take seconds there.
//
// In: an 8-bit image of 1 or 3 channels and its hole mask (non-zero =
// unknown) of the same size. Out: the filled image; known pixels unchanged.
// No failure modes beyond OpenCV's own on bad input types.

#include <opencv2/core.hpp>

class Diffusion {
public:
    static cv::Mat fill(const cv::Mat& image, const cv::Mat& hole);
};
