// Which pieces of a finished fill count as cut loose from something else: a
// piece of a thing set down in the wall does; a piece that continues its own
// region across the hole's edge, a small region copied whole and a piece that
// looks like the wall around it do not; most of a large region does, and a
// small one stamped over more than its own area. Asked for whole small regions
// only, it reports those set down among things that lie around none of them in
// the picture. A part pieced together from scraps of many things is reported
// as a jumble.
#include "engine/fill/LooseFragments.h"

#include "engine/fill/FillLevel.h"
#include "engine/fill/FillOptions.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A light wall (region 0) with a hole in its middle, and beside the hole: two
// red blocks far from it (1 and 2), a red strip that reaches its edge (3), a
// brick of 3 x 3 pixels (4), a patch of the wall a shade lighter (5), a black
// table along the bottom that reaches the hole (6) and a grey block (7) with a
// dark window of 3 x 3 pixels in it (8).
// Every hole pixel copies the wall until a case says otherwise.
struct Scene {
    cv::Mat lab, labels, hole, sources;

    Scene()
        : lab(48, 48, CV_8UC3, cv::Scalar(200, 128, 128)),
          labels(48, 48, CV_32S, cv::Scalar(0)),
          hole(48, 48, CV_8UC1, cv::Scalar(0)),
          sources(48, 48, CV_32SC2, cv::Scalar(-1, -1))
    {
        hole(cv::Rect(14, 14, 28, 28)).setTo(255);
        rect[0] = cv::Rect(0, 0, 48, 48);  // the wall, where nothing else is
        region(1, cv::Rect(2, 2, 8, 8), cv::Scalar(120, 180, 160));
        region(2, cv::Rect(2, 30, 10, 10), cv::Scalar(125, 175, 160));
        region(3, cv::Rect(8, 20, 6, 8), cv::Scalar(120, 180, 160));
        region(4, cv::Rect(30, 2, 3, 3), cv::Scalar(90, 140, 150));
        region(5, cv::Rect(20, 2, 6, 6), cv::Scalar(208, 128, 128));
        region(6, cv::Rect(0, 42, 48, 6), cv::Scalar(20, 128, 128));
        region(7, cv::Rect(36, 2, 10, 10), cv::Scalar(110, 128, 128));
        region(8, cv::Rect(42, 8, 3, 3), cv::Scalar(40, 128, 128));
        sources.setTo(cv::Scalar(44, 20), hole);
    }
    void region(int id, cv::Rect r, cv::Scalar colour)
    {
        lab(r).setTo(colour);
        labels(r).setTo(id);
        rect[id] = r;
    }
    // The fill copies `from`'s region into `where`, pixel for pixel, over and
    // over where `where` is the larger.
    void copy(cv::Rect where, int from)
    {
        const cv::Rect r = rect[from];
        for (int y = 0; y < where.height; ++y)
            for (int x = 0; x < where.width; ++x)
                sources.at<cv::Vec2i>(where.y + y, where.x + x) = cv::Vec2i(r.x + x % r.width, r.y + y % r.height);
    }
    cv::Rect rect[9];
};

struct Case {
    const char* what;
    std::vector<std::pair<cv::Rect, int>> copies;  // later copies overwrite earlier ones
    cv::Point probe;
    int expected;  // the region reported at the probe, -1 = not loose
};

}  // namespace

