// The built-in fill model's contract: pixels outside the hole come back
// bit-identical, runs are repeatable (also across thread counts), every kind of
// hole is filled plausibly, and bad input is refused with a reason.
#include "engine/fill/BuiltinFillModel.h"
#include "support/TestSupport.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A periodic colour texture (period 12 x 12): every hole has exact copies of
// its true content elsewhere, so a good fill is measurably close to it.
cv::Mat periodicTexture(int w, int h)
{
    cv::Mat img(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(128 + 100 * std::sin(2 * CV_PI * x / 12)),
                                                cv::saturate_cast<uchar>(128 + 100 * std::sin(2 * CV_PI * y / 12)),
                                                cv::saturate_cast<uchar>(128 + 60 * std::sin(2 * CV_PI * (x + y) / 12)));
    return img;
}

// Smooth gradients under seeded noise: no two neighbours alike, so a pixel
// that moves or changes outside the hole is noticed.
cv::Mat noisyImage(int w, int h)
{
    cv::Mat img(h, w, CV_8UC3);
    cv::RNG rng(7);
    rng.fill(img, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(60));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at<cv::Vec3b>(y, x) += cv::Vec3b(uchar(x * 150 / w), uchar(y * 150 / h), uchar(90));
    return img;
}

// A light wall with a fine grain (seeded): each pixel `level` plus up to 11,
// shifted per channel by `tint`.
cv::Mat grainyWall(cv::Size size, int seed, int level, cv::Vec3i tint = {0, 0, 0})
{
    cv::Mat img(size, CV_8UC3);
    cv::RNG rng(seed);
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x) {
            const int v = level + rng.uniform(0, 12);
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(v + tint[0]),
                                                cv::saturate_cast<uchar>(v + tint[1]),
                                                cv::saturate_cast<uchar>(v + tint[2]));
        }
    return img;
}

void expectOutsideUnchanged(const cv::Mat& in, const cv::Mat& out, const cv::Mat& mask)
{
    ASSERT_EQ(out.size(), in.size());
    ASSERT_EQ(out.type(), in.type());
    cv::Mat diff;
    cv::absdiff(in, out, diff);
    cv::cvtColor(diff, diff, cv::COLOR_BGR2GRAY);
    diff.setTo(0, mask);
    EXPECT_EQ(cv::countNonZero(diff), 0) << "pixels outside the hole changed";
}

// Fills the hole and checks that every pixel outside it came back as it was;
// empty (and a failure) when the fill refused.
cv::Mat fillKeepingTheRest(const cv::Mat& img, const cv::Mat& mask)
{
    std::string error;
    const cv::Mat out = BuiltinFillModel::complete(img, mask, &error);
    if (out.empty()) {
        ADD_FAILURE() << "no fill: " << error;
        return out;
    }
    expectOutsideUnchanged(img, out, mask);
    return out;
}

// How many columns of row `row` lie in the hole, and in how many of them
// `holds(x)` is true.
struct RowCount {
    int inHole = 0, holding = 0;
};
RowCount countAlongRow(const cv::Mat& mask, int row, const std::function<bool(int)>& holds)
{
    RowCount c;
    for (int x = 0; x < mask.cols; ++x) {
        if (!mask.at<uchar>(row, x))
            continue;
        ++c.inHole;
        c.holding += holds(x);
    }
    return c;
}

struct HoleCase {
    const char* name;
    std::function<void(cv::Mat&)> draw;  // draws the hole into a 128 x 96 mask
    double minPsnr;                      // dB over the hole, on the periodic texture
};

class FillHoles : public testing::TestWithParam<HoleCase> {};

}  // namespace

TEST(BuiltinFillModel, ContinuesPeriodicTextureAcrossHole)
{
    const cv::Mat img = periodicTexture(128, 128);
    cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(mask, cv::Point(64, 64), 16, cv::Scalar(255), cv::FILLED);
    const cv::Mat out = fillKeepingTheRest(img, mask);
    ASSERT_FALSE(out.empty());
    EXPECT_GE(testsupport::holePsnr(img, out, mask), 30.0);
}

