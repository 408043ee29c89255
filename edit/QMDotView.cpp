#include "edit/QMDotView.h"

#include "edit/OverlayColors.h"

#include <QPainter>
#include <QPainterPath>

QMDotView::QMDotView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void QMDotView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole view, rim included, is half transparent.
    painter.setOpacity(0.5);
    const QRectF bounds = QRectF(rect());
    const double radius = bounds.width() / 2;
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.setClipPath(shape);
    painter.fillPath(shape, overlay::yellow());
    // A 2-point rim inside the edge: stroke the outline twice as wide and let
    // the clip keep the inner half.
    painter.strokePath(shape, QPen(Qt::white, 4));
}
