// Diffusing the colours around a hole into it: a hole that reaches the
// picture's border takes the colours beside it there, not black from outside.
#include "engine/fill/Diffusion.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

TEST(Diffusion, AHoleAtTheBorderTakesTheColoursBesideIt)
{
    // A plain light sky (Lab-like values, as the fill diffuses in Lab), the
    // hole's own pixels black as they come in; holes reaching each border and
    // a corner, and one inside for comparison.
    const struct {
        const char* name;
        cv::Rect hole;
    } cases[] = {{"top", {20, 0, 24, 30}},     {"bottom", {20, 34, 24, 30}}, {"left", {0, 20, 30, 24}},
                 {"right", {34, 20, 30, 24}},  {"corner", {0, 0, 26, 26}},   {"inside", {20, 20, 24, 24}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat picture(64, 64, CV_8UC3, cv::Scalar(200, 120, 135));
        cv::Mat hole(picture.size(), CV_8UC1, cv::Scalar(0));
        hole(c.hole).setTo(255);
        picture.setTo(cv::Scalar(0, 128, 128), hole);
        const cv::Mat out = Diffusion::fill(picture, hole);
        ASSERT_EQ(out.size(), picture.size());
        double lowest = 0;
        std::vector<cv::Mat> channels;
        cv::split(out, channels);
        cv::minMaxLoc(channels[0], &lowest, nullptr, nullptr, nullptr, hole);
        EXPECT_GE(lowest, 190) << "the fill darkened towards the border";
        cv::Mat known;
        cv::absdiff(out, cv::Scalar(200, 120, 135), known);
        cv::cvtColor(known, known, cv::COLOR_BGR2GRAY);
        known.setTo(0, hole);
        EXPECT_EQ(cv::countNonZero(known), 0) << "known pixels changed";
    }
}