TEST(BuiltinFillModel, TextureAtOneEdgeDoesNotGrowAcrossASmoothArea)
{
    // A smooth sky over a band of high-contrast bricks; the hole is mostly sky
    // and touches the bricks only along its bottom edge. The sky part of the
    // fill must stay sky: bricks grown up from that edge are the classic
    // failure of filling a large hole inward from its rim.
    cv::Mat img(256, 256, CV_8UC3);
    cv::RNG rng(3);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            if (y < 160) {
                img.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(230 - y / 4), uchar(190 - y / 5), uchar(140 - y / 6));
            } else {
                const bool mortar = (y % 16) < 3 || ((x + ((y / 16) % 2) * 16) % 32) < 3;
                const int v = mortar ? 200 : 70 + rng.uniform(0, 40);
                img.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(v / 2), uchar(v / 2), uchar(v));
            }
        }
    cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
    mask(cv::Rect(64, 40, 128, 136)).setTo(255);
    const cv::Mat out = fillKeepingTheRest(img, mask);
    ASSERT_FALSE(out.empty());
    // Sky is bluer than red, bricks are redder than blue: count brick-like
    // pixels in the hole's upper part, 24 px (one and a half courses) clear of the band.
    int brickLike = 0;
    for (int y = 40; y < 136; ++y)
        for (int x = 64; x < 192; ++x) {
            const cv::Vec3b v = out.at<cv::Vec3b>(y, x);
            brickLike += v[2] > v[0];
        }
    EXPECT_LT(brickLike, 128 * 96 / 200) << "texture grew into the sky";
}

TEST(BuiltinFillModel, ASpotOnTheRimIsNotSmearedAcrossTheHole)
{
    // Grey grain with a red spot cut by the top of a large hole. The fill may
    // carry the spot's edge on a little; a red trail drawn down into the hole
    // (what a diffusion of the rim's colours does) is the failure.
    cv::Mat img(160, 160, CV_8UC3);
    cv::RNG rng(11);
    rng.fill(img, cv::RNG::UNIFORM, cv::Scalar::all(110), cv::Scalar::all(150));
    cv::circle(img, cv::Point(80, 44), 6, cv::Scalar(30, 30, 220), cv::FILLED);
    cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
    mask(cv::Rect(40, 46, 80, 80)).setTo(255);
    const cv::Mat out = fillKeepingTheRest(img, mask);
    ASSERT_FALSE(out.empty());
    int red = 0, deepRed = 0;
    for (int y = 46; y < 126; ++y)
        for (int x = 40; x < 120; ++x) {
            const cv::Vec3b v = out.at<cv::Vec3b>(y, x);
            const bool isRed = v[2] > v[0] + 60;
            red += isRed;
            deepRed += isRed && y >= 66;
        }
    // The visible part of the spot is about 40 pixels.
    EXPECT_LT(red, 160);
    EXPECT_LT(deepRed, 20) << "red carried more than 20 px into the hole";
}

