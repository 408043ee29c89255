#include "engine/selection/Line.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

void Line::stroke(QPainter& painter, const QColor& color) const
{
    if (points.size() < 2)
        return;

    // The raster engine drops zero-length segments, caps included, so a tap
    // (whose line holds its point twice) would vanish; it must read as a dot.
    const QPointF first = points.first();
    if (std::all_of(points.cbegin(), points.cend(), [&](const QPointF& p) { return p == first; })) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(first, lineWidth / 2, lineWidth / 2);
        painter.restore();
        return;
    }

    QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(2);
    QPainterPath path(first);
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    painter.strokePath(path, pen);
}
