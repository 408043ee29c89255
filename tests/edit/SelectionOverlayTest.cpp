// The three overlays: mouse and touch input reaching the selection models,
// the single delegate call that ends a gesture, the loupe's touch points,
// refusal while busy, and what each drawing pass puts on screen.
#include "EditTestHelpers.h"

#include "edit/DrawingView.h"
#include "edit/QMDrawingLassoView.h"
#include "edit/QMDrawingRectangleView.h"
#include "edit/QMScrollView.h"

#include "support/TestSupport.h"

#include <QGraphicsOpacityEffect>
#include <QPointingDevice>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace edittest;

namespace {

// Synthetic mouse and touch events go straight to the overlays, which turn them into points in
// their selection models, report the touch point as it moves and make one delegate call when the
// gesture ends. This recorder stands in for the edit screen: it implements all the delegate
// interfaces and counts what arrives, so tests can compare the calls, the model and the rendered
// pixels. Overlays wires one recorder to the three views. Pixels are read by rendering a widget
// into an image, and that is also a drawing pass, on which the rectangle's box depends.
class RecordingScreen : public QObject,
                        public DrawingViewDelegate,
                        public DrawingLassoViewDelegate,
                        public DrawingRectangleViewDelegate,
                        public BaseDrawingViewTouchPointDelegate {
public:
    void run() override { ++runs; }
    void lassoRun() override { ++lassoRuns; }
    void rectangleRun() override
    {
        ++rectangleRuns;
        // Copies the box at the moment of the call, because a later drawing pass can change it in
        // the view.
        rectangleAtEnd = rectangleView ? rectangleView->selection().rectangle() : std::nullopt;
    }
    // Keeps the whole sequence, including the (0, 0) that marks the end of a touch.
    void touchPointChanged(QPointF point) override { points.append(point); }

    int runs = 0;
    int lassoRuns = 0;
    int rectangleRuns = 0;
    QList<QPointF> points;
    // Not owned. While it is null, a rectangle call is counted but records no box.
    QMDrawingRectangleView* rectangleView = nullptr;
    std::optional<QRectF> rectangleAtEnd;
    int calls() const { return runs + lassoRuns + rectangleRuns; }
};

// The three overlays at 300 x 400 points, all reporting to one recorder. The gesture delegates are
// set one by one because each has its own interface, while the touch-point delegate is common to
// the base class.
struct Overlays {
    Overlays()
    {
        for (QMBaseDrawingView* view : all()) {
            view->resize(300, 400);
            view->pointDelegate().set(&screen);
        }
        brush.delegate().set(&screen);
        lasso.delegate().set(&screen);
        rectangle.delegate().set(&screen);
        brush.setLineWidth(40);
        screen.rectangleView = &rectangle;
    }
    QList<QMBaseDrawingView*> all() { return {&brush, &lasso, &rectangle}; }

    // Declared before the views and so destroyed after them, which keeps their delegate alive as
    // long as they are.
    RecordingScreen screen;
    DrawingView brush;
    QMDrawingLassoView lasso;
    QMDrawingRectangleView rectangle;
};

// Stops at the first pixel with any alpha, so even a faint anti-aliased trace counts as something
// drawn.
bool isTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

}  // namespace

// The same stroke is drawn at two zooms and must give the same model. At zoom 2 the widget is 600
// x 800 and the press at (20, 200) has to arrive as (10, 100).
TEST(SelectionOverlay, BrushStrokeReachesTheModelAndEndsInOneRun)
{
    // At zoom 2 the widget is twice the overlay's size; the model still sees overlay points.
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        Overlays o;
        o.brush.setContentScale(zoom);
        o.brush.resize(int(300 * zoom), int(400 * zoom));
        drag(&o.brush, {QPointF(10, 100) * zoom, QPointF(60, 100) * zoom, QPointF(110, 100) * zoom});

        EXPECT_EQ(o.screen.runs, 1);
        ASSERT_EQ(o.brush.selection().lines().size(), 1);
        EXPECT_EQ(o.brush.selection().lines().first().points,
                  (QList<QPointF>{{10, 100}, {60, 100}, {110, 100}}));
        // The release reports (0, 0) instead of its own position, which ends the loupe's touch.
        EXPECT_EQ(o.screen.points, (QList<QPointF>{{10, 100}, {60, 100}, {110, 100}, {0, 0}}));
        EXPECT_EQ(o.brush.boundsSize(), QSizeF(300, 400));

        // A 40-point line along y = 100 covers y from 80 to 120, so (60, 100) is selected and (60,
        // 200) is not.
        const auto mask = o.brush.selection().selectionMask(o.brush.boundsSize(), 1);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->pixel(60, 100), qRgb(255, 255, 255));
        EXPECT_EQ(mask->pixel(60, 200), qRgb(0, 0, 0));
    }
}

