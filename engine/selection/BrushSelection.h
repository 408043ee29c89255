#pragma once
// The brush tool's selection: strokes collected from the overlay's touches in
// overlay points. It answers the edit session with a mask (white strokes on
// black, at the screen scale the caller gives) and with normalized crop and
// merge rectangles padded by the brush's own width. Touch phases may arrive
// without a location; a begin or move without one changes nothing. No mask
// comes back when the overlay has no area or the image cannot be allocated;
// an empty selection gives an all-black mask and zero rectangles.

#include "engine/selection/Line.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class BrushSelection {
public:
    void touchBegan(std::optional<QPointF> point);
    void touchMoved(std::optional<QPointF> point);
    // Whether the end of the stroke is to be reported to the edit screen.
    bool touchEnded(std::optional<QPointF> point);

    std::optional<QImage> selectionMask(QSizeF bounds, double scale) const;
    QRectF cropRect(QSizeF bounds) const;
    QRectF mergeRect(QSizeF bounds) const;
    void clearSelection();

    const QList<Line>& lines() const { return m_lines; }
    const std::optional<Line>& currentLine() const { return m_currentLine; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }

    static double cropPad(double lineWidth);
    static double mergePad(double lineWidth);

private:
    std::optional<QRectF> baseBox() const;

    QList<Line> m_lines;
    std::optional<Line> m_currentLine;
    double m_lineWidth = 10;
};