TEST(BuiltinFillModel, AStraightLineCrossingTheHoleIsContinued)
{
    // A pale three-pixel line, slightly slanted, across textured grass. The
    // holes: a disc over the line (a ball on a pitch marking), and a bar that
    // the line leaves at a shallow angle, where a cross-section of the line
    // taken right at the hole's edge would still reach into it.
    struct Hole {
        const char* name;
        std::function<void(cv::Mat&)> draw;
    };
    const Hole holes[] = {
        {"disc", [](cv::Mat& m) { cv::circle(m, cv::Point(120, 80), 26, cv::Scalar(255), cv::FILLED); }},
        {"slanted bar", [](cv::Mat& m) {
             const cv::RotatedRect bar(cv::Point2f(120, 82), cv::Size2f(90, 22), 30);
             cv::Point2f corners[4];
             bar.points(corners);
             std::vector<cv::Point> poly(corners, corners + 4);
             cv::fillConvexPoly(m, poly, cv::Scalar(255));
         }},
    };
    cv::Mat img(160, 240, CV_8UC3);
    cv::RNG rng(11);
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x)
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(40 + rng.uniform(0, 25)), uchar(120 + rng.uniform(0, 30)),
                                                uchar(50 + rng.uniform(0, 20)));
    auto lineY = [](double x) { return 70.0 + x * 0.1; };
    cv::line(img, cv::Point(0, int(std::lround(lineY(0)))), cv::Point(239, int(std::lround(lineY(239)))),
             cv::Scalar(210, 225, 220), 3, cv::LINE_AA);
    for (const Hole& h : holes) {
        SCOPED_TRACE(h.name);
        cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
        h.draw(mask);
        const cv::Mat out = fillKeepingTheRest(img, mask);
        ASSERT_FALSE(out.empty());
        // Along the line inside the hole it is pale; eight pixels off it, grass.
        int onLine = 0, offLine = 0, n = 0;
        for (int x = 0; x < img.cols; ++x) {
            const int y = int(std::lround(lineY(x)));
            if (!mask.at<uchar>(y, x))
                continue;
            onLine += out.at<cv::Vec3b>(y, x)[0] > 150;
            offLine += out.at<cv::Vec3b>(y + 8, x)[0] > 150 || out.at<cv::Vec3b>(y - 8, x)[0] > 150;
            ++n;
        }
        ASSERT_GT(n, 30);
        EXPECT_GE(onLine, n * 9 / 10) << "the line stops at the hole";
        EXPECT_EQ(offLine, 0);
    }
}

TEST(BuiltinFillModel, ALedgeWhoseShadowChangesAlongItIsContinued)
{
    // A dark ledge across a light wall, with the sills' shadows under it
    // coming and going every six pixels: near either side of the hole the
    // ledge does not look the same from one step to the next, which a line
    // carried on alone may not do, but the two sides face each other.
    cv::Mat img = grainyWall({260, 140}, 5, 200, {0, 0, 4});
    const int ledgeTop = 66, ledgeRows = 4;
    img.rowRange(ledgeTop, ledgeTop + ledgeRows).setTo(cv::Scalar(45, 45, 50));
    for (int x = 0; x < img.cols; ++x)
        if ((x / 6) % 2 == 0)
            img(cv::Rect(x, ledgeTop + ledgeRows, 1, 2)).setTo(cv::Scalar(120, 120, 125));
    cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(mask, cv::Point(130, 70), 30, cv::Scalar(255), cv::FILLED);

    const cv::Mat out = fillKeepingTheRest(img, mask);
    ASSERT_FALSE(out.empty());
    const RowCount dark = countAlongRow(mask, ledgeTop + 1, [&](int x) {
        return out.at<cv::Vec3b>(ledgeTop + 1, x)[0] < 100 && out.at<cv::Vec3b>(ledgeTop + 2, x)[0] < 100;
    });
    const RowCount darkOff = countAlongRow(mask, ledgeTop + 1, [&](int x) {
        return out.at<cv::Vec3b>(ledgeTop - 12, x)[0] < 150 || out.at<cv::Vec3b>(ledgeTop + 16, x)[0] < 150;
    });
    ASSERT_GT(dark.inHole, 40);
    EXPECT_GE(dark.holding, dark.inHole * 9 / 10) << "the ledge stops at the hole";
    EXPECT_EQ(darkOff.holding, 0);
}

