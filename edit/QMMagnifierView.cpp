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

namespace {

// Paints `widget` (whose origin lies at `origin` in the painter) and its
// descendants, except `skip`, clipped to `area` (painter coordinates). Only
// the widgets that contain `skip` are opened up; every other branch is
// rendered whole. Rendering the loupe from inside its own drawing pass would
// re-enter it, so it is left out rather than guarded.
void renderExcept(QWidget* widget, const QWidget* skip, QPainter& painter, QPoint origin, const QRect& area)
{
    if (widget == skip)
        return;
    const QRect source = area.translated(-origin).intersected(widget->rect());
    if (source.isEmpty())
        return;
    if (!widget->isAncestorOf(skip)) {
        widget->render(&painter, origin + source.topLeft(), QRegion(source),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return;
    }
    widget->render(&painter, origin + source.topLeft(), QRegion(source), QWidget::DrawWindowBackground);
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        renderExcept(child, skip, painter, origin + child->pos(), area);
    }
}

}  // namespace

void QMMagnifierView::paintEvent(QPaintEvent*)
{
    if (!m_viewToMagnify)
        return;

    // Only the patch that ends up inside the loupe is copied.
    const QSizeF half(width() / (2 * kMagnification), height() / (2 * kMagnification));
    const QRect source = QRectF(m_touchPoint - QPointF(half.width(), half.height()), half * 2)
                             .toAlignedRect()
                             .intersected(m_viewToMagnify->rect());
    QPixmap copy;
    if (!source.isEmpty()) {
        const double scale = devicePixelRatioF();
        copy = QPixmap(source.size() * scale);
        copy.setDevicePixelRatio(scale);
        copy.fill(Qt::transparent);
        QPainter copier(&copy);
        renderExcept(m_viewToMagnify, this, copier, -source.topLeft(), QRect(QPoint(0, 0), source.size()));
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
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}
