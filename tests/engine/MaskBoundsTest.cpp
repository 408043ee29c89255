/*
 * Checks that MaskBounds::fromMask() can recover a selection's crop and merge rectangles from the
 * mask image alone. Rectangles drawn by the selection models serve as the reference for two modes,
 * and pads worked out by hand for the brush. The crop and merge rectangles are fractions of the
 * mask's size, whereas baseBox is in mask pixels. The last test pins down which grey levels count
 * as selected.
 */
#include "engine/selection/LassoSelection.h"
#include "engine/selection/MaskBounds.h"
#include "engine/selection/RectangleSelection.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QSizeF kBounds(400, 300);

// Within a pixel and a half of the overlay: the mask's white pixels round
// the model's exact outline to whole pixels, anti-aliased rim included.
void expectClose(const QRectF& got, const QRectF& want, const char* what)
{
    // On 400 x 300 this allows 0.00375 across and 0.005 down. Width and height get twice that,
    // since both edges may be off in opposite directions.
    const double tx = 1.5 / kBounds.width(), ty = 1.5 / kBounds.height();
    EXPECT_NEAR(got.x(), want.x(), tx) << what;
    EXPECT_NEAR(got.y(), want.y(), ty) << what;
    EXPECT_NEAR(got.width(), want.width(), 2 * tx) << what;
    EXPECT_NEAR(got.height(), want.height(), 2 * ty) << what;
}

// A mask drawn by the app's own models gives back the models' rectangles.
TEST(MaskBounds, AgreesWithTheSelectionModelsThatDrewTheMask)
{
    RectangleSelection rect;
    rect.touchBegan(QPointF(300, 250));
    rect.touchMoved(QPointF(330, 40));  // touching nothing, growing past the right edge
    rect.touchEnded(QPointF(330, 40));
    rect.updateRectangle();
    const auto rectMask = rect.selectionMask(kBounds, 1.0);
    ASSERT_TRUE(rectMask);
    const auto fromRect = MaskBounds::fromMask(*rectMask, BrushMode::rectangle, 40);
    ASSERT_TRUE(fromRect);
    expectClose(fromRect->cropRect, rect.cropRect(kBounds), "rectangle crop");
    expectClose(fromRect->mergeRect, rect.mergeRect(kBounds), "rectangle merge");

    LassoSelection lasso;
    // The points span x 5 to 120 and y 20 to 140, so a pad wider than 5 reaches past the left
    // edge.
    lasso.touchBegan(QPointF(5, 20));
    for (QPointF p : {QPointF(120, 35), QPointF(90, 140), QPointF(30, 110)})
        lasso.touchMoved(p);
    lasso.touchEnded();
    const auto lassoMask = lasso.selectionMask(kBounds, 1.0);
    ASSERT_TRUE(lassoMask);
    const auto fromLasso = MaskBounds::fromMask(*lassoMask, BrushMode::lasso, 40);
    ASSERT_TRUE(fromLasso);
    expectClose(fromLasso->cropRect, lasso.cropRect(kBounds), "lasso crop");
    expectClose(fromLasso->mergeRect, lasso.mergeRect(kBounds), "lasso merge");
}

// The brush pads go by the brush width around the white pixels.
TEST(MaskBounds, BrushPadsFollowTheBrushWidth)
{
    QImage mask(400, 300, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter(&mask).fillRect(QRect(200, 100, 50, 20), Qt::white);
    // The two widths lie on either side of the switch at 60. Width 20 gives a crop pad of 30 and a
    // merge pad of 20; width 80 gives 90 and 80. Even the pad of 90 spans only x 110 to 340 and y
    // 10 to 210, so clipping at the mask's edges plays no part.
    for (double width : {20.0, 80.0}) {
        const auto sel = MaskBounds::fromMask(mask, BrushMode::brush, width);
        ASSERT_TRUE(sel);
        EXPECT_EQ(sel->baseBox, QRectF(200, 100, 50, 20));
        const double crop = width > 60 ? 90 : 1.5 * width;
        const double merge = std::min(width, crop);
        expectClose(sel->cropRect, QRectF((200 - crop) / 400, (100 - crop) / 300, (50 + 2 * crop) / 400,
                                          (20 + 2 * crop) / 300), "brush crop");
        expectClose(sel->mergeRect, QRectF((200 - merge) / 400, (100 - merge) / 300, (50 + 2 * merge) / 400,
                                           (20 + 2 * merge) / 300), "brush merge");
    }
}

TEST(MaskBounds, DimGreysAndBlackSelectNothing)
{
    QImage mask(80, 60, QImage::Format_Grayscale8);
    mask.fill(0);
    QString why;
    EXPECT_FALSE(MaskBounds::fromMask(mask, BrushMode::lasso, 40, &why));
    EXPECT_FALSE(why.isEmpty());

    // Compression noise below the middle grey is not a selection.
    for (int y = 0; y < 60; y += 3)
        for (int x = 0; x < 80; x += 5)
            mask.scanLine(y)[x] = uchar((x * 7 + y) % 120);
    // The remainder keeps the noise at 119 or less, so no pixel reaches the middle grey.
    EXPECT_FALSE(MaskBounds::fromMask(mask, BrushMode::lasso, 40));
    // Replaces a noise pixel of value 70, since (40 * 7 + 30) % 120 is 70. The 1 x 1 box expected
    // below shows that the remaining noise does not widen the selection.
    mask.scanLine(30)[40] = 200;
    const auto sel = MaskBounds::fromMask(mask, BrushMode::lasso, 40);
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->baseBox, QRectF(40, 30, 1, 1));
    // The returned mask is pure black and white: the 200 becomes 255, and the noise value 35 at
    // (5, 0) becomes 0.
    EXPECT_EQ(sel->mask.constScanLine(30)[40], 255);
    EXPECT_EQ(sel->mask.constScanLine(0)[5], 0);
}

}  // namespace