TEST(BuiltinFillModel, ALineAcrossAWideHoleIsContinued)
{
    // A dark rail across a light grainy wall, and a hole 260 pixels wide over
    // it (a large selection at the 768-pixel working size). Each of the rail's
    // edges is a line of its own; at least one must go all the way across.
    cv::Mat img(240, 560, CV_8UC3);
    cv::RNG rng(4);
    rng.fill(img, cv::RNG::UNIFORM, cv::Scalar::all(185), cv::Scalar::all(215));
    img.rowRange(118, 124).setTo(cv::Scalar(40, 45, 50));
    cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
    cv::ellipse(mask, cv::Point(280, 120), cv::Size(130, 70), 0, 0, 360, cv::Scalar(255), cv::FILLED);

    const cv::Mat out = fillKeepingTheRest(img, mask);
    ASSERT_FALSE(out.empty());
    const RowCount dark = countAlongRow(mask, 120, [&](int x) {
        for (int y = 118; y < 124; ++y)
            if (out.at<cv::Vec3b>(y, x)[0] < 100)
                return true;
        return false;
    });
    ASSERT_GT(dark.inHole, 250);
    EXPECT_GE(dark.holding, dark.inHole * 9 / 10) << "the rail stops at the hole";
}

TEST(BuiltinFillModel, ACurvedEdgeCrossingTheHoleIsContinued)
{
    // A red disc on a light grey wall (a cup on a table, seen from above), a
    // round hole over its rim: at the top, where the rim runs level, and where
    // it runs at 45 degrees. The rim must go on round the disc, red inside it
    // and grey outside, with no red tint carried out into the grey.
    const cv::Point centre(200, 200);
    const int radius = 120;
    cv::Mat img = grainyWall({400, 300}, 3, 200);
    cv::circle(img, centre, radius, cv::Scalar(40, 60, 160), cv::FILLED, cv::LINE_AA);
    const struct {
        const char* name;
        cv::Point at;
    } holes[] = {{"level rim", {200, 80}}, {"slanted rim", {285, 115}}};
    for (const auto& h : holes) {
        SCOPED_TRACE(h.name);
        cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
        cv::circle(mask, h.at, 30, cv::Scalar(255), cv::FILLED);
        const cv::Mat out = fillKeepingTheRest(img, mask);
        ASSERT_FALSE(out.empty());
        int wrong = 0, tinted = 0, n = 0;
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x) {
                if (!mask.at<uchar>(y, x))
                    continue;
                const double r = std::hypot(x - centre.x, y - centre.y);
                if (std::abs(r - radius) < 5)
                    continue;
                ++n;
                const cv::Vec3b p = out.at<cv::Vec3b>(y, x);
                const bool red = p[2] > p[0] + 60;
                wrong += red != (r < radius);
                tinted += r > radius && p[2] > p[0] + 8;
            }
        ASSERT_GT(n, 2000);
        EXPECT_LT(wrong, n / 100) << "the rim is not continued round the disc";
        EXPECT_LT(tinted, n / 100) << "red carried out into the grey";
    }
}

TEST(BuiltinFillModel, TwoEdgesThatMeetInTheHoleAreJoinedAtTheirCorner)
{
    // A dark gable against a light sky, its peak under the hole (a roof behind
    // a removed tree top): the two slopes must run on up to their meeting
    // point, dark under them and light above, not stop where the hole begins
    // or rise as a tower. The second case is a corner to the side.
    cv::Mat img = grainyWall({320, 240}, 8, 205, {10, 0, -5});
    cv::RNG rng(9);
    const cv::Point peak(160, 70);
    std::vector<cv::Point> gable{peak, {300, 200}, {300, 239}, {20, 239}, {20, 200}};
    cv::Mat roof(img.size(), CV_8UC1, cv::Scalar(0));
    cv::fillPoly(roof, std::vector<std::vector<cv::Point>>{gable}, cv::Scalar(255), cv::LINE_AA);
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x) {
            const double a = roof.at<uchar>(y, x) / 255.0;
            const cv::Vec3d brick(50 + rng.uniform(0, 14), 60 + rng.uniform(0, 14), 120 + rng.uniform(0, 14));
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::Vec3d(img.at<cv::Vec3b>(y, x)) * (1 - a) + brick * a);
        }
    // Distance of p from the gable's outline, negative inside it.
    auto signedDistance = [&](cv::Point p) {
        std::vector<cv::Point> contour(gable);
        return -cv::pointPolygonTest(contour, cv::Point2f(float(p.x), float(p.y)), true);
    };
    const struct {
        const char* name;
        cv::Rect hole;
    } holes[] = {{"peak", {115, 40, 90, 70}}, {"corner to the side", {140, 50, 90, 60}}};
    for (const auto& h : holes) {
        SCOPED_TRACE(h.name);
        cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
        mask(h.hole).setTo(255);
        const cv::Mat out = fillKeepingTheRest(img, mask);
        ASSERT_FALSE(out.empty());
        int wrong = 0, n = 0;
        for (int y = h.hole.y; y < h.hole.br().y; ++y)
            for (int x = h.hole.x; x < h.hole.br().x; ++x) {
                const double d = signedDistance({x, y});
                if (std::abs(d) < 5)
                    continue;
                ++n;
                const bool dark = out.at<cv::Vec3b>(y, x)[1] < 140;
                wrong += dark != (d < 0);
            }
        ASSERT_GT(n, 3000);
        EXPECT_LT(wrong, n / 100) << "the slopes are not joined at their peak";
    }
}

