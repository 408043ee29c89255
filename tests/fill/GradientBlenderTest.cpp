// Rebuilding a fill from its sources' gradients: a colour step between two
// copied pieces, or between a piece and the known image, is spread out, while a
// step between genuinely different things stays sharp, the copied texture
// itself is kept, and an edge that lay beside one piece's source is not set
// into the fill.
#include "engine/fill/GradientBlender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// 120 x 96: a texture with period 12 in both directions; rows from 48 down
// carry it `delta` levels brighter (in the red channel only, when redder).
cv::Mat twoBands(int delta, bool redder = false)
{
    cv::Mat img(96, 120, CV_8UC3);
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x) {
            const double t = 100 + 12 * std::sin(2 * CV_PI * x / 12) + 8 * std::cos(2 * CV_PI * y / 12);
            const int v = int(std::lround(t)), lower = y >= 48 ? delta : 0;
            img.at<cv::Vec3b>(y, x) = redder ? cv::Vec3b(uchar(v), uchar(v), uchar(v + lower))
                                             : cv::Vec3b(uchar(v + lower), uchar(v + lower), uchar(v + lower));
        }
    return img;
}

// The hole (x 48..83, y 12..35) lies in the upper band. Its left half is copied
// from the brighter band 48 rows down, its right half from the upper band 48
// columns to the left: the same texture in phase, two different levels.
struct Pieces {
    cv::Mat from, image, hole, sources;
};

Pieces copiedPieces(int delta, bool redder = false)
{
    Pieces p;
    p.from = twoBands(delta, redder);
    p.hole = cv::Mat(p.from.size(), CV_8UC1, cv::Scalar(0));
    p.hole(cv::Rect(48, 12, 36, 24)).setTo(255);
    p.sources = cv::Mat(p.from.size(), CV_32SC2, cv::Scalar(-1, -1));
    p.image = p.from.clone();
    for (int y = 12; y < 36; ++y)
        for (int x = 48; x < 84; ++x) {
            const cv::Point s = x < 66 ? cv::Point(x, y + 48) : cv::Point(x - 48, y);
            p.sources.at<cv::Vec2i>(y, x) = cv::Vec2i(s.x, s.y);
            p.image.at<cv::Vec3b>(y, x) = p.from.at<cv::Vec3b>(s);
        }
    return p;
}

// Mean over the hole's rows of the step between columns x - 1 and x, less the
// texture's own step there, in one channel.
double meanExtraStep(const cv::Mat& image, const cv::Mat& truth, int x, int channel = 0)
{
    double sum = 0;
    for (int y = 12; y < 36; ++y)
        sum += std::abs((image.at<cv::Vec3b>(y, x)[channel] - image.at<cv::Vec3b>(y, x - 1)[channel])
                        - (truth.at<cv::Vec3b>(y, x)[channel] - truth.at<cv::Vec3b>(y, x - 1)[channel]));
    return sum / 24;
}

}  // namespace

TEST(GradientBlender, SpreadsSmallStepsAndKeepsTheTexture)
{
    Pieces p = copiedPieces(20);
    const cv::Mat truth = twoBands(0);  // the upper band's texture at its own level
    ASSERT_GT(meanExtraStep(p.image, truth, 66), 15.0);  // the seam between the pieces
    ASSERT_GT(meanExtraStep(p.image, truth, 48), 15.0);  // the hole's left edge
    const cv::Mat known = p.image.clone();

    GradientBlender::blend(p.image, p.hole, p.sources, p.from, 0.05f, 200);

    // Spread over a few pixels, a step of 20 leaves at most 5 per pixel.
    EXPECT_LT(meanExtraStep(p.image, truth, 66), 5.0);
    EXPECT_LT(meanExtraStep(p.image, truth, 48), 5.0);
    // Away from the steps the copied texture's own differences are untouched.
    for (int y = 14; y < 34; ++y)
        for (int x = 74; x < 82; ++x)
            ASSERT_NEAR(p.image.at<cv::Vec3b>(y, x)[0] - p.image.at<cv::Vec3b>(y, x - 1)[0],
                        truth.at<cv::Vec3b>(y, x)[0] - truth.at<cv::Vec3b>(y, x - 1)[0], 2)
                << "at " << x << "," << y;
    cv::Mat diff;
    cv::absdiff(known, p.image, diff);
    diff.setTo(cv::Scalar::all(0), p.hole);
    EXPECT_EQ(cv::countNonZero(diff.reshape(1)), 0) << "a known pixel changed";
}

TEST(GradientBlender, KeepsABigStepBetweenDifferentThings)
{
    Pieces p = copiedPieces(90);
    GradientBlender::blend(p.image, p.hole, p.sources, p.from, 0.05f, 200);
    EXPECT_GT(meanExtraStep(p.image, twoBands(0), 66), 80.0);
}

