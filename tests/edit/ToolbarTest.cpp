// The toolbar and the undo/redo title bar: what each control reports, the
// refusal while busy, the slider's sizes and bubble, the compare press, and
// the layouts the tools move between.
#include "EditTestHelpers.h"
#include "support/TestSupport.h"

#include "edit/BubbleView.h"
#include "edit/QMSlider.h"
#include "edit/QMToolbarView.h"
#include "edit/TopTitleView.h"
#include "platform/ui/ViewController.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace edittest;

namespace {

// Each callback appends to a list or bumps a counter, so a test can check how often and in what
// order the toolbar reported, not just the latest value. The toolbar is a child of screen, which
// deletes it.
struct ToolbarFixture : testing::Test {
    ToolbarFixture()
    {
        screen.resize(390, 700);
        toolbar = new QMToolbarView(&screen);
        toolbar->setGeometry(0, 550, 390, 150);
        toolbar->buttonTapped = [this](int tag) { tapped.append(tag); };
        toolbar->sliderValueM = [this](int size) { sizes.append(size); };
        toolbar->sliderBegin = [this](bool hidden) { bubbleHidden.append(hidden); };
        toolbar->compareBegin = [this](bool begin) { compares.append(begin); };
        toolbar->hdBegin = [this] { ++hdTaps; };
        // Qt's isVisible is true only when the parents are shown too, so without this the
        // visibility checks on the toolbar's children would fail.
        screen.show();
    }

    // Tags count from 1 and the button list from 0: tool(2) is buttons().at(1).
    QToolButton* tool(int tag) const { return toolbar->buttons().at(tag - 1); }
    int checkedCount() const
    {
        return int(std::count_if(toolbar->buttons().begin(), toolbar->buttons().end(),
                                 [](QToolButton* b) { return b->isChecked(); }));
    }

    ViewController screen;
    QMToolbarView* toolbar;
    QList<int> tapped;
    QList<int> sizes;
    QList<bool> bubbleHidden;
    QList<bool> compares;
    int hdTaps = 0;
};

}  // namespace

TEST_F(ToolbarFixture, StartsWithTheBrushAndTheSliderAtForty)
{
    EXPECT_EQ(toolbar->selectedTag(), 1);
    EXPECT_TRUE(tool(1)->isChecked());
    EXPECT_EQ(checkedCount(), 1);
    EXPECT_TRUE(toolbar->slider()->isVisible());
    EXPECT_EQ(QMToolbarView::brushSize(toolbar->slider()->fraction()), 40);
    EXPECT_TRUE(toolbar->bubbleView()->isHidden());
    EXPECT_TRUE(toolbar->compareBtn()->isHidden());
    EXPECT_TRUE(toolbar->hdBtn()->isHidden());
    // Centred across, (390 - 240) / 2 = 75, and flush with the bottom edge, 70 + 80 = 150.
    EXPECT_EQ(toolbar->stackView()->geometry(), QRect(75, 70, 240, 80));
}

TEST_F(ToolbarFixture, ToolTapsReportTheirNumberAndMoveTheTools)
{
    struct Case {
        int tag;
        bool sliderShown;
        QRect stack;  // in the 390 x 150 toolbar
    };
    // The order matters, since each case starts from the layout the one before left: 1 to 2 moves
    // the tools up, 2 to 3 leaves them, 3 to 1 brings them back. The raised position is (150 - 80)
    // / 2 + 10 = 45.
    const Case cases[] = {
        {2, false, QRect(75, 45, 240, 80)},  // centred 10 below the middle
        {3, false, QRect(75, 45, 240, 80)},
        {1, true, QRect(75, 70, 240, 80)},  // back at the bottom
        {1, true, QRect(75, 70, 240, 80)},  // a repeat tap reports again
    };
    QList<int> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        click(tool(c.tag));
        expected.append(c.tag);
        // Comparing the whole list catches a tap that is reported twice as well as one that is
        // lost.
        EXPECT_EQ(tapped, expected);
        EXPECT_EQ(toolbar->selectedTag(), c.tag);
        EXPECT_TRUE(tool(c.tag)->isChecked());
        EXPECT_EQ(checkedCount(), 1);
        // The slider changes at once; the tools slide.
        EXPECT_EQ(toolbar->slider()->isVisible(), c.sliderShown);
        // The move is animated, so the geometry is polled for up to two seconds instead of being
        // read once.
        EXPECT_TRUE(testsupport::waitUntil([&] { return toolbar->stackView()->geometry() == c.stack; }, 2000));
        if (c.sliderShown) {
            // The slider ends at 40 + 30 = 70, exactly where the tools begin.
            EXPECT_EQ(toolbar->slider()->geometry(), QRect(75, 40, 240, 30));
        }
    }
}

