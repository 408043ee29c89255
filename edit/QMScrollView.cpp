#include "edit/QMScrollView.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One wheel notch (120 units) zooms by 2^(1/4), about 19 %.
constexpr double kWheelZoomPerUnit = 1.0 / 480.0;
// One notch pans 60 pixels; touchpads give pixel deltas instead.
constexpr int kWheelPanDivisor = 2;

}  // namespace

QMScrollView::QMScrollView(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    // Scroll bars would take room from the viewport and change the content's
    // size; panning is by wheel and middle drag instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The photo covers only its aspect-fit part; the rest shows the screen's background.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
}

void QMScrollView::setMinimumZoomScale(double scale)
{
    m_minimumZoom = scale;
    setZoomScale(m_zoom);
}

void QMScrollView::setMaximumZoomScale(double scale)
{
    m_maximumZoom = scale;
    setZoomScale(m_zoom);
}

void QMScrollView::setZoomScale(double scale, std::optional<QPointF> anchor)
{
    scale = std::clamp(scale, m_minimumZoom, std::max(m_minimumZoom, m_maximumZoom));
    if (!widget()) {
        m_zoom = scale;
        return;
    }
    const QPointF at = anchor.value_or(QRectF(viewport()->rect()).center());
    // The content point under the anchor, as a fraction of the content.
    const QSizeF before = widget()->size();
    const QPointF contentAt(horizontalScrollBar()->value() + at.x(), verticalScrollBar()->value() + at.y());
    const QPointF fraction(before.width() > 0 ? contentAt.x() / before.width() : 0.5,
                           before.height() > 0 ? contentAt.y() / before.height() : 0.5);
    const bool changed = scale != m_zoom;
    m_zoom = scale;
    sizeContent();
    const QSizeF after = widget()->size();
    horizontalScrollBar()->setValue(int(std::lround(fraction.x() * after.width() - at.x())));
    verticalScrollBar()->setValue(int(std::lround(fraction.y() * after.height() - at.y())));
    if (changed)
        emit didZoom(m_zoom);
}

void QMScrollView::sizeContent()
{
    if (!widget())
        return;
    const QSize target(int(std::lround(viewport()->width() * m_zoom)), int(std::lround(viewport()->height() * m_zoom)));
    if (widget()->size() != target)
        widget()->resize(target);
}

void QMScrollView::panBy(QPoint delta)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
}

void QMScrollView::watchContent(QWidget* widget)
{
    if (widget)
        widget->installEventFilter(this);
}

void QMScrollView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    setZoomScale(m_zoom);
}

void QMScrollView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int units = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
        setZoomScale(m_zoom * std::pow(2.0, units * kWheelZoomPerUnit),
                     viewport()->mapFrom(this, event->position().toPoint()));
        event->accept();
        return;
    }
    if (m_zoom <= m_minimumZoom) {
        event->ignore();
        return;
    }
    QPoint delta = event->pixelDelta();
    if (delta.isNull())
        delta = event->angleDelta() / kWheelPanDivisor;
    if (event->modifiers() & Qt::ShiftModifier)
        delta = QPoint(delta.y(), delta.x());
    panBy(-delta);
    event->accept();
}

void QMScrollView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && m_zoom > m_minimumZoom) {
        m_panFrom = event->globalPosition().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QScrollArea::mousePressEvent(event);
}

void QMScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panFrom) {
        const QPoint now = event->globalPosition().toPoint();
        panBy(*m_panFrom - now);
        m_panFrom = now;
        event->accept();
        return;
    }
    QScrollArea::mouseMoveEvent(event);
}

void QMScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_panFrom && event->button() == Qt::MiddleButton) {
        m_panFrom.reset();
        viewport()->unsetCursor();
        event->accept();
        return;
    }
    QScrollArea::mouseReleaseEvent(event);
}

bool QMScrollView::handleNativeGesture(QEvent* event)
{
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    switch (gesture->gestureType()) {
    case Qt::ZoomNativeGesture: {
        const QPointF at = viewport()->mapFromGlobal(gesture->globalPosition());
        setZoomScale(m_zoom * (1.0 + gesture->value()), at);
        break;
    }
    case Qt::SmartZoomNativeGesture:
        setZoomScale(m_zoom > m_minimumZoom ? m_minimumZoom : 2.0, viewport()->mapFromGlobal(gesture->globalPosition()));
        break;
    default:
        break;
    }
    event->accept();
    return true;
}

bool QMScrollView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture)
        return handleNativeGesture(event);
    return QScrollArea::viewportEvent(event);
}

bool QMScrollView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::NativeGesture && watched->isWidgetType())
        return handleNativeGesture(event);
    return QScrollArea::eventFilter(watched, event);
}
