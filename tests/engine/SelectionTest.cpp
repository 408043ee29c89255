// The three selection models: touch rules, masks and the crop and merge
// rectangles. Mask checks sample pixel centres in points at the mask's scale;
// "white" and "black" mean exactly opaque white and opaque black (no
// tolerance), except in a band of one pixel around drawn edges, which are
// anti-aliased and so are never sampled.

#include "engine/selection/BrushSelection.h"
#include "engine/selection/LassoSelection.h"
#include "engine/selection/RectangleSelection.h"
#include "engine/selection/SelectionGeometry.h"

#include <QImage>
#include <QLineF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Drives the brush, lasso and rectangle models through their touch calls, then compares sampled
// mask pixels and crop and merge rectangles with values worked out by hand. The geometry cases
// come first, because their clamping rule also explains the rectangles expected from the tools
// later. Rectangles are fractions of the overlay size, while touches and mask samples are in
// points. The tools differ in when a gesture counts: the brush's merge rectangle leaves out a
// stroke in progress, an open lasso loop counts at once, and the rectangle tool shows a new box
// only after updateRectangle().
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;

// Reads the pixel that contains pt: the scaled coordinates are truncated, so at scale 3 the point
// (60, 118.5) reads pixel (180, 355). The point must lie inside the mask, since QImage::pixel has
// no meaningful result outside it.
QRgb at(const QImage& mask, QPointF pt)
{
    const double s = mask.devicePixelRatio();
    return mask.pixel(int(pt.x() * s), int(pt.y() * s));
}

// Pixel centres in points, for checks over the whole mask.
void forEachPixel(const QImage& mask, const std::function<void(QPointF, QRgb)>& fn)
{
    // The half-pixel shift gives the centre: at scale 2 the first pixel is reported at 0.25
    // points, not 0.
    const double s = mask.devicePixelRatio();
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            fn(QPointF((x + 0.5) / s, (y + 0.5) / s), mask.pixel(x, y));
}

// Projects p onto the line through a and b and clamps the position to the segment, so beyond an
// end the distance is measured to that end point. This matches a stroke with round caps. When a
// equals b, t stays 0 and the division by zero is avoided.
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
    return QLineF(p, a + t * d).length();
}