TEST(SelectionOverlay, OtherMouseButtonsAreNotTouches)
{
    Overlays o;
    drag(&o.brush, {{10, 10}, {50, 50}}, Qt::MiddleButton);
    drag(&o.brush, {{10, 10}, {50, 50}}, Qt::RightButton);
    EXPECT_EQ(o.screen.calls(), 0);
    // Not even the closing (0, 0) may be sent for a press that never counted as a touch.
    EXPECT_TRUE(o.screen.points.isEmpty());
    EXPECT_TRUE(o.brush.selection().lines().isEmpty());
}

TEST(SelectionOverlay, TouchscreenFingerDrivesTheBrush)
{
    Overlays o;
    o.brush.show();
    auto device = std::unique_ptr<QPointingDevice>(QTest::createTouchDevice());
    // Each statement is one touch frame, sent when the temporary sequence is destroyed at its end;
    // chained calls put several fingers into the same frame.
    QTest::touchEvent(&o.brush, device.get()).press(0, QPoint(20, 30));
    QTest::touchEvent(&o.brush, device.get()).move(0, QPoint(80, 30)).press(1, QPoint(200, 200));
    QTest::touchEvent(&o.brush, device.get()).move(0, QPoint(120, 40)).move(1, QPoint(210, 210));
    // The drawing finger lifts while the other stays down, so the stroke has to end with its own
    // finger and not with the last one.
    QTest::touchEvent(&o.brush, device.get()).release(0, QPoint(120, 40)).stationary(1);
    QTest::touchEvent(&o.brush, device.get()).release(1, QPoint(210, 210));

    // The second finger is ignored: one stroke, one run.
    EXPECT_EQ(o.screen.runs, 1);
    ASSERT_EQ(o.brush.selection().lines().size(), 1);
    // The release at (120, 40) repeats the last move and adds no fourth point.
    EXPECT_EQ(o.brush.selection().lines().first().points, (QList<QPointF>{{20, 30}, {80, 30}, {120, 40}}));
    EXPECT_EQ(o.screen.points.last(), QPointF(0, 0));
}

TEST(SelectionOverlay, TwoFingersOnTheZoomableAreaPinchAndPanInsteadOfDrawing)
{
    RecordingScreen screen;
    QMScrollView area;
    area.resize(300, 300);
    auto* content = new QWidget;
    auto* brush = new DrawingView(content);
    auto* layout = new QVBoxLayout(content);  // the overlay grows with the zoomed content
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(brush);
    brush->delegate().set(&screen);
    brush->setLineWidth(40);
    // The scroll area takes ownership of the content, and with it of the brush inside.
    area.setWidget(content);
    // Touches are delivered to the brush, so the area has to watch it to notice a second finger.
    area.watchContent(brush);
    area.show();
    // The coordinates below depend on the final layout, which is settled once the window is on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    auto device = std::unique_ptr<QPointingDevice>(QTest::createTouchDevice());
    // Fingers are given in viewport points and converted anew for each event, because zooming and
    // panning move the brush beneath them.
    auto at = [&](QPoint viewportPoint) { return brush->mapFrom(area.viewport(), viewportPoint); };

    // The first finger starts a stroke; the second turns it into a pinch that
    // spreads the fingers from 100 to 200 px apart.
    QTest::touchEvent(brush, device.get()).press(0, at({100, 150}));
    QTest::touchEvent(brush, device.get()).move(0, at({110, 150}));
    EXPECT_TRUE(brush->selection().currentLine());  // a stroke is under way
    QTest::touchEvent(brush, device.get()).stationary(0).press(1, at({210, 150}));
    QTest::touchEvent(brush, device.get()).move(0, at({60, 150})).move(1, at({260, 150}));
    // The fingers go from x = 110 and 210 to 60 and 260, so the distance doubles from 100 to 200.
    // The tolerance leaves room for whole-pixel rounding.
    EXPECT_NEAR(area.zoomScale(), 2.0, 0.05);

    // Both fingers move up and left together: the view pans with them.
    const QPoint before(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value());
    // Both move 40 left and 30 up at an unchanged distance, so the scale stays and the scroll bars
    // advance by (40, 30).
    QTest::touchEvent(brush, device.get()).move(0, at({20, 120})).move(1, at({220, 120}));
    const QPoint after(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value());
    EXPECT_EQ(after - before, QPoint(40, 30));
    QTest::touchEvent(brush, device.get()).release(0, at({20, 120})).stationary(1);
    QTest::touchEvent(brush, device.get()).release(1, at({220, 120}));

    // The stroke begun by the first finger is dropped, not finished, and lifting the fingers one
    // after the other must not start or end another.
    EXPECT_EQ(screen.runs, 0);  // no erase
    EXPECT_TRUE(brush->selection().lines().isEmpty());
    EXPECT_FALSE(brush->selection().currentLine());

    // A single finger afterwards draws again.
    QTest::touchEvent(brush, device.get()).press(0, at({100, 100}));
    QTest::touchEvent(brush, device.get()).move(0, at({130, 100}));
    QTest::touchEvent(brush, device.get()).release(0, at({130, 100}));
    EXPECT_EQ(screen.runs, 1);
}