TEST_F(ToolbarFixture, ToolTapWhileBusyShowsTheNoticeAndChangesNothing)
{
    {
        // The inner block confines the busy state to this one tap.
        BusyScope busy;
        click(tool(2));
    }
    EXPECT_TRUE(tapped.isEmpty());
    EXPECT_EQ(toolbar->selectedTag(), 1);
    EXPECT_TRUE(tool(1)->isChecked());
    EXPECT_FALSE(tool(2)->isChecked());
    EXPECT_TRUE(toolbar->slider()->isVisible());
    // The search covers the screen's descendants, so it finds the box only if the toolbar parented
    // it there.
    auto* notice = screen.findChild<QMessageBox*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    notice->done(0);

    // Without a screen around it there is nobody to show the notice on.
    QMToolbarView lone;
    BusyScope busy;
    click(lone.buttons().at(2));
    EXPECT_EQ(lone.selectedTag(), 1);
    EXPECT_FALSE(lone.buttons().at(2)->isChecked());
}

TEST(Toolbar, BrushSizeTruncatesTheSliderValue)
{
    // 0.999 and 0.555 rule out rounding, which would give 100 and 56. 0.29 and 0.57 rule out a
    // bare cast: in doubles, 0.29 * 100 is just under 29 and 0.57 * 100 just under 57, so a cast
    // would give 28 and 56.
    const struct {
        double value;
        int size;
    } cases[] = {{0.1, 10}, {0.4, 40}, {1.0, 100}, {0.999, 99}, {0.29, 29}, {0.57, 57}, {0.555, 55}};
    for (const auto& c : cases)
        EXPECT_EQ(QMToolbarView::brushSize(c.value), c.size) << c.value;
}

TEST_F(ToolbarFixture, SliderDragReportsSizesAndCarriesTheBubble)
{
    QMSlider* slider = toolbar->slider();
    const QPointF thumb = slider->thumbRect().center();
    mouse(slider, QEvent::MouseButtonPress, thumb);
    // The flag says whether the bubble is hidden: false on the press, true on the release.
    EXPECT_EQ(bubbleHidden, QList<bool>{false});
    EXPECT_TRUE(toolbar->bubbleView()->isVisible());
    EXPECT_EQ(toolbar->bubbleView()->valueLabel()->text(), QStringLiteral("40"));
    EXPECT_TRUE(sizes.isEmpty());  // pressing the thumb does not move it

    mouse(slider, QEvent::MouseMove, {thumb.x() + 30, thumb.y()});
    // This point is 50 pixels past the right end, so the value has to stop at 100.
    mouse(slider, QEvent::MouseMove, {slider->width() + 50.0, thumb.y()});
    ASSERT_GE(sizes.size(), 2);
    EXPECT_GT(sizes.first(), 40);
    EXPECT_EQ(sizes.last(), 100);
    EXPECT_EQ(toolbar->bubbleView()->valueLabel()->text(), QStringLiteral("100"));
    const QRect bubble = toolbar->bubbleView()->geometry();
    // thumbRect is in the slider's own coordinates, so the slider's x is added to compare it with
    // the bubble's geometry in the toolbar.
    const double thumbCentre = slider->x() + slider->thumbRect().center().x();
    // QRect::center works on whole pixel indices and falls half a pixel or a full pixel short of
    // the true middle; the 0.5 and the tolerance absorb that.
    EXPECT_NEAR(bubble.center().x() + 0.5, thumbCentre, 1.0);
    // QRect::bottom is y + height - 1, so adding 1 gives the real lower edge, which overlaps the
    // slider by 2 pixels.
    EXPECT_EQ(bubble.bottom() + 1, slider->y() + 2);

    // Let go far outside the slider: still a release.
    mouse(slider, QEvent::MouseButtonRelease, {-80, 300});
    EXPECT_EQ(bubbleHidden, (QList<bool>{false, true}));
    EXPECT_TRUE(toolbar->bubbleView()->isHidden());

    sizes.clear();
    slider->setFraction(0.1);
    slider->setFraction(0.999);
    // Setting the fraction from code reports a size just as a drag does.
    EXPECT_EQ(sizes, (QList<int>{10, 99}));
}