// Expected values are quotients such as 220.0 / 300, so they are compared with a small tolerance
// and not bit for bit.
void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// Plays one whole gesture. The last point is sent twice, as a move and as the end, and a list of
// one point becomes a tap with no move. The list must not be empty.
void stroke(BrushSelection& brush, const std::vector<QPointF>& points)
{
    brush.touchBegan(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        brush.touchMoved(points[i]);
    brush.touchEnded(points.back());
}

// Same gesture for the lasso, whose touchEnded() takes no location, so the last move supplies the
// final corner.
void lasso(LassoSelection& sel, const std::vector<QPointF>& points)
{
    sel.touchBegan(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        sel.touchMoved(points[i]);
    sel.touchEnded();
}

}  // namespace

// ---- shared geometry -------------------------------------------------------

TEST(SelectionGeometry, OutsetClampsInOrderAndNormalizes)
{
    // The origin is clamped to 0 first and the size is cut to the remaining room afterwards. In
    // the top edge case y = 5 - 10 = -5 becomes 0 while the height stays 30 + 20 = 50. In the
    // right and bottom case x = 260 and the width 10 + 40 = 50 is cut to 300 - 260 = 40.
    const QSizeF bounds(300, 400);
    struct Case {
        const char* name;
        QRectF base;
        double pad;
        QRectF expected;
    } cases[] = {
        {"inside", {100, 100, 50, 20}, 10, {90.0 / 300, 90.0 / 400, 70.0 / 300, 40.0 / 400}},
        // Moved right, not trimmed: reaches to 20 + 80 = 100 where the grown box ended at 80.
        {"left edge keeps width", {20, 200, 40, 0}, 20, {0, 180.0 / 400, 80.0 / 300, 40.0 / 400}},
        {"top edge keeps height", {100, 5, 0, 30}, 10, {90.0 / 300, 0, 20.0 / 300, 50.0 / 400}},
        {"right and bottom trimmed", {280, 390, 10, 5}, 20, {260.0 / 300, 370.0 / 400, 40.0 / 300, 30.0 / 400}},
        {"larger than overlay", {-50, -60, 500, 600}, 10, {0, 0, 1, 1}},
        {"zero box, zero pad", {0, 0, 0, 0}, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(selection::outsetNormalized(c.base, c.pad, bounds), c.expected);
    }
    // An overlay without width would mean dividing by zero, so the whole result is zero, the
    // vertical part included.
    expectRect(selection::outsetNormalized({10, 10, 5, 5}, 10, QSizeF(0, 400)), {0, 0, 0, 0});
}

// Pixel sizes are rounded up, not to the nearest: 50.2 x 2 = 100.4 gives 101 rows, where rounding
// to nearest would give 100.
TEST(SelectionGeometry, MaskIsOpaqueBlackAtBoundsTimesScale)
{
    struct Case {
        QSizeF bounds;
        double scale;
        QSize pixels;
    } cases[] = {
        {{300, 400}, 3, {900, 1200}},
        {{100.5, 50.2}, 2, {201, 101}},  // a partial edge pixel still belongs to the overlay
        {{333.3, 10}, 1.25, {417, 13}},
    };
    for (const Case& c : cases) {
        const auto mask = selection::blankMask(c.bounds, c.scale);
        // The result may be empty, so each test asserts it before dereferencing.
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->size(), c.pixels);
        EXPECT_EQ(mask->format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_DOUBLE_EQ(mask->devicePixelRatio(), c.scale);
        EXPECT_EQ(mask->pixel(0, 0), kBlack);
        EXPECT_EQ(mask->pixel(c.pixels.width() - 1, c.pixels.height() - 1), kBlack);
    }
    // Sizes that are zero, negative or far too large for an image's integer dimensions give no
    // mask instead of an empty or wrapped one.
    for (const QSizeF bounds : {QSizeF(0, 400), QSizeF(300, 0), QSizeF(-1, 5), QSizeF(1e12, 1e12)})
        EXPECT_FALSE(selection::blankMask(bounds, 2)) << bounds.width() << "x" << bounds.height();
    EXPECT_FALSE(selection::blankMask({300, 400}, 0));
}

TEST(SelectionGeometry, ZeroSizeOverlayGivesNoMaskFromAnyTool)
{
    BrushSelection brush;
    stroke(brush, {{10, 10}, {20, 20}});
    LassoSelection lassoSel;
    lasso(lassoSel, {{10, 10}, {20, 10}, {20, 20}});
    RectangleSelection rect;
    rect.touchBegan(QPointF(10, 10));
    rect.touchMoved(QPointF(20, 20));
    // Without this pass the model would hold no rectangle and would refuse a mask for that reason,
    // at any overlay size. The brush and lasso get real gestures too, so that the overlay size is
    // what the checks below depend on.
    rect.updateRectangle();
    EXPECT_FALSE(brush.selectionMask({0, 0}, 2));
    EXPECT_FALSE(lassoSel.selectionMask({0, 0}, 2));
    EXPECT_FALSE(rect.selectionMask({0, 0}, 2));
}

// ---- brush -----------------------------------------------------------------

TEST(BrushSelection, WorkedExample)
{
    const QSizeF bounds(300, 400);
    BrushSelection brush;
    brush.setLineWidth(40);
    stroke(brush, {{10, 100}, {60, 100}, {110, 100}});

    // The strokes span x 10 to 110 at y 100. Crop pad 60 gives x = -50, moved to 0 with the width
    // 100 + 120 = 220 kept, and y from 40 to 160. Merge pad 40 gives a width of 180 and y from 60
    // to 140.
    expectRect(brush.cropRect(bounds), {0, 0.1, 220.0 / 300, 0.3});
    expectRect(brush.mergeRect(bounds), {0, 0.15, 0.6, 0.2});

    const auto mask = brush.selectionMask(bounds, 3);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), QSize(900, 1200));
    EXPECT_EQ(at(*mask, {60, 100}), kWhite);
    // Half of width 40 puts the stroke's edge at y = 120, so the samples stand 1.5 points to
    // either side of it. The cap likewise ends at x = 110 + 20 = 130.
    EXPECT_EQ(at(*mask, {60, 118.5}), kWhite);
    EXPECT_EQ(at(*mask, {60, 121.5}), kBlack);
    EXPECT_EQ(at(*mask, {128.5, 100}), kWhite);  // round cap
    EXPECT_EQ(at(*mask, {131.5, 100}), kBlack);
}