// Drags while the busy flag is set must leave no trace in the models, the delegate calls or the
// pixels, and must not upset the next gesture.
TEST(SelectionOverlay, BusyOverlaysIgnoreEveryPhase)
{
    Overlays o;
    {
        BusyScope busy;
        for (QMBaseDrawingView* view : o.all())
            drag(view, {{20, 20}, {100, 50}, {150, 120}});
        // Checked inside the busy scope, so a selection shown for the moment would be caught as
        // well.
        for (QMBaseDrawingView* view : o.all())
            EXPECT_TRUE(isTransparent(render(view))) << view->metaObject()->className();
    }
    EXPECT_EQ(o.screen.calls(), 0);
    EXPECT_TRUE(o.screen.points.isEmpty());
    EXPECT_TRUE(o.brush.selection().lines().isEmpty());
    EXPECT_FALSE(o.brush.selection().currentLine());
    EXPECT_TRUE(o.lasso.selection().path().isEmpty());
    // Even the press must not be stored, or a later move could continue from a stale start point.
    EXPECT_FALSE(o.rectangle.selection().startPoint());
    EXPECT_FALSE(o.rectangle.selection().currentPoint());

    // Once idle again, each gesture ends in exactly one call of its own kind.
    for (QMBaseDrawingView* view : o.all())
        drag(view, {{20, 20}, {100, 50}, {150, 120}});
    // All three views got the same drag, so one count each shows that every overlay calls its own
    // method and no other.
    EXPECT_EQ(o.screen.runs, 1);
    EXPECT_EQ(o.screen.lassoRuns, 1);
    EXPECT_EQ(o.screen.rectangleRuns, 1);
}

// Covers two ways of having no delegate: the brush's is destroyed after being set, and the lasso's
// is set to null. Drawing has to work in both cases.
TEST(SelectionOverlay, GoneOrUnsetDelegatesAreSkipped)
{
    Overlays o;
    auto gone = std::make_unique<RecordingScreen>();
    o.brush.delegate().set(gone.get());
    o.brush.pointDelegate().set(gone.get());
    // The brush is not told; its delegate reference has to notice by itself that the object is
    // gone.
    gone.reset();
    o.lasso.delegate().set(nullptr, nullptr);
    o.lasso.pointDelegate().set(nullptr, nullptr);

    drag(&o.brush, {{10, 10}, {40, 40}});
    drag(&o.lasso, {{10, 10}, {40, 10}, {40, 40}});
    // The selection is still recorded and drawn; just the reports are left out.
    EXPECT_EQ(o.brush.selection().lines().size(), 1);
    EXPECT_TRUE(o.lasso.selection().isDrawingDone());
    EXPECT_EQ(o.screen.calls(), 0);
    EXPECT_TRUE(o.screen.points.isEmpty());
    EXPECT_FALSE(isTransparent(render(&o.brush)));
}

