// Which parts of the picture a fill may copy from: the regions that reach the
// hole's rim and their like-coloured neighbours, never the hole itself, and
// not a distinct thing elsewhere; the inside of a round thing closed across
// the hole copies from what shows of it, though that is much less than it.
#include "engine/fill/RimRegions.h"

#include "engine/fill/BuiltinFillModel.h"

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

// A sweet lying against the thing removed: the outline drawn along its circle
// parts the hole into the sweet's sliver and the rest. The sliver copies from
// the sweet; the rest from the table, not from the sweet, which the hole's rim
// as a whole does meet.
TEST(RimRegions, EachSideOfARoundOutlineCopiesFromItsOwnSide)
{
    const cv::Point centre(90, 100);
    const int radius = 30;
    cv::Mat bgr(200, 240, CV_8UC3, cv::Scalar(244, 244, 246));
    cv::circle(bgr, centre, radius + 3, cv::Scalar(150, 140, 240), cv::FILLED, cv::LINE_AA);  // its pink edge
    cv::circle(bgr, centre, radius, cv::Scalar(30, 20, 225), cv::FILLED, cv::LINE_AA);
    cv::Mat hole = cv::Mat::zeros(bgr.size(), CV_8UC1), drawn = cv::Mat::zeros(bgr.size(), CV_8UC1);
    cv::circle(hole, cv::Point(centre.x + radius + 22, centre.y), 34, cv::Scalar(255), cv::FILLED);
    cv::circle(drawn, centre, radius, cv::Scalar(255), 3);
    drawn &= hole;
    cv::Mat sides;
    const int count = cv::connectedComponents(hole & ~drawn, sides, 8, CV_32S) - 1;
    ASSERT_EQ(count, 2);
    const int sliver = sides.at<int>(centre.y, centre.x + radius - 4);
    const int rest = sides.at<int>(centre.y, centre.x + radius + 22);
    ASSERT_TRUE(sliver > 0 && rest > 0 && sliver != rest);

    const std::vector<RimRegions::Side> bySide = RimRegions::bySide(bgr, hole, sides, count, drawn, 1000.f, 15.f);
    ASSERT_EQ(bySide.size(), 2u);
    const cv::Point sweet(centre.x - 10, centre.y), table(200, 20);
    EXPECT_NE(bySide[size_t(sliver - 1)].allowed.at<uchar>(sweet), 0) << "the sliver does not copy the sweet";
    EXPECT_NE(bySide[size_t(rest - 1)].allowed.at<uchar>(table), 0) << "the rest does not copy the table";
    cv::Mat red = cv::Mat::zeros(bgr.size(), CV_8UC1);
    cv::circle(red, centre, radius - 4, cv::Scalar(255), cv::FILLED);
    EXPECT_EQ(cv::countNonZero(bySide[size_t(rest - 1)].allowed & red), 0) << "the rest copies the sweet";
    for (const RimRegions::Side& side : bySide)
        EXPECT_EQ(cv::countNonZero(side.allowed & hole), 0) << "the hole is never a source";
}

// A red sweet on a white table of which the hole leaves only a crescent: its
// outline is closed across the hole, and its inside, though the crescent holds
// far less than the inside's area, is pieced from the crescent, not filled
// with the table as what the whole rim meets.
TEST(RimRegions, ASweetOfWhichACrescentShowsComesBackInItsOwnColour)
{
    const cv::Point centre(120, 120);
    const int radius = 32;
    cv::Mat bgr(240, 240, CV_8UC3, cv::Scalar(240, 242, 244));
    cv::circle(bgr, centre, radius, cv::Scalar(40, 30, 220), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(bgr, bgr, cv::Size(), 0.8);
    cv::Mat grain(bgr.size(), CV_8UC3);
    cv::RNG(9).fill(grain, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(8));
    bgr += grain;
    cv::Mat hole = cv::Mat::zeros(bgr.size(), CV_8UC1);
    cv::circle(hole, cv::Point(centre.x, centre.y - 9), 30, cv::Scalar(255), cv::FILLED);

    const cv::Mat out = BuiltinFillModel::complete(bgr, hole);
    ASSERT_FALSE(out.empty());
    cv::Mat inside = cv::Mat::zeros(bgr.size(), CV_8UC1);
    cv::circle(inside, centre, radius - 4, cv::Scalar(255), cv::FILLED);
    inside &= hole;
    int red = 0;
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.cols; ++x)
            if (inside.at<uchar>(y, x)) {
                const cv::Vec3b p = out.at<cv::Vec3b>(y, x);
                red += p[2] > 150 && p[1] < 110 && p[0] < 110;
            }
    EXPECT_GE(red, cv::countNonZero(inside) * 9 / 10) << "the sweet's inside is not red";
}