TEST(BrushSelection, PadsFollowTheBrushWidth)
{
    // A tap in the middle of a 1000 x 1000 overlay: each rectangle is a
    // square centred on the tap whose half-side is its own pad.
    struct Case {
        // The expected pads are 1.5 times the width for the crop and the width itself for the
        // merge, both capped at 90. Width 60 just reaches the crop cap, width 80 would give 120
        // without it, and width 100 also meets the merge cap.
        double width, cropPad, mergePad;
    } cases[] = {{40, 60, 40}, {60, 90, 60}, {80, 90, 80}, {100, 90, 90}};
    const auto square = [](double half) { return QRectF(500 - half, 500 - half, 2 * half, 2 * half); };
    const auto normalized = [](QRectF r) { return QRectF(r.x() / 1000, r.y() / 1000, r.width() / 1000, r.height() / 1000); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        BrushSelection brush;
        brush.setLineWidth(c.width);
        stroke(brush, {{500, 500}});
        expectRect(brush.cropRect({1000, 1000}), normalized(square(c.cropPad)));
        expectRect(brush.mergeRect({1000, 1000}), normalized(square(c.mergePad)));
    }
}

TEST(BrushSelection, PadUsesTheWidthAtRequestTime)
{
    BrushSelection brush;
    brush.setLineWidth(20);
    stroke(brush, {{500, 500}});
    // Changing the width after the stroke changes the pad: 1.5 x 40 = 60 gives 500 - 60 = 440, or
    // 0.44, and a side of 0.12. With the stroke's own width 20 the pad would be 30.
    brush.setLineWidth(40);
    expectRect(brush.cropRect({1000, 1000}), {0.44, 0.44, 0.12, 0.12});
}

TEST(BrushSelection, TapDrawsADiscAndEntersLinesOnce)
{
    const QSizeF bounds(300, 400);
    const QPointF p(50, 200);
    BrushSelection brush;
    brush.setLineWidth(40);
    brush.touchBegan(p);

    // A stroke of one point draws nothing yet.
    auto mask = brush.selectionMask(bounds, 2);
    ASSERT_TRUE(mask);
    EXPECT_EQ(at(*mask, p), kBlack);

    EXPECT_TRUE(brush.touchEnded(p));
    ASSERT_EQ(brush.lines().size(), 1);
    // The finished stroke is stored with the one point it had, and the end point is added to the
    // current stroke only. That leaves the current stroke with two coincident points.
    EXPECT_EQ(brush.lines().front().points.size(), 1);
    ASSERT_TRUE(brush.currentLine());
    EXPECT_EQ(brush.currentLine()->points.size(), 2);

    mask = brush.selectionMask(bounds, 2);
    ASSERT_TRUE(mask);
    forEachPixel(*mask, [&](QPointF q, QRgb rgb) {
        const double d = QLineF(p, q).length();
        // The disc's radius is 20, so pixels between 19 and 21 are skipped as its smoothed edge.
        // An ASSERT inside the lambda leaves only that call, so the walk continues and each wrong
        // pixel is reported.
        if (d < 19) {
            ASSERT_EQ(rgb, kWhite) << q.x() << "," << q.y();
        } else if (d > 21) {
            ASSERT_EQ(rgb, kBlack) << q.x() << "," << q.y();
        }
    });

    // Crop pad 60 runs past the left edge: moved to x 0 with its width kept.
    expectRect(brush.cropRect(bounds), {0, 140.0 / 400, 120.0 / 300, 120.0 / 400});
    // Merge pad 40 fits without clamping: x starts at 50 - 40 = 10 and the side is 80.
    expectRect(brush.mergeRect(bounds), {10.0 / 300, 160.0 / 400, 80.0 / 300, 80.0 / 400});
}