TEST(LooseFragments, ReportsOnlyPiecesCutOutOfSomethingElse)
{
    const Case cases[] = {
        {"a piece of a red block set down in the wall", {{cv::Rect(24, 24, 4, 4), 1}}, {25, 25}, 1},
        {"a piece of the strip that reaches the hole, beside it", {{cv::Rect(14, 20, 4, 4), 3}}, {15, 21}, -1},
        {"the whole brick", {{cv::Rect(24, 24, 3, 3), 4}}, {25, 25}, -1},
        {"the whole window", {{cv::Rect(24, 24, 3, 3), 8}}, {25, 25}, -1},
        {"the brick stamped over an area larger than itself", {{cv::Rect(24, 24, 6, 3), 4}}, {25, 25}, 4},
        {"most of a small block, a thing smaller than a tenth of the hole", {{cv::Rect(22, 22, 8, 7), 1}}, {25, 25},
         -1},
        {"most of a block larger than a tenth of the hole", {{cv::Rect(22, 22, 9, 9), 2}}, {25, 25}, 2},
        {"a piece of the lighter wall", {{cv::Rect(24, 24, 4, 4), 5}}, {25, 25}, -1},
        {"a crumb inside another crumb, judged by the wall around both",
         {{cv::Rect(22, 22, 6, 6), 2}, {cv::Rect(24, 24, 2, 2), 1}}, {24, 24}, 1},
        {"the outer crumb of those", {{cv::Rect(22, 22, 6, 6), 2}, {cv::Rect(24, 24, 2, 2), 1}}, {22, 22}, 2},
        {"the wall around a loose piece", {{cv::Rect(24, 24, 4, 4), 1}}, {20, 20}, -1},
        {"a crumb of the lighter wall along a loose piece's edge, its outline",
         {{cv::Rect(24, 24, 4, 4), 1}, {cv::Rect(28, 24, 1, 4), 5}}, {28, 25}, 5},
        {"a crumb of the lighter wall apart from it", {{cv::Rect(24, 24, 4, 4), 1}, {cv::Rect(30, 24, 1, 4), 5}},
         {30, 25}, -1},
        {"a grey crumb where the table meets the wall, unlike both but like their mean",
         {{cv::Rect(14, 36, 28, 6), 6}, {cv::Rect(24, 32, 4, 8), 7}}, {25, 33}, 7},
        {"the table continued from its edge", {{cv::Rect(14, 36, 28, 6), 6}, {cv::Rect(24, 32, 4, 8), 7}},
         {16, 40}, -1},
    };
    for (const Case& c : cases) {
        Scene s;
        for (const auto& [where, from] : c.copies)
            s.copy(where, from);
        int loosePixels = -1;
        const cv::Mat loose = LooseFragments::find(s.sources, s.hole, s.labels, s.lab, 0.5, 0.1, 20.0, &loosePixels);
        ASSERT_EQ(loose.type(), CV_32S) << c.what;
        // The loose pieces' own pixels, without the crumbs along their edges.
        int own = 0;
        for (int y = 0; y < loose.rows; ++y)
            for (int x = 0; x < loose.cols; ++x)
                own += loose.at<int>(y, x) >= 0 && loose.at<int>(y, x) != 5;
        EXPECT_EQ(loosePixels, own) << c.what;
        EXPECT_EQ(loose.at<int>(c.probe), c.expected) << c.what;
        EXPECT_EQ(cv::countNonZero(loose(cv::Rect(0, 0, 48, 14)) >= 0), 0) << c.what << ": outside the hole";
    }
}

TEST(LooseFragments, ReportsWholeSmallThingsSetDownOutOfPlace)
{
    // The window lies in the grey block, the brick in the wall; each is copied
    // whole into the hole, where the wall lies around it. A piece of a red
    // block is no whole thing: the other rounds judge it.
    const Case cases[] = {
        {"the whole window, among the wall", {{cv::Rect(24, 24, 3, 3), 8}}, {25, 25}, 8},
        {"the whole brick, among the wall", {{cv::Rect(24, 24, 3, 3), 4}}, {25, 25}, -1},
        {"the whole window, among the grey block",
         {{cv::Rect(20, 20, 10, 10), 7}, {cv::Rect(24, 24, 3, 3), 8}}, {25, 25}, -1},
        {"a piece of a red block", {{cv::Rect(24, 24, 4, 4), 1}}, {25, 25}, -1},
    };
    for (const Case& c : cases) {
        Scene s;
        for (const auto& [where, from] : c.copies)
            s.copy(where, from);
        const cv::Mat loose = LooseFragments::find(s.sources, s.hole, s.labels, s.lab, 0.5, 0.1, 20.0, nullptr, true);
        EXPECT_EQ(loose.at<int>(c.probe), c.expected) << c.what;
        EXPECT_EQ(cv::countNonZero(loose >= 0), c.expected < 0 ? 0 : 9) << c.what;
    }
}

TEST(LooseFragments, NothingCopiedNothingLoose)
{
    Scene s;
    s.sources.setTo(cv::Scalar(-1, -1));
    const cv::Mat loose = LooseFragments::find(s.sources, s.hole, s.labels, s.lab, 0.5, 0.1, 20.0);
    EXPECT_EQ(cv::countNonZero(loose >= 0), 0);
}

