#pragma once
// One brush stroke: the touch locations in the order received and the width
// the brush had when the stroke began, both in overlay points. stroke() paints
// it (white for a mask, any colour for display); a stroke of one point paints
// nothing, one whose points all coincide paints a disc the size of its width.

#include <QColor>
#include <QList>
#include <QPointF>

class QPainter;

struct Line {
    QList<QPointF> points;
    double lineWidth = 10;

    void stroke(QPainter& painter, const QColor& color = Qt::white) const;
};
