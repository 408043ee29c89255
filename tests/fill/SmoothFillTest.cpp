// The quick smooth fill: a hole with a short edge is filled by OpenCV's Telea
// exactly as before; a picture sprinkled with thousands of specks (an edge far
// too long for Telea's sorted front) is filled smoothly all the same, in one
// channel or three, and its known pixels are kept.
#include "engine/fill/SmoothFill.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A smooth diagonal ramp, so that a good fill of a speck is close to the
// known pixels around it and a wrong one (black, or the picture's mean) is not.
cv::Mat ramp(int side, int channels)
{
    cv::Mat m(side, side, CV_8UC(channels));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < channels; ++c)
                m.ptr<uchar>(y)[x * channels + c] = cv::saturate_cast<uchar>(20 + (x + y) * 200 / (2 * side) + 10 * c);
    return m;
}

cv::Mat specks(int side, int count)
{
    cv::Mat hole(side, side, CV_8UC1, cv::Scalar(0));
    cv::RNG rng(5);
    for (int i = 0; i < count; ++i)
        hole.at<uchar>(rng.uniform(0, side), rng.uniform(0, side)) = 255;
    return hole;
}

}  // namespace

TEST(SmoothFill, AShortEdgeIsFilledByTeleaAsBefore)
{
    const cv::Mat picture = ramp(96, 3);
    cv::Mat hole(picture.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(hole, {48, 48}, 20, cv::Scalar(255), cv::FILLED);
    ASSERT_FALSE(SmoothFill::longEdge(hole));
    cv::Mat expected;
    cv::inpaint(picture, hole, expected, 3, cv::INPAINT_TELEA);
    EXPECT_EQ(cv::norm(SmoothFill::fill(picture, hole, 3), expected, cv::NORM_INF), 0);
}

TEST(SmoothFill, ThousandsOfSpecksAreFilledSmoothlyAndTheRestKept)
{
    const cv::Mat hole = specks(400, 14000);
    ASSERT_TRUE(SmoothFill::longEdge(hole));
    for (const int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        const cv::Mat picture = ramp(400, channels);
        cv::Mat given = picture.clone();
        given.setTo(cv::Scalar::all(0), hole);
        const cv::Mat out = SmoothFill::fill(given, hole, 3);
        ASSERT_EQ(out.size(), picture.size());
        ASSERT_EQ(out.type(), picture.type());
        cv::Mat diff;
        cv::absdiff(out, picture, diff);
        diff = diff.reshape(1);
        cv::Mat holeChannels;
        cv::merge(std::vector<cv::Mat>(size_t(channels), hole), holeChannels);
        holeChannels = holeChannels.reshape(1);
        double worstInHole = 0, worstOutside = 0;
        cv::minMaxLoc(diff, nullptr, &worstInHole, nullptr, nullptr, holeChannels);
        cv::minMaxLoc(diff, nullptr, &worstOutside, nullptr, nullptr, holeChannels == 0);
        EXPECT_EQ(worstOutside, 0) << "known pixels changed";
        EXPECT_LE(worstInHole, 4) << "a speck was not filled from the ramp around it";
    }
}