TEST(BrushSelection, EndOfStroke)
{
    {
        SCOPED_TRACE("no stroke begun: nothing changes, the end is reported");
        BrushSelection brush;
        // The return value does not tell whether a stroke was stored: it is true here with nothing
        // recorded, and false for the tap below that ends without a location.
        EXPECT_TRUE(brush.touchEnded(QPointF(5, 5)));
        EXPECT_TRUE(brush.lines().isEmpty());
        EXPECT_FALSE(brush.currentLine());
    }
    {
        SCOPED_TRACE("tap whose end has no location: nothing recorded or reported");
        BrushSelection brush;
        brush.touchBegan(QPointF(5, 5));
        EXPECT_FALSE(brush.touchEnded(std::nullopt));
        EXPECT_TRUE(brush.lines().isEmpty());
        EXPECT_EQ(brush.currentLine()->points.size(), 1);
    }
    {
        SCOPED_TRACE("drawn stroke whose end has no location: kept as drawn");
        BrushSelection brush;
        brush.touchBegan(QPointF(5, 5));
        // A move without a location is skipped and does not break the stroke, so the recorded
        // points are just the two real ones.
        brush.touchMoved(std::nullopt);
        brush.touchMoved(QPointF(9, 5));
        EXPECT_TRUE(brush.touchEnded(std::nullopt));
        ASSERT_EQ(brush.lines().size(), 1);
        EXPECT_EQ(brush.lines().front().points, (QList<QPointF>{{5, 5}, {9, 5}}));
    }
    {
        SCOPED_TRACE("begin without location leaves the earlier stroke current");
        BrushSelection brush;
        brush.setLineWidth(30);
        stroke(brush, {{5, 5}, {9, 5}});
        brush.setLineWidth(50);
        brush.touchBegan(std::nullopt);
        brush.touchMoved(QPointF(20, 20));
        // The earlier stroke had two points and its end added none, since only a tap gains a point
        // at its end. The move here makes three.
        EXPECT_EQ(brush.currentLine()->points.size(), 3);
        // A stroke keeps the width it began with, so setting 50 afterwards does not alter it,
        // although the pads do follow the newer width.
        EXPECT_EQ(brush.currentLine()->lineWidth, 30);
    }
}

TEST(BrushSelection, OverlappingStrokesMakeOneSolidRegion)
{
    const QSizeF bounds(200, 200);
    const double w = 24;
    const std::vector<std::pair<QPointF, QPointF>> segments = {
        {{20, 100}, {180, 100}}, {{100, 20}, {100, 180}}, {{30, 30}, {170, 170}}};
    BrushSelection brush;
    brush.setLineWidth(w);
    for (const auto& [a, b] : segments)
        stroke(brush, {a, b});
    // Leave the last stroke current too: it is drawn once more on top.
    const auto mask = brush.selectionMask(bounds, 2);
    ASSERT_TRUE(mask);
    int white = 0;
    // A pixel's distance to the nearest of the three segments decides its colour: below 11 points
    // it must be white, above 13 black. Crossings are covered two or three times and must neither
    // cancel out nor show a seam.
    forEachPixel(*mask, [&](QPointF q, QRgb rgb) {
        double d = 1e9;
        for (const auto& [a, b] : segments)
            d = std::min(d, distanceToSegment(q, a, b));
        if (d < w / 2 - 1) {
            ASSERT_EQ(rgb, kWhite) << q.x() << "," << q.y();
            ++white;
        } else if (d > w / 2 + 1) {
            ASSERT_EQ(rgb, kBlack) << q.x() << "," << q.y();
        }
    });
    // Guards against a check that passes without having met any white pixel.
    EXPECT_GT(white, 1000);
}