TEST(SelectionOverlay, RectangleIsRecomputedOnlyAtTheDrawingPass)
{
    Overlays o;
    mouse(&o.rectangle, QEvent::MouseButtonPress, {120, 90});
    mouse(&o.rectangle, QEvent::MouseMove, {20, 20});
    // Two points are stored, but no drawing pass has run, so there is no box yet.
    EXPECT_FALSE(o.rectangle.selection().rectangle());

    const QImage drawn = render(&o.rectangle);
    ASSERT_TRUE(o.rectangle.selection().rectangle());
    // The drag ran up and to the left, so the box is put in order: x from 20 to 120 and y from 20
    // to 90 give 100 x 70.
    EXPECT_EQ(*o.rectangle.selection().rectangle(), QRectF(20, 20, 100, 70));
    // Filled translucent inside, outlined, clear outside.
    EXPECT_EQ(drawn.pixelColor(70, 55).alpha(), 128);
    EXPECT_EQ(drawn.pixelColor(70, 55).red(), 255);
    EXPECT_EQ(drawn.pixelColor(70, 55).blue(), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(200, 200)), 0);

    // The release reports at once, with the box of the last pass.
    mouse(&o.rectangle, QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(o.screen.rectangleRuns, 1);
    // The release moved the corner to (10, 10), but the delegate is called before the next pass
    // and still sees the earlier box.
    EXPECT_EQ(o.screen.rectangleAtEnd, QRectF(20, 20, 100, 70));
    render(&o.rectangle);
    // This pass takes in the release point: 120 - 10 = 110 wide and 90 - 10 = 80 high.
    EXPECT_EQ(*o.rectangle.selection().rectangle(), QRectF(10, 10, 110, 80));
}

// A press alone gives a start point but no area, so a plain tap must not flash a mark.
TEST(SelectionOverlay, RectangleShowsNothingUntilTheFingerMoves)
{
    Overlays o;
    mouse(&o.rectangle, QEvent::MouseButtonPress, {50, 50});
    EXPECT_TRUE(isTransparent(render(&o.rectangle)));
}

TEST(SelectionOverlay, LassoIsOutlinedWhileDrawingAndFilledWhenClosed)
{
    Overlays o;
    mouse(&o.lasso, QEvent::MouseButtonPress, {50, 50});
    mouse(&o.lasso, QEvent::MouseMove, {150, 50});
    mouse(&o.lasso, QEvent::MouseMove, {150, 150});
    mouse(&o.lasso, QEvent::MouseMove, {50, 150});
    QImage drawn = render(&o.lasso);
    // Halfway along the first edge, where the line is fully opaque; (100, 100) is the middle of
    // the square and stays clear until the release.
    EXPECT_EQ(drawn.pixelColor(100, 50), QColor(255, 255, 0));  // on the outline
    EXPECT_EQ(qAlpha(drawn.pixel(100, 100)), 0);                  // not yet filled
    EXPECT_EQ(o.screen.lassoRuns, 0);

    mouse(&o.lasso, QEvent::MouseButtonRelease, {50, 150});
    EXPECT_EQ(o.screen.lassoRuns, 1);
    drawn = render(&o.lasso);
    EXPECT_EQ(drawn.pixelColor(100, 100).alpha(), 128);
    EXPECT_EQ(qAlpha(drawn.pixel(250, 250)), 0);

    o.lasso.clearSelection();
    EXPECT_TRUE(isTransparent(render(&o.lasso)));
}

// The same pixel in the middle of the stroke is sampled before and after the release, so the
// difference comes from the finished state alone.
TEST(SelectionOverlay, FinishedStrokeShowsDenserThanWhileDrawing)
{
    Overlays o;
    mouse(&o.brush, QEvent::MouseButtonPress, {50, 100});
    mouse(&o.brush, QEvent::MouseMove, {150, 100});
    const int whileDrawing = render(&o.brush).pixelColor(100, 100).alpha();
    mouse(&o.brush, QEvent::MouseButtonRelease, {150, 100});
    const int afterwards = render(&o.brush).pixelColor(100, 100).alpha();
    // 128 is half opacity; the finished stroke is only required to be denser, with no fixed value.
    EXPECT_EQ(whileDrawing, 128);
    EXPECT_GT(afterwards, whileDrawing);

    o.brush.clearSelection();
    EXPECT_TRUE(isTransparent(render(&o.brush)));
}

TEST(SelectionOverlay, PulsingRunsUntilStopped)
{
    Overlays o;
    o.lasso.show();
    o.lasso.startPulsing();
    EXPECT_TRUE(o.lasso.isPulsing());
    // startPulsing works through an opacity effect installed on the widget, and the test reads its
    // progress there.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(o.lasso.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // Falling below half opacity shows that the animation really runs and not merely that the
    // effect was installed.
    EXPECT_TRUE(testsupport::waitUntil([&] { return effect->opacity() < 0.5; }, 2000));
    o.lasso.stopPulsing();
    EXPECT_FALSE(o.lasso.isPulsing());
    // Removing an effect from a widget deletes it, so the effect pointer must not be used after
    // stopPulsing.
    EXPECT_EQ(o.lasso.graphicsEffect(), nullptr);
}
