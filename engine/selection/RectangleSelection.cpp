/*
 * Stores the two ends of a drag and derives a box and its outline path from them in one step. The
 * mask and rectangle queries read that stored box, so a touch has no effect on them until
 * updateRectangle() has run. Both pads follow the box's longer side.
 */
#include "engine/selection/RectangleSelection.h"

#include "engine/selection/SelectionGeometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void RectangleSelection::touchBegan(std::optional<QPointF> point)
{
    m_startPoint = point;
}

void RectangleSelection::touchMoved(std::optional<QPointF> point)
{
    m_currentPoint = point;
}

bool RectangleSelection::touchEnded(std::optional<QPointF> point)
{
    m_currentPoint = point;
    return true;
}

void RectangleSelection::updateRectangle()
{
    // With either end missing, the previous box and outline stay in place.
    if (!m_startPoint || !m_currentPoint)
        return;
    const QPointF a = *m_startPoint;
    const QPointF b = *m_currentPoint;
    // Taking minima and absolute differences lets the drag run in any direction: (50, 10) to (20,
    // 40) gives a 30 x 30 box at (20, 10).
    m_rectangle = QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()),
                         std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
    QPainterPath outline;
    outline.addRect(*m_rectangle);
    m_rectanglePath = outline;
}

std::optional<QImage> RectangleSelection::selectionMask(QSizeF bounds, double scale) const
{
    if (!m_rectangle)
        return std::nullopt;
    auto mask = selection::blankMask(bounds, scale);
    if (!mask)
        return std::nullopt;

    QPainter painter(&*mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(*m_rectangle, Qt::white);
    painter.end();
    return mask;
}

double RectangleSelection::cropPad(double longestSide)
{
    return longestSide / 3;
}

double RectangleSelection::mergePad(double longestSide)
{
    // A third of the side counts up to side 30, then the cap holds: 15 gives 5, 90 gives 10.
    return std::min(longestSide / 3, 10.0);
}

// Only asked for after a mask was made, so the box is there; without one the
// zero rectangle is the safe answer.
QRectF RectangleSelection::cropRect(QSizeF bounds) const
{
    if (!m_rectangle)
        return QRectF(0, 0, 0, 0);
    const double m = std::max(m_rectangle->width(), m_rectangle->height());
    return selection::outsetNormalized(*m_rectangle, cropPad(m), bounds);
}

QRectF RectangleSelection::mergeRect(QSizeF bounds) const
{
    if (!m_rectangle)
        return QRectF(0, 0, 0, 0);
    const double m = std::max(m_rectangle->width(), m_rectangle->height());
    return selection::outsetNormalized(*m_rectangle, mergePad(m), bounds);
}

void RectangleSelection::clearSelection()
{
    // The outline empties at once, without waiting for the next update.
    if (m_rectanglePath)
        m_rectanglePath = QPainterPath();
    // The points go to the origin rather than to nullopt: updateRectangle() returns early on a
    // missing point and would keep the old box.
    m_startPoint = QPointF(0, 0);
    m_currentPoint = QPointF(0, 0);
}