TEST(BrushSelection, ClearEmptiesEverything)
{
    BrushSelection brush;
    brush.setLineWidth(40);
    stroke(brush, {{10, 10}, {50, 50}});
    brush.clearSelection();
    EXPECT_TRUE(brush.lines().isEmpty());
    EXPECT_FALSE(brush.currentLine());
    // The width is a setting and not part of the selection, so clearing keeps it.
    EXPECT_EQ(brush.lineWidth(), 40);

    // An empty selection still gives a mask, all black, and zero rectangles.
    const auto mask = brush.selectionMask({100, 100}, 1);
    ASSERT_TRUE(mask);
    forEachPixel(*mask, [](QPointF, QRgb rgb) { ASSERT_EQ(rgb, kBlack); });
    expectRect(brush.cropRect({100, 100}), {0, 0, 0, 0});
    expectRect(brush.mergeRect({100, 100}), {0, 0, 0, 0});
}

TEST(BrushSelection, RectanglesIgnoreTheStrokeInProgress)
{
    BrushSelection brush;
    brush.setLineWidth(10);
    stroke(brush, {{100, 100}, {110, 100}});
    brush.touchBegan(QPointF(400, 400));
    brush.touchMoved(QPointF(450, 450));
    // Only the finished stroke counts: its box from (100, 100) to (110, 100) with merge pad 10
    // gives 90 to 120 by 90 to 110. Including the open stroke would stretch the box past 450.
    expectRect(brush.mergeRect({1000, 1000}), {0.09, 0.09, 0.03, 0.02});
}

// ---- lasso -----------------------------------------------------------------

