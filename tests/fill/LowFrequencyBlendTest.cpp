// Blending the rim's colour layout into a fill: a wrong shade is pulled to the
// rim's colours, while a piece of another material in the fill neither fades
// into its surroundings nor lightens them into a halo, a dark thing the
// selection cuts is not painted into a fill that does not continue it, and a
// fill of one material is not shaded by another one on the rim.
#include "engine/fill/LowFrequencyBlend.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

struct Scene {
    cv::Mat picture, hole, fill, share;
};

// 120 x 120, hole x/y 30..89; the fill is `fillLevel` grey with a dark 12 x 12
// square in the middle when `darkSquare`, and trusted not at all (share 1).
Scene scene(const cv::Mat& picture, int fillLevel, bool darkSquare)
{
    Scene s;
    s.picture = picture;
    s.hole = cv::Mat(picture.size(), CV_8UC1, cv::Scalar(0));
    s.hole(cv::Rect(30, 30, 60, 60)).setTo(255);
    s.fill = picture.clone();
    s.fill.setTo(cv::Scalar::all(fillLevel), s.hole);
    if (darkSquare)
        s.fill(cv::Rect(54, 54, 12, 12)).setTo(cv::Scalar::all(50));
    s.share = cv::Mat(picture.size(), CV_32F, cv::Scalar(1.f));
    return s;
}

cv::Mat uniform(int level)
{
    return cv::Mat(120, 120, CV_8UC3, cv::Scalar::all(level));
}

}  // namespace

TEST(LowFrequencyBlend, APieceOfAnotherMaterialLeavesNoHalo)
{
    Scene s = scene(uniform(200), 200, true);
    LowFrequencyBlend::apply(s.picture, s.hole, s.hole, s.share, s.hole, LowFrequencyBlend::Params{}, s.fill);
    // Around the square (3 to 8 px from it) the sky keeps its level ...
    int worst = 0;
    for (int y = 46; y < 74; ++y)
        for (int x = 46; x < 74; ++x) {
            const bool nearSquare = x < 51 || x >= 69 || y < 51 || y >= 69;
            if (nearSquare)
                worst = std::max(worst, std::abs(int(s.fill.at<cv::Vec3b>(y, x)[1]) - 200));
        }
    EXPECT_LE(worst, 6) << "a halo around the dark square";
    // ... and the square stays dark.
    EXPECT_LT(s.fill.at<cv::Vec3b>(60, 60)[1], 90);
    // Outside the hole nothing changed.
    cv::Mat before = s.picture.clone(), after = s.fill.clone();
    before.setTo(cv::Scalar::all(0), s.hole);
    after.setTo(cv::Scalar::all(0), s.hole);
    EXPECT_EQ(cv::norm(before, after, cv::NORM_INF), 0);
}

TEST(LowFrequencyBlend, AWrongShadeTakesTheRimsColours)
{
    // Left of the picture 110, right 190; the fill is 150 throughout.
    cv::Mat picture(120, 120, CV_8UC3);
    for (int x = 0; x < picture.cols; ++x)
        picture.col(x).setTo(cv::Scalar::all(x < 60 ? 110 : 190));
    Scene s = scene(picture, 150, false);
    LowFrequencyBlend::apply(s.picture, s.hole, s.hole, s.share, s.hole, LowFrequencyBlend::Params{}, s.fill);
    EXPECT_NEAR(s.fill.at<cv::Vec3b>(60, 32)[1], 110, 12);
    EXPECT_NEAR(s.fill.at<cv::Vec3b>(60, 87)[1], 190, 12);
}