TEST_F(ToolbarFixture, CompareReportsOnlyAHeldPress)
{
    QToolButton* compare = toolbar->compareBtn();
    compare->show();

    click(compare);  // shorter than 0.2 s
    // Waiting past the threshold gives a timer left running by the short click time to fire, which
    // would show up as a report.
    QTest::qWait(QMToolbarView::kComparePressMs + 100);
    EXPECT_TRUE(compares.isEmpty());

    mouse(compare, QEvent::MouseButtonPress, {20, 20});
    EXPECT_TRUE(testsupport::waitUntil([&] { return !compares.isEmpty(); }, 2000));
    EXPECT_EQ(compares, QList<bool>{true});
    mouse(compare, QEvent::MouseButtonRelease, {20, 20});
    EXPECT_EQ(compares, (QList<bool>{true, false}));

    // A press cut short by the button going away still ends the compare.
    mouse(compare, QEvent::MouseButtonPress, {20, 20});
    EXPECT_TRUE(testsupport::waitUntil([&] { return compares.size() == 3; }, 2000));
    compare->hide();
    // No release event was sent here: hiding the button alone has to produce the closing false.
    EXPECT_EQ(compares, (QList<bool>{true, false, true, false}));
}

TEST_F(ToolbarFixture, HdTapCallsHdBeginAndUnsetCallbacksAreSkipped)
{
    toolbar->hdBtn()->show();
    click(toolbar->hdBtn());
    EXPECT_EQ(hdTaps, 1);

    // None of this toolbar's callbacks is assigned, yet the tap on index 1 must still select tag
    // 2.
    QMToolbarView bare;
    bare.resize(390, 150);
    bare.show();
    bare.hdBtn()->show();
    click(bare.hdBtn());
    click(bare.buttons().at(1));
    bare.slider()->setFraction(0.7);
    EXPECT_EQ(bare.selectedTag(), 2);
}

TEST(Toolbar, RingAndDiscThumb)
{
    const QImage thumb = QMToolbarView::ringAndDiscImage(QColor(0xF5, 0xD5, 0x46), QColor(0xD5, 0xD5, 0xD4), 16, 3, 2);
    // The disc plus a ring on both sides, at two pixels per point: (16 + 2 * 3) * 2 = 44.
    ASSERT_EQ(thumb.size(), QSize(44, 44));
    EXPECT_EQ(thumb.devicePixelRatio(), 2.0);
    EXPECT_EQ(thumb.pixelColor(22, 22), QColor(0xF5, 0xD5, 0x46));
    EXPECT_EQ(thumb.pixelColor(39, 22), QColor(0xD5, 0xD5, 0xD4));  // 8.5 to 9 points out: the ring
    EXPECT_EQ(qAlpha(thumb.pixel(43, 22)), 0);                        // beyond the ring
    EXPECT_EQ(qAlpha(thumb.pixel(0, 0)), 0);
}

TEST(TitleBar, ButtonsUndoAndRedoOnlyWhenEnabled)
{
    TopTitleView title;
    title.resize(100, 44);
    title.show();
    QList<bool> calls;
    title.unDoIt = [&](bool undo) { calls.append(undo); };

    EXPECT_FALSE(title.leftButton()->isEnabled());
    EXPECT_FALSE(title.rightButton()->isEnabled());
    EXPECT_EQ(title.leftButton()->geometry(), QRect(0, 0, 50, 44));
    EXPECT_EQ(title.rightButton()->geometry(), QRect(50, 0, 50, 44));
    click(title.leftButton());
    click(title.rightButton());
    EXPECT_TRUE(calls.isEmpty());

    // A disabled button must look unavailable next to an enabled one.
    const auto brightest = [](const QImage& image) {
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                most = std::max(most, qGray(image.pixel(x, y)) * qAlpha(image.pixel(x, y)) / 255);
        return most;
    };
    // Only the left button is enabled, which leaves the right one as the disabled sample.
    title.leftButton()->setEnabled(true);
    const int enabled = brightest(render(title.leftButton()));
    const int disabled = brightest(render(title.rightButton()));
    EXPECT_GT(enabled, 200);
    EXPECT_LT(disabled, enabled / 2);

    title.leftButton()->setEnabled(true);
    title.rightButton()->setEnabled(true);
    click(title.leftButton());
    click(title.rightButton());
    // The left button reports true for undo, the right one false for redo.
    EXPECT_EQ(calls, (QList<bool>{true, false}));

    // Taps go through while a run is in progress: the history decides.
    BusyScope busy;
    click(title.leftButton());
    EXPECT_EQ(calls, (QList<bool>{true, false, true}));
}
