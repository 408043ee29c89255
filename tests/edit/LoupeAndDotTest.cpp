// The loupe copies the view under the finger enlarged 1.5 times around the
// touch point (leaving itself out of the copy); the dot stays a translucent
// yellow disc at any size.
#include "EditTestHelpers.h"

#include "edit/QMDotView.h"
#include "edit/QMMagnifierView.h"

#include <QPainter>

#include <algorithm>

#include <gtest/gtest.h>

using namespace edittest;

namespace {

// A black view with a red 10 x 10 square at (50, 50).
class Target : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.fillRect(QRect(50, 50, 10, 10), Qt::red);
    }
};

}  // namespace

TEST(Loupe, ShowsTheTouchPointEnlargedAtItsCentre)
{
    Target target;
    target.resize(400, 300);
    // The loupe sits inside the view it copies, over the copied area itself.
    auto* loupe = new QMMagnifierView(&target);
    loupe->setGeometry(20, 20, 100, 100);
    loupe->setViewToMagnify(&target);
    loupe->setTouchPoint(QPointF(55, 55));

    const QImage image = render(loupe);
    // The square spans +-5 points around the touch point: +-7.5 in the loupe.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(56, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60, 50), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(50, 40), QColor(Qt::black));
    // Round: the corners stay clear; the rim is white.
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    const QColor rim = image.pixelColor(50, 0);  // anti-aliased: within 8 of white
    EXPECT_GE(std::min({rim.red(), rim.green(), rim.blue()}), 247);
}

TEST(Loupe, DrawsNothingWithoutAViewToCopy)
{
    QMMagnifierView loupe;
    loupe.resize(100, 100);
    const QImage image = render(&loupe);
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0);
}

TEST(Dot, IsATranslucentYellowDiscAtAnySize)
{
    for (const int side : {10, 40, 100}) {
        SCOPED_TRACE(side);
        QMDotView dot;
        dot.resize(side, side);
        const QImage image = render(&dot);
        const QColor centre = image.pixelColor(side / 2, side / 2);
        EXPECT_NEAR(centre.alpha(), 128, 1);
        EXPECT_EQ(centre.red(), 255);
        EXPECT_EQ(centre.green(), 255);
        EXPECT_EQ(centre.blue(), 0);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(side - 1, side - 1)), 0);
        // The white rim lightens the edge.
        EXPECT_GT(image.pixelColor(side / 2, 0).blue(), 100);
    }
}