TEST(BuiltinFillModel, AThingThatDoesNotReachTheHoleIsNotPiecedIntoIt)
{
    // A model removed from in front of a light wall, beside an orange sleeve,
    // down to a dark table. Far off on the wall: a freckled face over a dark
    // collar. Where the sleeve, the wall and the table meet, a blend of them
    // matches skin over a dark collar better than any piece of the wall, and
    // a fill that may copy from anywhere puts a piece of the face there.
    const cv::Size size(200, 160);
    cv::Mat img = grainyWall(size, 5, 196, {0, 4, 8});
    cv::Mat table = cv::Mat::zeros(size, CV_8UC1), sleeve = cv::Mat::zeros(size, CV_8UC1);
    table(cv::Rect(60, 112, 140, 48)).setTo(255);
    const std::vector<cv::Point> sleeveOutline{{0, 50}, {60, 70}, {60, 160}, {0, 160}};
    cv::fillPoly(sleeve, std::vector<std::vector<cv::Point>>{sleeveOutline}, cv::Scalar(255));
    grainyWall(size, 6, 25, {0, 0, 3}).copyTo(img, table);
    grainyWall(size, 7, 40, {0, 70, 190}).copyTo(img, sleeve);
    cv::ellipse(img, cv::Point(150, 30), cv::Size(22, 18), 0, 0, 360, cv::Scalar(140, 160, 215), cv::FILLED);
    cv::rectangle(img, cv::Rect(128, 44, 44, 12), cv::Scalar(20, 20, 20), cv::FILLED);
    for (int y = 14; y < 46; y += 5)
        for (int x = 130; x < 172; x += 5)
            if (img.at<cv::Vec3b>(y, x) == cv::Vec3b(140, 160, 215))
                img(cv::Rect(x, y, 2, 2)).setTo(cv::Scalar(150, 60, 60));
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    const std::vector<cv::Point> model{{70, 0}, {110, 0}, {118, 130}, {56, 130}, {58, 70}};
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{model}, cv::Scalar(255));

    // Freckles are the only dark blue in the picture (a fill's seams may tint
    // the light wall a little blue; that is no piece of the face).
    auto freckles = [&](const FillOptions& options) {
        std::string error;
        const cv::Mat out = BuiltinFillModel::complete(img, mask, options, &error);
        EXPECT_FALSE(out.empty()) << error;
        int n = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const cv::Vec3b v = out.empty() ? cv::Vec3b() : out.at<cv::Vec3b>(y, x);
                n += mask.at<uchar>(y, x) && v[0] > v[2] + 30 && v[1] < 150;
            }
        return n;
    };
    FillOptions anywhere;
    anywhere.rimRegions = 0.f;
    const int copied = freckles(anywhere);
    const int kept = freckles(FillOptions());
    // About 75 freckled pixels come in when the fill may copy from anywhere.
    ASSERT_GE(copied, 40) << "the scene no longer tempts a fill to copy the face";
    EXPECT_LE(kept, 5) << "a piece of the face was copied into the hole";
}

