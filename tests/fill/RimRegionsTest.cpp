// Which parts of the picture a fill may copy from: the regions that reach the
// hole's rim and their like-coloured neighbours, never the hole itself, and
// not a distinct thing elsewhere.
#include "engine/fill/RimRegions.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

// A light wall over a dark table whose right end is a little lighter (a
// region of its own, of the same grey hue), a skin-coloured disc on the wall
// (next to the wall, about as bright, of another hue) far from the hole, and
// a hole that reaches down into the table. Seeded grain on everything, as a
// photo has.
struct Scene {
    cv::Mat bgr, hole;
};

Scene scene()
{
    Scene s;
    s.bgr.create(150, 200, CV_8UC3);
    s.bgr.setTo(cv::Scalar(188, 190, 192));
    s.bgr(cv::Rect(0, 110, 200, 40)).setTo(cv::Scalar(60, 60, 60));
    s.bgr(cv::Rect(150, 110, 50, 40)).setTo(cv::Scalar(74, 74, 74));
    cv::circle(s.bgr, cv::Point(30, 30), 15, cv::Scalar(140, 160, 215), cv::FILLED);
    cv::Mat grain(s.bgr.size(), CV_8UC3);
    cv::RNG(4).fill(grain, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(10));
    s.bgr += grain;
    s.hole = cv::Mat::zeros(s.bgr.size(), CV_8UC1);
    s.hole(cv::Rect(80, 40, 40, 80)).setTo(255);
    return s;
}

}  // namespace

TEST(RimRegions, KeepsWhatReachesTheHoleAndLeavesOutTheRest)
{
    const Scene s = scene();
    struct Probe {
        const char* what;
        cv::Point at;
        bool withNeighbours;     // of the same hue, joined
        bool withoutNeighbours;  // none joined
    };
    const Probe probes[] = {
        {"wall around the hole", {40, 80}, true, true},
        {"table the hole reaches", {40, 130}, true, true},
        {"skin-coloured disc on the wall", {30, 30}, false, false},
        {"lighter strip beside the table", {175, 130}, true, false},
    };
    cv::Mat things;
    const cv::Mat joined = RimRegions::find(s.bgr, s.hole, 1000.f, 15.f, &things);
    const cv::Mat alone = RimRegions::find(s.bgr, s.hole, 1000.f, 0.f);
    ASSERT_EQ(joined.size(), s.bgr.size());
    ASSERT_EQ(joined.type(), CV_8UC1);
    for (const Probe& p : probes) {
        EXPECT_EQ(joined.at<uchar>(p.at) != 0, p.withNeighbours) << p.what;
        EXPECT_EQ(alone.at<uchar>(p.at) != 0, p.withoutNeighbours) << p.what;
        // Everything here is large enough to count as a thing when left out.
        EXPECT_EQ(things.at<uchar>(p.at) != 0, !p.withNeighbours) << p.what;
    }
    EXPECT_EQ(cv::countNonZero(joined & s.hole), 0) << "the hole is never a source";
}

TEST(RimRegions, ATooSmallImageGivesNothing)
{
    const cv::Mat bgr(6, 6, CV_8UC3, cv::Scalar(100, 100, 100));
    cv::Mat hole = cv::Mat::zeros(bgr.size(), CV_8UC1);
    hole.at<uchar>(3, 3) = 255;
    EXPECT_EQ(cv::countNonZero(RimRegions::find(bgr, hole, 1000.f, 15.f)), 0);
}