// A crumb of a red block in the wall is filled again from the wall around it;
// pieces that make up much of the hole are left as they are, unless most of
// them only follow a small piece.
TEST(LooseFragments, RefillsPiecesFromWhatLiesAroundThem)
{
    Scene s;
    cv::Mat grain(s.lab.size(), CV_8UC3);
    cv::RNG(7).fill(grain, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(6));
    s.lab += grain;
    FillLevel finest;
    finest.lab = s.lab;
    finest.hole = s.hole;
    finest.prepare(FillOptions().confidenceBase, cv::Mat());

    struct Refill {
        const char* what;
        cv::Rect piece;
        int counted;   // held against the cap, -1 = all
        int expected;  // pixels refilled
        int margin;    // how far around the pieces sources are looked for first
    };
    const Refill cases[] = {
        {"a crumb", cv::Rect(24, 24, 4, 4), -1, 16, 24},
        {"pieces making up a quarter of the hole", cv::Rect(16, 16, 14, 14), -1, 0, 24},
        {"as much, most of it crumbs along a small piece's edge", cv::Rect(16, 16, 14, 14), 16, 196, 24},
        {"a crumb with no known pixel within that margin", cv::Rect(26, 26, 4, 4), -1, 16, 4},
    };
    for (const Refill& c : cases) {
        FillOptions options;
        options.minMargin = c.margin;
        Scene scene;
        scene.copy(c.piece, 1);
        cv::Mat pieces(s.hole.size(), CV_32S, cv::Scalar(-1));
        pieces(c.piece).setTo(1);
        cv::Mat sources = scene.sources.clone();
        EXPECT_EQ(LooseFragments::refill(finest, s.labels, pieces, sources, options, 1, c.counted), c.expected) << c.what;
        for (int y = 0; y < s.hole.rows; ++y)
            for (int x = 0; x < s.hole.cols; ++x) {
                const cv::Vec2i was = scene.sources.at<cv::Vec2i>(y, x), now = sources.at<cv::Vec2i>(y, x);
                if (c.expected == 0 || !c.piece.contains(cv::Point(x, y))) {
                    ASSERT_EQ(now, was) << c.what << " at " << x << "," << y;
                } else {
                    ASSERT_GE(now[0], 0) << c.what;
                    EXPECT_EQ(s.hole.at<uchar>(now[1], now[0]), 0) << c.what << ": copies a known pixel";
                    const int from = s.labels.at<int>(now[1], now[0]);
                    EXPECT_TRUE(from == 0 || from == 5) << c.what << ": from the wall at " << x << "," << y;
                }
            }
    }
}

// Scraps of many things pieced together in one part of the fill are reported
// there, and only there; two or three things in turn (a texture, a boundary)
// are not.
TEST(LooseFragments, ReportsJumblesOfFourThingsOrMore)
{
    struct Jumble {
        const char* what;
        std::vector<int> regions;  // copied in turn, in 3 x 3 scraps
        bool expected;
    };
    const Jumble cases[] = {
        {"scraps of four things", {1, 2, 6, 7}, true},
        {"scraps of five things", {1, 2, 6, 7, 4}, true},
        {"scraps of three things, the wall among them", {0, 1, 6}, false},
        {"the wall and the table in turn", {0, 6}, false},
    };
    const cv::Rect block(15, 15, 15, 15);
    for (const Jumble& c : cases) {
        Scene s;
        for (int y = block.y; y < block.br().y; y += 3)
            for (int x = block.x; x < block.br().x; x += 3) {
                const size_t turn = size_t((x - block.x) / 3 + (y - block.y) / 3) % c.regions.size();
                s.copy(cv::Rect(x, y, 3, 3), c.regions[turn]);
            }
        const cv::Mat jumbled = LooseFragments::jumbled(s.sources, s.hole, s.labels, 0.5);
        ASSERT_EQ(jumbled.type(), CV_32S) << c.what;
        const cv::Point middle(22, 22);
        const cv::Vec2i source = s.sources.at<cv::Vec2i>(middle);
        EXPECT_EQ(jumbled.at<int>(middle), c.expected ? s.labels.at<int>(source[1], source[0]) : -1) << c.what;
        // The far corner of the hole copies the wall only.
        EXPECT_EQ(cv::countNonZero(jumbled(cv::Rect(36, 36, 6, 6)) >= 0), 0) << c.what;
        EXPECT_EQ(cv::countNonZero((jumbled >= 0) & (s.hole == 0)), 0) << c.what << ": outside the hole";
        if (!c.expected) {
            EXPECT_EQ(cv::countNonZero(jumbled >= 0), 0) << c.what;
        }
    }
}
