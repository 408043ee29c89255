#pragma once
// The lasso tool's selection: a path of straight-line loops in overlay
// points, one per gesture, closed when the gesture ends. Its mask fills the
// path in white on black by the non-zero winding rule (an open loop is filled
// as if closed); its crop and merge rectangles are padded in proportion to
// the selection's size. A begin or move without a location changes nothing.
// No mask comes back when the overlay has no area or the image cannot be
// allocated.

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class LassoSelection {
public:
    LassoSelection();

    void touchBegan(std::optional<QPointF> point);
    void touchMoved(std::optional<QPointF> point);
    // Always reported.
    bool touchEnded();

    std::optional<QImage> selectionMask(QSizeF bounds, double scale) const;
    QRectF cropRect(QSizeF bounds) const;
    QRectF mergeRect(QSizeF bounds) const;
    void clearSelection();

    const QPainterPath& path() const { return m_path; }
    bool isDrawingDone() const { return m_isDrawingDone; }

    static double cropPad(double longestSide);
    static double mergePad(double longestSide);

private:
    QPainterPath m_path;
    bool m_isDrawingDone = false;
    bool m_begun = false;  // a loop has been started since the last clear
};
