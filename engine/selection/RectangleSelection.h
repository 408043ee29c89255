#pragma once
// The rectangle tool's selection: the box spanned by where a drag began and
// where it is now, in overlay points. The box is only recomputed by
// updateRectangle(), which the overlay runs at each drawing pass, so the
// session reads the box of the last pass. The mask is the box in white on
// black; the crop and merge rectangles are padded in proportion to its size.
// No mask comes back before any pass has seen both points, when the overlay
// has no area or when the image cannot be allocated; the rectangles are then
// zero.

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class RectangleSelection {
public:
    // A missing location is recorded as such.
    void touchBegan(std::optional<QPointF> point);
    void touchMoved(std::optional<QPointF> point);
    // Always reported.
    bool touchEnded(std::optional<QPointF> point);

    void updateRectangle();

    std::optional<QImage> selectionMask(QSizeF bounds, double scale) const;
    QRectF cropRect(QSizeF bounds) const;
    QRectF mergeRect(QSizeF bounds) const;
    // Leaves the box as it is: the next drawing pass turns it into the empty
    // box at the origin.
    void clearSelection();

    const std::optional<QPointF>& startPoint() const { return m_startPoint; }
    const std::optional<QPointF>& currentPoint() const { return m_currentPoint; }
    const std::optional<QRectF>& rectangle() const { return m_rectangle; }
    const std::optional<QPainterPath>& rectanglePath() const { return m_rectanglePath; }

    static double cropPad(double longestSide);
    static double mergePad(double longestSide);

private:
    std::optional<QPointF> m_startPoint;
    std::optional<QPointF> m_currentPoint;
    std::optional<QRectF> m_rectangle;
    std::optional<QPainterPath> m_rectanglePath;
};
