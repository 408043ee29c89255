/*
 * Renders the nine-square loading placeholder offscreen and judges both the squares and the
 * shimmer over them from pixels, geometry and the widget tree. A helper builds a shown
 * placeholder, the shared shimmer covers it, and the cover is then found through the shimmer or by
 * its tag. Because that shimmer outlives each test, tests that cover a placeholder uncover the
 * last one before it is destroyed. To compare frames, the cover's animation is paused and its
 * progress set by hand.
 */
#include "library/LoadingShimmer.h"
#include "library/QMMainLoadingView.h"
#include "library/ShimmerCover.h"
#include "platform/ui/ViewTag.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>

namespace {

// DrawChildren without DrawWindowBackground leaves every pixel that no child paints transparent,
// so alpha tells a gap from a square.
QImage render(QWidget* w)
{
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Shows the view and runs pending events so that the layout for the new size is done before a test
// reads geometry. The side of 180 is three squares of 56 plus two gaps of 6.
std::unique_ptr<QMMainLoadingView> placeholder()
{
    auto view = std::make_unique<QMMainLoadingView>();
    view->resize(180, 180);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

TEST(LoadingView, NineSquaresWithSixPointGaps)
{
    auto view = placeholder();
    ASSERT_EQ(view->squares().size(), 9);
    for (int i = 0; i < 9; ++i) {
        const int r = i / 3;
        const int c = i % 3;
        // Squares repeat every 56 + 6 = 62 points: index 5 is row 1, column 2, so it starts at
        // (124, 62) and ends at x = 180.
        EXPECT_EQ(view->squares()[i]->geometry(), QRect(c * 62, r * 62, 56, 56)) << i;
    }
    const QImage img = render(view.get());
    EXPECT_EQ(img.pixelColor(10, 10), QColor(0x1d, 0x1d, 0x1d));
    EXPECT_EQ(qAlpha(img.pixel(58, 10)), 0);  // gaps and background stay clear
}

TEST(LoadingShimmer, OneCoverTaggedAndFreshForEachCovering)
{
    LoadingShimmer& shimmer = LoadingShimmer::shared();
    EXPECT_EQ(&shimmer, &LoadingShimmer::shared());
    auto first = placeholder();
    auto second = placeholder();
    // A size unlike the first view's lets the later path check tell the two coverings apart, 120
    // against 180.
    second->resize(120, 120);
    QCoreApplication::processEvents();

    shimmer.startCovering(first.get());
    // The QPointer turns null when the cover is deleted, which later proves that moving to another
    // view destroys the old cover rather than hiding it.
    QPointer<ShimmerCover> firstCover = shimmer.viewCover();
    ASSERT_TRUE(firstCover);
    EXPECT_EQ(ViewTag::find(first.get(), LoadingShimmer::coverTag), firstCover.data());
    EXPECT_EQ(firstCover->geometry(), first->rect());
    EXPECT_EQ(shimmer.coverablePath().boundingRect(), QRectF(0, 0, 180, 180));
    EXPECT_EQ(firstCover->animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(firstCover->animation()->duration(), 900);

    shimmer.startCovering(first.get());  // again: still one cover
    EXPECT_EQ(first->findChildren<ShimmerCover*>().size(), 1);

    shimmer.startCovering(second.get());
    EXPECT_EQ(ViewTag::find(first.get(), LoadingShimmer::coverTag), nullptr);  // moved off the first
    EXPECT_EQ(first->findChildren<QWidget*>().size(), 9);                       // its squares stay
    ASSERT_NE(ViewTag::find(second.get(), LoadingShimmer::coverTag), nullptr);
    EXPECT_TRUE(firstCover.isNull());
    // Outlines of this covering only, not added to the earlier ones.
    EXPECT_EQ(shimmer.coverablePath().boundingRect(), QRectF(0, 0, 120, 120));

    shimmer.stopCovering(second.get());
    EXPECT_EQ(ViewTag::find(second.get(), LoadingShimmer::coverTag), nullptr);
    EXPECT_EQ(second->findChildren<QWidget*>().size(), 9);
    shimmer.stopCovering(second.get());  // not covered: nothing happens
    EXPECT_EQ(second->findChildren<QWidget*>().size(), 9);
}

TEST(LoadingShimmer, AViewWithoutSubviewsIsNotCovered)
{
    QWidget empty;
    empty.resize(100, 100);
    LoadingShimmer::shared().stopCovering(&empty);
    LoadingShimmer::shared().startCovering(&empty);
    EXPECT_EQ(ViewTag::find(&empty, LoadingShimmer::coverTag), nullptr);
    EXPECT_TRUE(empty.children().isEmpty());
}

TEST(LoadingShimmer, TheBandMovesInsideTheSquaresOnly)
{
    // Stops at the start and end of a sweep, as fractions of the view width.
    const QList<double> start = ShimmerCover::stopPositions(0.0, 1.0);
    const QList<double> end = ShimmerCover::stopPositions(1.0, 1.0);
    // Taken by index, the second stop runs from -5.32 to 1.4 over a sweep while the last one holds
    // at 1.96.
    const double from[] = {-5.32, -5.32, -1.4, -0.84, 1.96};
    const double to[] = {-1.4, 1.4, 1.4, 1.96, 1.96};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(start[i], from[i], 1e-9);
        EXPECT_NEAR(end[i], to[i], 1e-9);
    }

    auto view = placeholder();
    LoadingShimmer::shared().startCovering(view.get());
    ShimmerCover* cover = LoadingShimmer::shared().viewCover();
    ASSERT_NE(cover, nullptr);
    // A running animation would overwrite the progress set below, so it is paused before the two
    // frames are taken.
    cover->animation()->pause();
    cover->setProgress(0.55);
    const QImage a = render(view.get());
    cover->setProgress(0.75);
    const QImage b = render(view.get());

    int changedInside = 0;
    int changedOutside = 0;
    int brightest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Column 58 gives 58 and falls in a gap; column 62 gives 0 and starts the next square.
            const bool inSquare = x % 62 < 56 && y % 62 < 56;
            const bool changed = a.pixel(x, y) != b.pixel(x, y);
            (inSquare ? changedInside : changedOutside) += changed;
            if (inSquare)
                brightest = std::max(brightest, qRed(a.pixel(x, y)));
        }
    }
    // The squares hold 9 * 56 * 56 = 28224 pixels, so 1000 asks for a visible move without fixing
    // its exact extent.
    EXPECT_GT(changedInside, 1000);
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(brightest, 0x1d);      // a band lighter than the squares
    EXPECT_LE(brightest, 0x34 + 1);  // but never beyond its brightest stop

    if (!qEnvironmentVariableIsEmpty("QUILLMO_SCREENSHOT_DIR")) {
        const QString dir = qEnvironmentVariable("QUILLMO_SCREENSHOT_DIR");
        // Four frames of 180 with three gaps of 10 need 750 pixels, which this width covers; the
        // frames show progress 0.45, 0.57, 0.69 and 0.81.
        QImage strip(180 * 4 + 30, 180, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::black);
        QPainter p(&strip);
        for (int i = 0; i < 4; ++i) {
            cover->setProgress(0.45 + 0.12 * i);
            p.drawImage(i * 190, 0, render(view.get()));
        }
        p.end();
        strip.save(dir + QStringLiteral("/shimmer.png"));
    }
    // The shimmer is shared, so it lets go of the view before the view is destroyed at the end of
    // the scope.
    LoadingShimmer::shared().stopCovering(view.get());
}

}  // namespace
