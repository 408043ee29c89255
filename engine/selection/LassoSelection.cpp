/*
 * Builds one painter path from lasso gestures and fills it to make the mask. A begin opens a
 * subpath, moves add edges and the end closes it, so loops accumulate until a clear. The
 * rectangles start from the path's control-point box, which for straight edges is its bounding
 * box.
 */
#include "engine/selection/LassoSelection.h"

#include "engine/selection/SelectionGeometry.h"

#include <QPainter>

#include <algorithm>

LassoSelection::LassoSelection()
{
    // Loops drawn in the same direction stay selected where they overlap; Qt's default odd-even
    // rule would leave a hole there.
    m_path.setFillRule(Qt::WindingFill);
}

void LassoSelection::touchBegan(std::optional<QPointF> point)
{
    if (!point)
        return;
    m_isDrawingDone = false;
    m_path.moveTo(*point);
    m_begun = true;
}

void LassoSelection::touchMoved(std::optional<QPointF> point)
{
    // A path with no loop begun would start the line at the origin; a move
    // that no begin announced (or that outlived a clear) is part of no loop.
    if (point && m_begun)
        m_path.lineTo(*point);
}

bool LassoSelection::touchEnded()
{
    m_path.closeSubpath();
    m_isDrawingDone = true;
    return true;
}

std::optional<QImage> LassoSelection::selectionMask(QSizeF bounds, double scale) const
{
    auto mask = selection::blankMask(bounds, scale);
    if (!mask)
        return std::nullopt;

    QPainter painter(&*mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_path, Qt::white);
    painter.end();
    return mask;
}

double LassoSelection::cropPad(double longestSide)
{
    return 0.25 * longestSide;
}

double LassoSelection::mergePad(double longestSide)
{
    // The cap is reached at a side of 40: side 20 gives 5, side 100 gives 10.
    return std::min(0.25 * longestSide, 10.0);
}

QRectF LassoSelection::cropRect(QSizeF bounds) const
{
    const QRectF base = m_path.controlPointRect();
    // The longer side sets the pad for both axes, so a 100 x 20 selection grows by 25 on all four
    // sides before clamping.
    return selection::outsetNormalized(base, cropPad(std::max(base.width(), base.height())), bounds);
}

QRectF LassoSelection::mergeRect(QSizeF bounds) const
{
    const QRectF base = m_path.controlPointRect();
    return selection::outsetNormalized(base, mergePad(std::max(base.width(), base.height())), bounds);
}

void LassoSelection::clearSelection()
{
    // A new path comes with the odd-even rule, so the winding rule has to be set again.
    m_path = QPainterPath();
    m_path.setFillRule(Qt::WindingFill);
    m_begun = false;
}