TEST(BuiltinFillModel, NoCrumbsOfARoofAreLeftInTheSky)
{
    // A brick gable against a light sky, and a brick tower at the right edge;
    // the selection takes the gable's top and the sky above it. Pieces of
    // roof the search sets down in the sky are filled again with sky; the
    // final copy, which keeps each pixel to its patch's region, then named
    // brick pixels around where they were: dark crumbs in the sky.
    const cv::Size size(240, 180);
    cv::Mat img = grainyWall(size, 3, 205, {8, 4, 0});
    cv::Mat bricks = grainyWall(size, 4, 60, {0, 10, 50});
    for (int y = 0; y < size.height; y += 6) {
        bricks.row(y).setTo(cv::Scalar(150, 150, 160));
        for (int x = (y / 6) % 2 * 7; x < size.width; x += 14)
            bricks(cv::Rect(x, y, 1, std::min(6, size.height - y))).setTo(cv::Scalar(150, 150, 160));
    }
    cv::Mat roofs = cv::Mat::zeros(size, CV_8UC1);
    const std::vector<cv::Point> gable{{130, 70}, {220, 180}, {40, 180}};
    cv::fillPoly(roofs, std::vector<std::vector<cv::Point>>{gable}, cv::Scalar(255));
    roofs(cv::Rect(215, 40, 25, 140)).setTo(255);
    bricks.copyTo(img, roofs);
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    mask(cv::Rect(40, 20, 150, 75)).setTo(255);

    // Dark pixels filled where the sky was, clear of the roofs' edges.
    cv::Mat nearRoofs;
    cv::dilate(roofs, nearRoofs, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 9)));
    auto crumbs = [&](const FillOptions& options) {
        std::string error;
        const cv::Mat out = BuiltinFillModel::complete(img, mask, options, &error);
        EXPECT_FALSE(out.empty()) << error;
        int n = 0;
        for (int y = 0; y < size.height && !out.empty(); ++y)
            for (int x = 0; x < size.width; ++x) {
                const cv::Vec3b v = out.at<cv::Vec3b>(y, x);
                n += mask.at<uchar>(y, x) && !nearRoofs.at<uchar>(y, x) && v[0] + v[1] + v[2] < 3 * 170;
            }
        return n;
    };
    FillOptions judgedOnce;
    judgedOnce.looseFinal = false;
    // About 55 such pixels when the final copy is not judged again.
    ASSERT_GE(crumbs(judgedOnce), 25) << "the scene no longer leaves crumbs to find";
    EXPECT_LE(crumbs(FillOptions()), 3) << "crumbs of roof were left in the sky";
}

