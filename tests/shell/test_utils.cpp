#include "shell/QMUtils.h"

#include "support/TestSupport.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

TEST(ColorFromHex, ScanningRules)
{
    struct Case {
        const char* text;
        int r, g, b, a;  // r < 0: no colour
    } cases[] = {
        {"1d1d1d", 29, 29, 29, 255},
        {"#1d1d1d", 29, 29, 29, 255},
        {"  1d1d1d\n", 29, 29, 29, 255},
        {"\t#1D1D1D \n", 29, 29, 29, 255},
        {"1d1d1dff", 29, 29, 29, 255},
        {"F5D54680", 245, 213, 70, 128},
        {"", -1, 0, 0, 0},
        {"#", -1, 0, 0, 0},
        {"12345", -1, 0, 0, 0},
        {"1234567", -1, 0, 0, 0},
        {"##1d1d1d", -1, 0, 0, 0},
        {"1d1d1d1d1d", -1, 0, 0, 0},
        {"zzzzzz", 0, 0, 0, 255},       // no digit: opaque black
        {"abzzzz", 0, 0, 0, 0xab},      // only the leading run "ab" is read
        {"0x1d1d", 0, 0x1d, 0x1d, 255}, // "0x" accepted: reads 0x1d1dFF
        {"0xzzzz", 0, 0, 0, 0},         // "0x" without a digit: its "0" is the run
        {"\xef\xbc\x91\xef\xbc\x92\xef\xbc\x93\xef\xbc\x94\xef\xbc\x95\xef\xbc\x96", 0, 0, 0, 255},  // full-width digits are no hex
    };
    for (const Case& c : cases) {
        const std::optional<QColor> color = QMUtils::colorFromHex(QString::fromUtf8(c.text));
        if (c.r < 0) {
            EXPECT_FALSE(color.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(color.has_value()) << c.text;
        EXPECT_EQ(*color, QColor(c.r, c.g, c.b, c.a)) << c.text;
    }
}

TEST(SharedValues, AreStableAndThemeIsTheAccentYellow)
{
    EXPECT_EQ(QMUtils::themeColor(), std::optional<QColor>(QColor(0xF5, 0xD5, 0x46)));
    const double w = QMUtils::screenWidth();
    EXPECT_GT(w, 0.0);  // the offscreen platform has a screen
    EXPECT_EQ(QMUtils::screenWidth(), w);
    EXPECT_EQ(QMUtils::isPad(), QMUtils::isPad());
}

// Where a stored point lands, in the bitmap's own coordinates (origin
// bottom-left, y up), for a displayed size W x H: the reference table.
using Landing = std::function<QPointF(double x, double y, double W, double H)>;

TEST(FixOrientation, EveryOrientationPutsEachPixelWhereTheTableSays)
{
    struct Case {
        ImageOrientation orientation;
        bool quarter;
        Landing land;
    } cases[] = {
        {ImageOrientation::down, false, [](double x, double y, double W, double H) { return QPointF(W - x, H - y); }},
        {ImageOrientation::left, true, [](double x, double y, double W, double) { return QPointF(W - y, x); }},
        {ImageOrientation::right, true, [](double x, double y, double, double H) { return QPointF(y, H - x); }},
        {ImageOrientation::upMirrored, false, [](double x, double y, double W, double) { return QPointF(W - x, y); }},
        {ImageOrientation::downMirrored, false, [](double x, double y, double, double H) { return QPointF(x, H - y); }},
        {ImageOrientation::leftMirrored, true, [](double x, double y, double W, double H) { return QPointF(W - y, H - x); }},
        {ImageOrientation::rightMirrored, true, [](double x, double y, double, double) { return QPointF(y, x); }},
    };
    const QImage stored = testsupport::patternImage(7, 4);  // not square, every pixel distinct
    for (const Case& c : cases) {
        const int W = c.quarter ? stored.height() : stored.width();
        const int H = c.quarter ? stored.width() : stored.height();
        const QImage out = QMUtils::fixOrientation(stored, c.orientation);
        ASSERT_EQ(out.size(), QSize(W, H)) << int(c.orientation);
        EXPECT_EQ(out.devicePixelRatio(), 1.0);
        int wrong = 0;
        for (int v = 0; v < stored.height(); ++v) {
            for (int u = 0; u < stored.width(); ++u) {
                const QPointF p = c.land(u + 0.5, stored.height() - (v + 0.5), W, H);
                const int col = int(std::floor(p.x()));
                const int row = int(std::floor(H - p.y()));
                wrong += out.pixel(col, row) != stored.pixel(u, v);
            }
        }
        EXPECT_EQ(wrong, 0) << "orientation " << int(c.orientation);  // exact: quarter turns and flips only
    }
}

TEST(FixOrientation, UpNullAndScaledImages)
{
    const QImage stored = testsupport::patternImage(8, 6);
    EXPECT_EQ(QMUtils::fixOrientation(stored, ImageOrientation::up).cacheKey(), stored.cacheKey());
    EXPECT_TRUE(QMUtils::fixOrientation(QImage(), ImageOrientation::right).isNull());

    // Shown 300 x 400 points at scale 2: one pixel per point comes back.
    const QImage retina = testsupport::solidImage(800, 600, Qt::red, 2.0);
    const QImage out = QMUtils::fixOrientation(retina, ImageOrientation::right);
    EXPECT_EQ(out.size(), QSize(300, 400));
    EXPECT_EQ(out.pixelColor(150, 200), QColor(Qt::red));
}

}  // namespace