TEST(LowFrequencyBlend, ADarkThingCutByTheSelectionLeavesNoGhost)
{
    // A dark window (50) on a light wall (200), its right half inside the hole;
    // the patches filled the hole with wall. Without the limit the pixels
    // beside the cut come out at about 60, with it above 160.
    cv::Mat picture = uniform(200);
    picture(cv::Rect(20, 45, 20, 30)).setTo(cv::Scalar::all(50));
    for (const float ghost : {60.f, 0.f}) {
        Scene s = scene(picture, 200, false);
        LowFrequencyBlend::Params params;
        params.ghost = ghost;
        params.material = 0.f;  // the limit alone
        LowFrequencyBlend::apply(s.picture, s.hole, s.hole, s.share, s.hole, params, s.fill);
        // Beside the cut (2 to 20 px into the hole, level with the window).
        int darkest = 255;
        for (int y = 50; y < 70; ++y)
            for (int x = 32; x < 50; ++x)
                darkest = std::min(darkest, int(s.fill.at<cv::Vec3b>(y, x)[1]));
        if (ghost > 0.f)
            EXPECT_GE(darkest, 150) << "a grey ghost of the window";
        else
            EXPECT_LT(darkest, 150) << "the fixture no longer shows the ghost it guards against";
    }
}

TEST(LowFrequencyBlend, SkyBesideARoofIsShadedByTheSkyAlone)
{
    // A chimney removed from the corner of a dark roof against a light sky:
    // the hole's rim is sky but for the roof at its lower right, and the
    // patches filled sky and roof right. Shaded by the whole rim, the sky
    // comes out as a grey haze (about 177 against 205), a shade too small for
    // the ghost limit.
    cv::Mat picture(120, 120, CV_8UC3, cv::Scalar(215, 205, 195));
    const cv::Rect roof(60, 70, 60, 50);
    picture(roof).setTo(cv::Scalar(70, 80, 110));
    cv::Mat hole(picture.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(hole, cv::Point(60, 60), 30, cv::Scalar(255), cv::FILLED);
    const cv::Mat share(picture.size(), CV_32F, cv::Scalar(1.f));
    for (const float material : {40.f, 0.f}) {
        cv::Mat fill = picture.clone();
        LowFrequencyBlend::Params params;
        params.material = material;
        LowFrequencyBlend::apply(picture, hole, hole, share, hole, params, fill);
        // The sky in the hole, from 6 px off the roof on.
        int darkest = 255;
        for (int y = 0; y < hole.rows; ++y)
            for (int x = 0; x < hole.cols; ++x)
                if (hole.at<uchar>(y, x) && !(x >= roof.x - 6 && y >= roof.y - 6))
                    darkest = std::min(darkest, int(fill.at<cv::Vec3b>(y, x)[1]));
        if (material > 0.f)
            EXPECT_GE(darkest, 184) << "a grey haze in the sky";
        else
            EXPECT_LT(darkest, 184) << "the fixture no longer shows the haze it guards against";
    }
}

TEST(LowFrequencyBlend, AFillTakesNoHueFromARegionItWasNotCopiedFrom)
{
    // A grey crowd on the left, a dark blue shirt on the right, close enough in
    // colour to count as one material; the patches filled the hole with crowd
    // throughout. Shaded by that material, the fill by the shirt turns blue
    // (blue 77 levels over red); shaded by the crowd's own rim, it stays grey
    // (13).
    cv::Mat picture(120, 120, CV_8UC3, cv::Scalar(60, 60, 60));
    picture.colRange(60, 120).setTo(cv::Scalar(130, 60, 30));
    cv::Mat regions(picture.size(), CV_32S, cv::Scalar(1));
    regions.colRange(60, 120).setTo(2);
    for (const float regionHue : {15.f, 0.f}) {
        Scene s = scene(picture, 60, false);
        regions.setTo(1, s.hole);  // every filled pixel was copied from the crowd
        LowFrequencyBlend::Params params;
        params.regionHue = regionHue;
        LowFrequencyBlend::apply(s.picture, s.hole, s.hole, s.share, s.hole, params, s.fill, false, regions);
        // By the shirt, 2 to 10 px inside the hole: blue minus red.
        int bluest = 0;
        for (int y = 40; y < 80; ++y)
            for (int x = 80; x < 88; ++x) {
                const cv::Vec3b v = s.fill.at<cv::Vec3b>(y, x);
                bluest = std::max(bluest, int(v[0]) - int(v[2]));
            }
        if (regionHue > 0.f)
            EXPECT_LE(bluest, 20) << "a blue haze from the shirt";
        else
            EXPECT_GT(bluest, 40) << "the fixture no longer shows the haze it guards against";
    }
}