TEST(BuiltinFillModel, IsRepeatableAndIndependentOfThreadCount)
{
    const cv::Mat img = noisyImage(160, 120);
    cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
    cv::ellipse(mask, cv::Point(70, 60), cv::Size(30, 18), 20, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::line(mask, cv::Point(120, 10), cv::Point(150, 110), cv::Scalar(255), 5);
    const cv::Mat first = BuiltinFillModel::complete(img, mask);
    const cv::Mat second = BuiltinFillModel::complete(img, mask);
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const cv::Mat single = BuiltinFillModel::complete(img, mask);
    cv::setNumThreads(threads);
    ASSERT_FALSE(first.empty());
    expectOutsideUnchanged(img, first, mask);
    EXPECT_EQ(cv::norm(first, second, cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(first, single, cv::NORM_INF), 0.0);
    // The hole was actually filled, not left as it was.
    EXPECT_GT(cv::norm(first, img, cv::NORM_L1, mask), 0.0);
}

TEST_P(FillHoles, FillsPlausiblyAndKeepsTheRest)
{
    const HoleCase& c = GetParam();
    const cv::Mat img = periodicTexture(128, 96);
    cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
    c.draw(mask);
    const cv::Mat out = fillKeepingTheRest(img, mask);
    ASSERT_FALSE(out.empty());
    EXPECT_GE(testsupport::holePsnr(img, out, mask != 0), c.minPsnr);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FillHoles,
    testing::Values(
        HoleCase{"TouchingTheBorder", [](cv::Mat& m) { m(cv::Rect(0, 0, 20, 30)).setTo(255); m(cv::Rect(110, 70, 18, 26)).setTo(255); }, 22},
        HoleCase{"SeveralHoles", [](cv::Mat& m) {
                     cv::circle(m, cv::Point(25, 25), 8, cv::Scalar(255), cv::FILLED);
                     cv::circle(m, cv::Point(100, 30), 6, cv::Scalar(255), cv::FILLED);
                     m(cv::Rect(50, 60, 14, 10)).setTo(255);
                 }, 30},
        HoleCase{"ThinStroke", [](cv::Mat& m) { cv::line(m, cv::Point(5, 90), cv::Point(120, 8), cv::Scalar(255), 2); }, 30},
        HoleCase{"AFifthOfTheImage", [](cv::Mat& m) { cv::circle(m, cv::Point(64, 48), 28, cv::Scalar(255), cv::FILLED); }, 25},
        HoleCase{"OnePixel", [](cv::Mat& m) { m.at<uchar>(50, 70) = 255; }, 30},
        // Any non-zero value marks a pixel to fill, not only 255.
        HoleCase{"NonBinaryMask", [](cv::Mat& m) { m(cv::Rect(40, 30, 12, 12)).setTo(1); m(cv::Rect(80, 50, 10, 10)).setTo(128); }, 30}),
    [](const testing::TestParamInfo<HoleCase>& info) { return std::string(info.param.name); });

TEST(BuiltinFillModel, EmptyMaskReturnsInputUnchanged)
{
    const cv::Mat img = noisyImage(40, 30);
    const cv::Mat out = BuiltinFillModel::complete(img, cv::Mat::zeros(img.size(), CV_8UC1));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(cv::norm(out, img, cv::NORM_INF), 0.0);
}

TEST(BuiltinFillModel, FullMaskIsAClearError)
{
    const cv::Mat img = noisyImage(40, 30);
    std::string error;
    const cv::Mat out = BuiltinFillModel::complete(img, cv::Mat(img.size(), CV_8UC1, cv::Scalar(255)), &error);
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.find("whole image"), std::string::npos) << error;
}

TEST(BuiltinFillModel, AlmostFullMaskStillFills)
{
    // Too little is known for a single whole patch: the smooth stand-in fills.
    const cv::Mat img = noisyImage(40, 30);
    cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(255));
    mask(cv::Rect(0, 0, 4, 4)).setTo(0);
    const cv::Mat out = fillKeepingTheRest(img, mask);
    ASSERT_FALSE(out.empty());
}

TEST(BuiltinFillModel, RefusesWrongInputs)
{
    const cv::Mat img = noisyImage(32, 24);
    const cv::Mat mask = cv::Mat::zeros(img.size(), CV_8UC1);
    cv::Mat gray, bgra, floats;
    cv::cvtColor(img, gray, cv::COLOR_BGR2GRAY);
    cv::cvtColor(img, bgra, cv::COLOR_BGR2BGRA);
    img.convertTo(floats, CV_32FC3);
    const struct {
        const char* name;
        cv::Mat image, mask;
    } cases[] = {
        {"empty image", cv::Mat(), mask},
        {"grey image", gray, mask},
        {"four channels", bgra, mask},
        {"float image", floats, mask},
        {"mask of another size", img, cv::Mat::zeros(10, 10, CV_8UC1)},
        {"three-channel mask", img, cv::Mat::zeros(img.size(), CV_8UC3)},
        {"empty mask", img, cv::Mat()},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(BuiltinFillModel::complete(c.image, c.mask, &error).empty()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}
