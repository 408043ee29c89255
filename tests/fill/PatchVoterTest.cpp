// The final copy's choice of patch per pixel: kept to regions, a patch whose
// source sits beside another thing no longer sets a sliver of that thing into
// the fill when a patch nearly as good keeps to its own region.
#include "engine/fill/PatchVoter.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

constexpr int R = FillLevel::kRadius;

// A plain 60 x 40 picture (every patch matches every other, so a patch's cost
// is its distance penalty alone) with one hole pixel at (10, 20), and regions:
// x < 20 is one thing, x >= 20 another.
struct Scene {
    FillLevel level;
    cv::Mat labels;
    const cv::Point hole{10, 20};

    Scene()
    {
        level.lab = cv::Mat(40, 60, CV_8UC3, cv::Scalar(128, 128, 128));
        level.hole = cv::Mat::zeros(level.lab.size(), CV_8UC1);
        level.hole.at<uchar>(hole) = 255;
        level.prepare(1.3f, cv::Mat());
        level.sizeRef = 1.f;
        labels = cv::Mat(level.lab.size(), CV_32S, cv::Scalar(0));
        labels(cv::Rect(20, 0, 40, 40)).setTo(1);
    }
};

// The source the hole pixel takes when the patch centred at (7, 20) copies
// from (17, 20), so that its pixel over the hole is (20, 20), across the
// regions' border, and every other patch copies from `far` px to its right.
cv::Point chosenSource(int far, const PatchVoter::Regions* regions)
{
    Scene scene;
    cv::Mat map(scene.level.lab.size(), CV_32SC2, cv::Scalar(-1, -1));
    for (int y = scene.hole.y - R; y <= scene.hole.y + R; ++y)
        for (int x = scene.hole.x - R; x <= scene.hole.x + R; ++x)
            map.at<cv::Vec2i>(y, x) = cv::Vec2i(x + far, y);
    map.at<cv::Vec2i>(20, 7) = cv::Vec2i(17, 20);
    PatchField field(scene.level, 1000.f);
    field.initFromMap(map, 1);
    const cv::Mat chosen = PatchVoter::bestSources(field, scene.level.hole, regions);
    const cv::Vec2i s = chosen.at<cv::Vec2i>(scene.hole);
    return {s[0], s[1]};
}

}  // namespace

TEST(PatchVoter, APatchThatKeepsToItsRegionWinsOverASliverOfTheNextOne)
{
    Scene scene;
    const PatchVoter::Regions regions{scene.labels, {cv::Vec3f(100, 128, 128), cv::Vec3f(250, 128, 128)}, 40.f, 2.0};
    // Without regions the cheapest patch wins: its pixel lies across the border.
    EXPECT_EQ(chosenSource(15, nullptr), cv::Point(20, 20));
    // With them a patch costing 1.5 times as much, whose pixel lies in its
    // own region, gives the pixel instead.
    const cv::Point kept = chosenSource(15, &regions);
    EXPECT_EQ(kept, cv::Point(10 + 15, 20));
    EXPECT_EQ(scene.labels.at<int>(kept), 1);
}

TEST(PatchVoter, RegionsGiveWayWhenTheyCostTooMuchOrLookAlike)
{
    Scene scene;
    // Every patch that keeps to its region costs 2.5 times the cheapest.
    const PatchVoter::Regions unlike{scene.labels, {cv::Vec3f(100, 128, 128), cv::Vec3f(250, 128, 128)}, 40.f, 2.0};
    EXPECT_EQ(chosenSource(25, &unlike), cv::Point(20, 20));
    // Two regions of nearly one colour are one thing to the choice.
    const PatchVoter::Regions alike{scene.labels, {cv::Vec3f(128, 128, 128), cv::Vec3f(140, 128, 128)}, 40.f, 2.0};
    EXPECT_EQ(chosenSource(15, &alike), cv::Point(20, 20));
}