TEST(LassoSelection, FillsByNonZeroWinding)
{
    // The figure-eight's lobes wind in opposite directions, +1 and -1, and both are non-zero, so
    // both fill. The loop drawn twice has winding 2, which an even-odd rule would leave empty.
    const QSizeF bounds(200, 200);
    struct Case {
        const char* name;
        std::vector<QPointF> loop;
        std::vector<QPointF> white, black;
    } cases[] = {
        {"figure-eight: two lobes",
         {{50, 50}, {150, 150}, {150, 50}, {50, 150}},
         {{65, 100}, {135, 100}},
         {{100, 60}, {100, 140}, {20, 20}}},
        {"loop drawn twice the same way",
         {{50, 50}, {150, 50}, {150, 150}, {50, 150}, {50, 50}, {150, 50}, {150, 150}, {50, 150}},
         {{100, 100}, {55, 55}},
         {{20, 100}, {180, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LassoSelection sel;
        lasso(sel, c.loop);
        const auto mask = sel.selectionMask(bounds, 2);
        ASSERT_TRUE(mask);
        for (QPointF p : c.white)
            EXPECT_EQ(at(*mask, p), kWhite) << p.x() << "," << p.y();
        for (QPointF p : c.black)
            EXPECT_EQ(at(*mask, p), kBlack) << p.x() << "," << p.y();
    }
}

TEST(LassoSelection, GesturesAddLoopsAndOpenLoopsFillAsClosed)
{
    LassoSelection sel;
    lasso(sel, {{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    EXPECT_TRUE(sel.isDrawingDone());
    // A second loop, still being drawn: filled as if closed, the first stays.
    sel.touchBegan(QPointF(120, 120));
    EXPECT_FALSE(sel.isDrawingDone());
    sel.touchMoved(QPointF(180, 120));
    sel.touchMoved(std::nullopt);
    sel.touchMoved(QPointF(180, 180));
    const auto mask = sel.selectionMask({200, 200}, 1);
    ASSERT_TRUE(mask);
    EXPECT_EQ(at(*mask, {30, 30}), kWhite);
    EXPECT_EQ(at(*mask, {170, 140}), kWhite);
    EXPECT_EQ(at(*mask, {130, 170}), kBlack);  // the other side of the closing chord
    EXPECT_EQ(at(*mask, {90, 90}), kBlack);

    // The open loop counts here as well. The box of both loops runs from 10 to 180 each way, and
    // any pad of 15 or more makes it cover the 200-point overlay, while the first loop's box alone
    // ends at 60.
    expectRect(sel.cropRect({200, 200}), {0, 0, 1, 1});
}

TEST(LassoSelection, MoveWithoutBeginDrawsNothingFromTheOrigin)
{
    LassoSelection sel;
    sel.touchMoved(QPointF(100, 0));
    sel.touchMoved(QPointF(100, 100));
    sel.touchEnded();
    const auto mask = sel.selectionMask({200, 200}, 1);
    ASSERT_TRUE(mask);
    // A QPainterPath that gets a line before any start point begins at (0, 0). Here that would
    // fill the triangle (0, 0), (100, 0), (100, 100), which contains this sample, so black shows
    // that moves without a begin are dropped.
    EXPECT_EQ(at(*mask, {80, 40}), kBlack);
    expectRect(sel.cropRect({200, 200}), {0, 0, 0, 0});
}

TEST(LassoSelection, RectanglesAndClear)
{
    const QSizeF bounds(400, 400);
    LassoSelection sel;
    lasso(sel, {{50, 50}, {150, 60}, {100, 150}});
    // Base box (50, 50, 100, 100): crop pad 25, merge pad 10.
    expectRect(sel.cropRect(bounds), {25.0 / 400, 25.0 / 400, 150.0 / 400, 150.0 / 400});
    expectRect(sel.mergeRect(bounds), {40.0 / 400, 40.0 / 400, 120.0 / 400, 120.0 / 400});

    LassoSelection small;
    lasso(small, {{100, 100}, {120, 100}, {110, 108}});
    // The base box is 20 x 8 and the pad is 5, not the 2 that a tenth of its longer side would
    // give. The merge pad therefore does not shrink in proportion for small loops.
    expectRect(small.mergeRect(bounds), {95.0 / 400, 95.0 / 400, 30.0 / 400, 18.0 / 400});

    sel.clearSelection();
    EXPECT_TRUE(sel.isDrawingDone());
    EXPECT_TRUE(sel.path().isEmpty());
    const auto mask = sel.selectionMask(bounds, 1);
    ASSERT_TRUE(mask);
    EXPECT_EQ(at(*mask, {100, 80}), kBlack);
    expectRect(sel.cropRect(bounds), {0, 0, 0, 0});
}

// ---- rectangle -------------------------------------------------------------

TEST(RectangleSelection, DragInAnyDirectionGivesTheSameBox)
{
    const QRectF box(100, 100, 60, 30);
    const QSizeF bounds(300, 300);
    const std::pair<QPointF, QPointF> drags[] = {
        {box.topLeft(), box.bottomRight()}, {box.bottomRight(), box.topLeft()},
        {box.topRight(), box.bottomLeft()}, {box.bottomLeft(), box.topRight()}};
    for (const auto& [from, to] : drags) {
        SCOPED_TRACE(testing::Message() << from.x() << "," << from.y());
        RectangleSelection sel;
        sel.touchBegan(from);
        // An intermediate box reaching to the origin is drawn first. The final box must come from
        // the start and latest points alone, not grow out of earlier ones.
        sel.touchMoved(QPointF(0, 0));
        sel.updateRectangle();
        sel.touchMoved(to);
        // The pass has to run before the end of the touch, because touchEnded() does not recompute
        // the box.
        sel.updateRectangle();
        EXPECT_TRUE(sel.touchEnded(to));
        ASSERT_TRUE(sel.rectangle());
        EXPECT_EQ(*sel.rectangle(), box);
        ASSERT_TRUE(sel.rectanglePath());
        EXPECT_EQ(sel.rectanglePath()->boundingRect(), box);

        const auto mask = sel.selectionMask(bounds, 2);
        ASSERT_TRUE(mask);
        // The box spans x 100 to 160 and y 100 to 130, and each sample lies one point inside or
        // outside an edge.
        EXPECT_EQ(at(*mask, {101, 101}), kWhite);
        EXPECT_EQ(at(*mask, {159, 129}), kWhite);
        EXPECT_EQ(at(*mask, {99, 101}), kBlack);
        EXPECT_EQ(at(*mask, {161, 129}), kBlack);
        EXPECT_EQ(at(*mask, {150, 131}), kBlack);
        // m = 60: crop pad 20, merge pad 10.
        expectRect(sel.cropRect(bounds), {80.0 / 300, 80.0 / 300, 100.0 / 300, 70.0 / 300});
        expectRect(sel.mergeRect(bounds), {90.0 / 300, 90.0 / 300, 80.0 / 300, 50.0 / 300});
    }
}

TEST(RectangleSelection, ReadsTheBoxOfTheLastDrawingPass)
{
    RectangleSelection sel;
    sel.touchBegan(QPointF(10, 10));
    sel.touchMoved(QPointF(50, 50));
    sel.updateRectangle();
    sel.touchEnded(QPointF(90, 90));
    // The end at (90, 90) has no effect without another pass, so the box still reaches only to the
    // last drawn move, 50 - 10 = 40 on each side.
    EXPECT_EQ(*sel.rectangle(), QRectF(10, 10, 40, 40));

    // A location that is missing is recorded as missing: the pass keeps the box.
    sel.touchMoved(std::nullopt);
    sel.updateRectangle();
    EXPECT_EQ(*sel.rectangle(), QRectF(10, 10, 40, 40));
    EXPECT_FALSE(sel.currentPoint());
}

TEST(RectangleSelection, TapOnFirstUseGivesNoMask)
{
    RectangleSelection sel;
    sel.touchBegan(QPointF(40, 40));
    sel.updateRectangle();
    sel.touchEnded(QPointF(40, 40));
    // With no move, the pass creates no rectangle, and without one there is neither a mask nor a
    // padded crop. This differs from the cleared model in the next test, which does give a mask.
    EXPECT_FALSE(sel.rectangle());
    EXPECT_FALSE(sel.selectionMask({100, 100}, 2));
    expectRect(sel.cropRect({100, 100}), {0, 0, 0, 0});
}

TEST(RectangleSelection, TapAfterAClearSelectsNothing)
{
    const QSizeF bounds(100, 100);
    RectangleSelection sel;
    sel.touchBegan(QPointF(10, 10));
    sel.touchMoved(QPointF(60, 60));
    sel.updateRectangle();
    sel.touchEnded(QPointF(60, 60));

    sel.clearSelection();
    // Clearing sets both points to the origin instead of making them missing. The path is emptied
    // at once, but the old box stays readable until a pass replaces it.
    EXPECT_EQ(sel.startPoint(), QPointF(0, 0));
    EXPECT_EQ(sel.currentPoint(), QPointF(0, 0));
    EXPECT_EQ(*sel.rectangle(), QRectF(10, 10, 50, 50));  // until the next pass
    EXPECT_TRUE(sel.rectanglePath()->isEmpty());
    // With both points at the origin, this pass replaces the old box with one of zero size.
    // Without it the 50 x 50 box would still be there when the tap comes.
    sel.updateRectangle();

    sel.touchBegan(QPointF(40, 40));
    sel.touchEnded(QPointF(40, 40));
    const auto mask = sel.selectionMask(bounds, 2);
    // A zero-size rectangle is still a rectangle, so a mask is returned, entirely black.
    ASSERT_TRUE(mask);
    forEachPixel(*mask, [](QPointF, QRgb rgb) { ASSERT_EQ(rgb, kBlack); });
    // The empty box gives zero rectangles, not a padded square at the origin.
    expectRect(sel.cropRect(bounds), {0, 0, 0, 0});
    expectRect(sel.mergeRect(bounds), {0, 0, 0, 0});
}

TEST(RectangleSelection, LargerThanTheOverlayEndsAtItsEdges)
{
    RectangleSelection sel;
    sel.touchBegan(QPointF(350, 450));
    sel.touchMoved(QPointF(-50, -20));
    sel.updateRectangle();
    // The drag gives a box from (-50, -20) that is 400 x 470, larger than the overlay both ways.
    // Its origin is moved to 0 and its size cut to the overlay, and no touchEnded() is needed to
    // read it.
    expectRect(sel.cropRect({300, 400}), {0, 0, 1, 1});
    expectRect(sel.mergeRect({300, 400}), {0, 0, 1, 1});
}
