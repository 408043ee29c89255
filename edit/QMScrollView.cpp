/*
 * Turns wheel, mouse, touchpad and touch input into two operations: a zoom about an anchor point
 * and a pan of the scroll bars. Zoom requests end in setZoomScale, which clamps the scale, has
 * sizeContent resize the content and then scrolls so that the anchor stays put. Pans end in panBy,
 * which leaves it to the scroll bars to stop at the edges. Touch handling applies to the widgets
 * passed to watchContent, while native gestures are also taken from the viewport itself. The
 * middle-drag and pinch states live across events and are reset when the button or the fingers go
 * up.
 */
#include "edit/QMScrollView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QTouchEvent>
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
    // sizeContent owns the content's size. With a resizable widget the scroll area would fit it to
    // the viewport and undo the zoom.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    // Scroll bars would take room from the viewport and change the content's
    // size; panning is by wheel and middle drag instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The photo covers only its aspect-fit part; the rest shows the screen's background.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    // Two fingers pinch and pan through handleTouch; the stock two-finger pan
    // gesture would move the content a second time.
    viewport()->ungrabGesture(Qt::PanGesture);
}

// Re-applies the current zoom so that it obeys the new limit at once: at zoom 1, a new minimum of
// 1.5 magnifies the content to 1.5.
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
    // std::clamp needs its lower bound not to exceed the upper, which the inner max ensures. A
    // minimum of 5 with a maximum of 4 gives 5.
    scale = std::clamp(scale, m_minimumZoom, std::max(m_minimumZoom, m_maximumZoom));
    if (!widget()) {
        // Without content the scale is only remembered, and didZoom is not emitted.
        m_zoom = scale;
        return;
    }
    const QPointF at = anchor.value_or(QRectF(viewport()->rect()).center());
    // The content point under the anchor, as a fraction of the content.
    const QSizeF before = widget()->size();
    // With a 400-pixel-wide viewport at zoom 1 and an anchor at x = 100, the fraction is 0.25. At
    // zoom 2 the content is 800 wide, so the bar goes to 0.25 * 800 - 100 = 100 and the same point
    // is under the anchor again.
    const QPointF contentAt(horizontalScrollBar()->value() + at.x(), verticalScrollBar()->value() + at.y());
    const QPointF fraction(before.width() > 0 ? contentAt.x() / before.width() : 0.5,
                           before.height() > 0 ? contentAt.y() / before.height() : 0.5);
    const bool changed = scale != m_zoom;
    // Must be stored before sizeContent, which reads it.
    m_zoom = scale;
    sizeContent();
    const QSizeF after = widget()->size();
    // Comes after the resize, because setValue clamps to a range that follows the content's size.
    // That clamping also means the anchor can slip near the content's edges.
    horizontalScrollBar()->setValue(int(std::lround(fraction.x() * after.width() - at.x())));
    verticalScrollBar()->setValue(int(std::lround(fraction.y() * after.height() - at.y())));
    // A viewport resize arrives here with an unchanged scale and stays silent. Listeners otherwise
    // run once size and scroll position are final.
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
    // Same scale, new viewport: this makes the content follow the viewport's size.
    setZoomScale(m_zoom);
}

void QMScrollView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // The pixel delta stands in when there is no vertical angle delta. Since the factor is a
        // power of two, a notch up and a notch down cancel out.
        const int units = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
        setZoomScale(m_zoom * std::pow(2.0, units * kWheelZoomPerUnit),
                     viewport()->mapFrom(this, event->position().toPoint()));
        event->accept();
        return;
    }
    // Left unaccepted so that a parent widget can use the wheel when there is nothing to pan.
    if (m_zoom <= m_minimumZoom) {
        event->ignore();
        return;
    }
    QPoint delta = event->pixelDelta();
    if (delta.isNull())
        delta = event->angleDelta() / kWheelPanDivisor;
    if (event->modifiers() & Qt::ShiftModifier)
        delta = QPoint(delta.y(), delta.x());
    // A positive wheel delta means towards the top or left, where the bar values are lower, hence
    // the sign.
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
        // Dragging right makes this difference negative and lowers the bar value, so the content
        // follows the pointer. Updating m_panFrom makes the next move count from here.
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
        // The gesture's value is a relative change since the last event: 0.1 at zoom 2 gives 2.2.
        setZoomScale(m_zoom * (1.0 + gesture->value()), at);
        break;
    }
    case Qt::SmartZoomNativeGesture:
        // Toggles between the minimum and 2, the latter still subject to the clamp in
        // setZoomScale.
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
    if (!watched->isWidgetType())
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::NativeGesture:
        return handleNativeGesture(event);
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (handleTouch(static_cast<QWidget*>(watched), event))
            return true;
        break;
    default:
        break;
    }
    // The base filter must still see what is not consumed here, since it watches the content
    // widget's resizes to update the scroll ranges.
    return QScrollArea::eventFilter(watched, event);
}

// Tracks the fingers of a sequence and takes it over once two are down. Until then it returns
// false, so the widget gets the events itself.
bool QMScrollView::handleTouch(QWidget* widget, QEvent* event)
{
    if (m_cancelling)
        return false;  // our own cancel, on its way to the widget
    auto* touch = static_cast<QTouchEvent*>(event);
    const bool sequenceEnds = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
    QList<QPointF> down;
    for (const QEventPoint& point : touch->points()) {
        if (point.state() == QEventPoint::Released) {
            m_touchPositions.remove(point.id());
            continue;
        }
        // A finger that did not move may come without a position.
        if (point.state() != QEventPoint::Stationary || !m_touchPositions.contains(point.id()))
            m_touchPositions[point.id()] = viewport()->mapFromGlobal(point.globalPosition());
        down.append(m_touchPositions.value(point.id()));
    }
    if (sequenceEnds)
        m_touchPositions.clear();

    if (!m_touchTakenOver) {
        if (down.size() < 2 || sequenceEnds)
            return false;  // one finger draws
        m_touchTakenOver = true;
        // The first finger may have begun a stroke; it must not end in an erase.
        QTouchEvent cancel(QEvent::TouchCancel, touch->pointingDevice(), touch->modifiers());
        // sendEvent runs this filter again before it returns. Without the flag the cancel would
        // count as the end of the sequence, be swallowed here and clear the takeover just made.
        m_cancelling = true;
        QCoreApplication::sendEvent(widget, &cancel);
        m_cancelling = false;
    }
    if (sequenceEnds) {
        m_touchTakenOver = false;
        m_pinch.reset();
        event->accept();
        return true;
    }
    if (down.size() >= 2) {
        const QPointF a = down.at(0), b = down.at(1);
        const QPointF centre = (a + b) / 2;
        const double distance = std::hypot(a.x() - b.x(), a.y() - b.y());
        // The first event with two fingers only records the baseline. A zero distance is replaced
        // too, as it is the divisor below.
        if (!m_pinch || m_pinch->startDistance <= 0) {
            m_pinch = Pinch{distance, m_zoom, centre};
        } else {
            // The scale is taken from the start of the pinch, so rounding does not build up:
            // fingers going from 100 to 150 apart at start zoom 2 give 3. The pan then adds the
            // midpoint's own movement.
            setZoomScale(m_pinch->startZoom * distance / m_pinch->startDistance, centre);
            const QPointF moved = m_pinch->lastCentre - centre;
            panBy(QPoint(int(std::lround(moved.x())), int(std::lround(moved.y()))));
            m_pinch->lastCentre = centre;
        }
    } else {
        // Back to one finger: nothing moves until a second lands again.
        m_pinch.reset();
    }
    event->accept();
    return true;
}
