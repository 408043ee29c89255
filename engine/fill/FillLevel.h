#pragma once
// One level of the fill pyramid: the working Lab image, the pixels still to be
// filled, the patch centres that may serve as sources and the voting
// confidence. Built by PatchCompletion and read by PatchField and PatchVoter.

#include <opencv2/core.hpp>

#include <vector>

struct FillLevel {
    static constexpr int kRadius = 3;  // 7 x 7 patches
    cv::Mat lab;                       // CV_8UC3; hole pixels hold the current estimate
    cv::Mat hole;                      // CV_8UC1; non-zero = to be filled
    cv::Mat validSource;               // CV_8UC1; non-zero = the patch centred here is inside and fully known
    std::vector<cv::Point> sources;    // the valid centres in raster order
    cv::Mat confidence;                // CV_32F; 1 on known pixels, falling off inside the hole
    cv::Mat texture;                   // CV_32FC2; mean |dL/dx|, |dL/dy| over a patch, kept current by PatchCompletion
    cv::Mat untextured;                // CV_8UC1, optional; non-zero = a target here is matched without texture
    float sizeRef = 1.f;               // the hole's reach here (see prepare); scales the distance penalty
    static constexpr double kReachWidths = 4;  // a long thin hole reaches this many times its width

    // From lab and hole: the valid sources (limited to allowed where given,
    // CV_8UC1), the confidence and sizeRef: the side of the hole's bounding
    // box, or kReachWidths times its mean width when that is less.
    void prepare(float confidenceBase, const cv::Mat& allowed);
    // Local gradient energy of the lightness, averaged over a patch; inside the
    // hole it follows the current estimate, so call it after every change there.
    void updateTexture();
};
