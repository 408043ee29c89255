#include "edit/QMMagnifierView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

QMMagnifierView::QMMagnifierView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void QMMagnifierView::setViewToMagnify(QWidget* view)
{
    m_viewToMagnify = view;
    update();
}

void QMMagnifierView::setTouchPoint(QPointF point)
{
    m_touchPoint = point;
    update();
}

void QMMagnifierView::paintEvent(QPaintEvent*)
{
    // Copying a parent paints its children, this loupe among them; that
    // nested pass must leave the loupe out instead of recursing.
    if (m_copying || !m_viewToMagnify)
        return;

    // Only the patch that ends up inside the loupe is copied.
    const QSizeF half(width() / (2 * kMagnification), height() / (2 * kMagnification));
    const QRect source = QRectF(m_touchPoint - QPointF(half.width(), half.height()), half * 2)
                             .toAlignedRect()
                             .intersected(m_viewToMagnify->rect());
    QPixmap copy;
    if (!source.isEmpty()) {
        m_copying = true;
        copy = m_viewToMagnify->grab(source);
        m_copying = false;
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = QRectF(rect());
    const double radius = std::min(bounds.width(), bounds.height()) / 2;
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius, radius);

    painter.save();
    painter.setClipPath(clip);
    painter.fillPath(clip, palette().window());
    painter.translate(bounds.width() / 2, bounds.height() / 2);
    painter.scale(kMagnification, kMagnification);
    painter.translate(-m_touchPoint);
    if (!copy.isNull())
        painter.drawPixmap(QPointF(source.topLeft()), copy);
    painter.restore();

    // The rim sits inside the bounds, as a layer border does.
    QPen rim(Qt::white, 1);
    painter.setPen(rim);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}
