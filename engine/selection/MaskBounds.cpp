/*
 * Derives a selection from mask pixels alone, with no strokes or paths to go by. The mask is
 * converted to grey, thresholded and boxed, and the box is then padded by the static rules of the
 * chosen tool's class. Box and bounds are both in mask pixels, so the normalized rectangles do not
 * depend on a screen scale.
 */
#include "engine/selection/MaskBounds.h"

#include "engine/ImageMat.h"
#include "engine/selection/BrushSelection.h"
#include "engine/selection/LassoSelection.h"
#include "engine/selection/RectangleSelection.h"
#include "engine/selection/SelectionGeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

std::optional<MaskBounds::Selection> MaskBounds::fromMask(const QImage& mask, BrushMode tool, double brushWidth,
                                                          QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<Selection> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (mask.isNull())
        return fail(QStringLiteral("the mask is empty"));

    Selection out;
    out.mask = mask.convertToFormat(QImage::Format_Grayscale8);
    if (out.mask.isNull())
        return fail(QStringLiteral("the mask could not be converted (out of memory?)"));
    // The mask counts as one point per pixel, so a ratio carried over from the source image must
    // not remain.
    out.mask.setDevicePixelRatio(1.0);
    cv::Mat m = imagemat::view(out.mask);
    // Source and destination are the same matrix. Values strictly above 127 become 255, so 127
    // turns black and 128 white.
    cv::threshold(m, m, 127, 255, cv::THRESH_BINARY);

    const cv::Rect box = cv::boundingRect(m);
    if (box.empty())
        return fail(QStringLiteral("the mask selects nothing (no white pixels)"));
    out.baseBox = QRectF(box.x, box.y, box.width, box.height);

    const QSizeF bounds(out.mask.width(), out.mask.height());
    const double longest = std::max(out.baseBox.width(), out.baseBox.height());
    double cropPad = 0;
    double mergePad = 0;
    // The brush pads follow the brush width, the other two the box's longer side. A 90 x 30 box
    // gets a crop pad of 22.5 for the lasso and 30 for the rectangle; both merge pads are 10.
    switch (tool) {
    case BrushMode::brush:
        cropPad = BrushSelection::cropPad(brushWidth);
        mergePad = BrushSelection::mergePad(brushWidth);
        break;
    case BrushMode::lasso:
        cropPad = LassoSelection::cropPad(longest);
        mergePad = LassoSelection::mergePad(longest);
        break;
    case BrushMode::rectangle:
        cropPad = RectangleSelection::cropPad(longest);
        mergePad = RectangleSelection::mergePad(longest);
        break;
    }
    out.cropRect = selection::outsetNormalized(out.baseBox, cropPad, bounds);
    out.mergeRect = selection::outsetNormalized(out.baseBox, mergePad, bounds);
    return out;
}