// A step between the pieces, and at the hole's left edge: kept where nothing
// says what the bands are or where they are two regions; spread where both
// are one region and the step is a difference in lighting (50: a backdrop lit
// brighter below), but not where it is an edge the regions did not part (90),
// nor where the hue changes (60 in red alone: grey running into red).
TEST(GradientBlender, SpreadsABigStepOnlyWithinOneRegion)
{
    enum class Labels { None, TwoRegions, OneRegion };
    struct Case {
        Labels labels;
        int delta;
        bool redder, spread;
    };
    for (const Case c : {Case{Labels::None, 50, false, false}, Case{Labels::TwoRegions, 50, false, false},
                         Case{Labels::OneRegion, 50, false, true}, Case{Labels::OneRegion, 90, false, false},
                         Case{Labels::OneRegion, 60, true, false}}) {
        SCOPED_TRACE(testing::Message() << "labels " << int(c.labels) << ", step " << c.delta
                                        << (c.redder ? " in red" : ""));
        Pieces p = copiedPieces(c.delta, c.redder);
        cv::Mat labels;
        if (c.labels != Labels::None) {
            labels = cv::Mat(p.from.size(), CV_32S, cv::Scalar(0));
            if (c.labels == Labels::TwoRegions)
                labels.rowRange(48, labels.rows).setTo(1);
        }
        GradientBlender::blend(p.image, p.hole, p.sources, p.from, 0.05f, 200, labels);
        const cv::Mat truth = twoBands(0);
        for (const int x : {48, 66}) {
            if (c.spread)
                EXPECT_LT(meanExtraStep(p.image, truth, x, 2), 12.0) << "at column " << x;
            else
                EXPECT_GT(meanExtraStep(p.image, truth, x, 2), c.delta - 5.0) << "at column " << x;
        }
    }
}

// Plain sky with a dark roof below at the left. The hole's left half is sky
// copied from just beside the roof's edge (the source of its last column has
// the roof as its right neighbour), its right half sky from elsewhere: the two
// pieces meet without a step, and no edge belongs between them. So too when
// the right half's source lay beside a faint line of its own (a step of 20
// there), and when the sky just beside the roof is a little lighter (the halo
// of a sharpened edge), so that the fill shows a small step where the pieces
// meet: the roof's edge is still no part of the fill. Nor where the hole ends
// right after the left half, so that the sky beside the roof meets known sky.
TEST(GradientBlender, LeavesOutAnEdgeThatLayBesideASource)
{
    struct Case {
        int line, halo, width;
    };
    for (const Case c : {Case{200, 200, 36}, Case{180, 200, 36}, Case{200, 215, 36}, Case{200, 215, 18}}) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ", halo " << c.halo << ", width " << c.width);
        cv::Mat from(96, 120, CV_8UC3, cv::Scalar::all(200));
        from(cv::Rect(30, 60, 40, 36)).setTo(cv::Scalar::all(60));
        from(cv::Rect(29, 60, 1, 36)).setTo(cv::Scalar::all(c.halo));
        from(cv::Rect(17, 12, 1, 24)).setTo(cv::Scalar::all(c.line));
        cv::Mat hole(from.size(), CV_8UC1, cv::Scalar(0));
        hole(cv::Rect(48, 12, c.width, 24)).setTo(255);
        cv::Mat sources(from.size(), CV_32SC2, cv::Scalar(-1, -1));
        cv::Mat image = from.clone();
        for (int y = 12; y < 36; ++y)
            for (int x = 48; x < 48 + c.width; ++x) {
                const cv::Point s = x < 66 ? cv::Point(x - 36, y + 48) : cv::Point(x - 48, y);
                sources.at<cv::Vec2i>(y, x) = cv::Vec2i(s.x, s.y);
                image.at<cv::Vec3b>(y, x) = from.at<cv::Vec3b>(s);
            }

        GradientBlender::blend(image, hole, sources, from, 0.05f, 200);

        int darkest = 255, brightest = 0;
        for (int y = 12; y < 36; ++y)
            for (int x = 48; x < 48 + c.width; ++x) {
                darkest = std::min(darkest, int(image.at<cv::Vec3b>(y, x)[0]));
                brightest = std::max(brightest, int(image.at<cv::Vec3b>(y, x)[0]));
            }
        // The line's and the halo's own small steps may spread into the fill.
        EXPECT_GE(darkest, c.line == 200 && c.halo == 200 ? 197 : 185) << "a dark speck";
        EXPECT_LE(brightest, 220) << "a bright speck";
    }
}
