/*
 * Collects brush strokes and derives the mask and both rectangles from them. A begin opens the
 * current line, moves extend it, and the end copies it into the finished lines. The current line
 * stays set after that, and the mask paints it too, while the base box reads the finished lines
 * alone.
 */
#include "engine/selection/BrushSelection.h"

#include "engine/selection/SelectionGeometry.h"

#include <QPainter>

#include <algorithm>

void BrushSelection::touchBegan(std::optional<QPointF> point)
{
    if (!point)
        return;
    // A previous stroke that ended is already in m_lines; one that never
    // ended is dropped.
    m_currentLine = Line{{*point}, m_lineWidth};
}

void BrushSelection::touchMoved(std::optional<QPointF> point)
{
    if (point && m_currentLine)
        m_currentLine->points.append(*point);
}

bool BrushSelection::touchEnded(std::optional<QPointF> point)
{
    if (!m_currentLine)
        return true;

    // The finished stroke keeps the points it had; a tap's second point only
    // goes into m_currentLine so the live drawing shows a dot.
    const Line finished = *m_currentLine;
    if (finished.points.size() < 2) {
        // Without an end location, a one-point stroke is not stored and its end goes unreported.
        if (!point)
            return false;
        m_currentLine->points.append(*point);
    }
    m_lines.append(finished);
    return true;
}

std::optional<QImage> BrushSelection::selectionMask(QSizeF bounds, double scale) const
{
    auto mask = selection::blankMask(bounds, scale);
    if (!mask)
        return std::nullopt;

    QPainter painter(&*mask);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Line& line : m_lines)
        line.stroke(painter);
    // After a tap this line holds the point twice, which is what brings the dot into the mask; the
    // stored copy has one point and paints nothing.
    if (m_currentLine)
        m_currentLine->stroke(painter);
    painter.end();
    return mask;
}

std::optional<QRectF> BrushSelection::baseBox() const
{
    // Both corners are set together on the first point, so testing lo is enough. Points (10, 40)
    // and (30, 20) give lo (10, 20) and hi (30, 40).
    std::optional<QPointF> lo, hi;
    for (const Line& line : m_lines) {
        for (const QPointF& p : line.points) {
            if (!lo) {
                lo = hi = p;
                continue;
            }
            lo = QPointF(std::min(lo->x(), p.x()), std::min(lo->y(), p.y()));
            hi = QPointF(std::max(hi->x(), p.x()), std::max(hi->y(), p.y()));
        }
    }
    if (!lo)
        return std::nullopt;
    return QRectF(*lo, *hi);
}

double BrushSelection::cropPad(double lineWidth)
{
    // Width 40 gives 60 and width 60 gives 90, so the fixed pad takes over without a jump.
    return lineWidth > 60 ? 90 : 1.5 * lineWidth;
}

double BrushSelection::mergePad(double lineWidth)
{
    // The cap acts above width 90: 40 stays 40, 120 becomes 90. Merging thus never reaches further
    // than the crop.
    return std::min(lineWidth, cropPad(lineWidth));
}

QRectF BrushSelection::cropRect(QSizeF bounds) const
{
    const auto base = baseBox();
    return base ? selection::outsetNormalized(*base, cropPad(m_lineWidth), bounds) : QRectF(0, 0, 0, 0);
}

QRectF BrushSelection::mergeRect(QSizeF bounds) const
{
    const auto base = baseBox();
    return base ? selection::outsetNormalized(*base, mergePad(m_lineWidth), bounds) : QRectF(0, 0, 0, 0);
}

void BrushSelection::clearSelection()
{
    m_lines.clear();
    m_currentLine.reset();
}
