/*
 * Left-button drags and the touch of one followed finger both end in dispatch, which drops the
 * phase while an image is being processed, divides the position by the content scale, tells the
 * point delegate and then calls handleTouch. A cancelled touch bypasses dispatch and clears the
 * selection instead, again only while idle. The pulse is separate: an opacity effect driven by an
 * endless animation, both held in QPointers because Qt deletes them on its own when they are
 * stopped or replaced.
 */
#include "edit/QMBaseDrawingView.h"

#include "engine/QMUtiValues.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTouchEvent>

QMBaseDrawingView::QMBaseDrawingView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setCursor(Qt::CrossCursor);
}

QMBaseDrawingView::~QMBaseDrawingView() = default;

void QMBaseDrawingView::setContentScale(double scale)
{
    // Written as a negated comparison so that NaN is refused along with zero and negatives;
    // boundsSize() and dispatch() divide by this value.
    if (!(scale > 0) || scale == m_contentScale)
        return;
    m_contentScale = scale;
    update();
}

QSizeF QMBaseDrawingView::boundsSize() const
{
    return QSizeF(width() / m_contentScale, height() / m_contentScale);
}

void QMBaseDrawingView::startPulsing()
{
    if (isPulsing())
        return;
    // stopPulsing() makes Qt delete the effect, which clears this pointer, so each new pulse after
    // a stop builds a fresh one.
    if (!m_opacity) {
        m_opacity = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_opacity);
    }
    m_pulse = new QPropertyAnimation(m_opacity, "opacity", this);
    m_pulse->setDuration(1000);
    m_pulse->setKeyValueAt(0.0, 1.0);
    m_pulse->setKeyValueAt(0.5, 0.0);
    m_pulse->setKeyValueAt(1.0, 1.0);
    m_pulse->setLoopCount(-1);
    m_pulse->start(QAbstractAnimation::DeleteWhenStopped);
}

void QMBaseDrawingView::stopPulsing()
{
    if (m_pulse)
        m_pulse->stop();
    // Dropping the effect rather than resetting it keeps idle drawing direct.
    if (m_opacity)
        setGraphicsEffect(nullptr);
}

bool QMBaseDrawingView::isPulsing() const
{
    return m_pulse && m_pulse->state() == QAbstractAnimation::Running;
}

void QMBaseDrawingView::dispatch(TouchPhase phase, std::optional<QPointF> widgetLocation)
{
    // A selection must not change while it is being erased.
    if (QMUtiValues::shared().isProcessingImg.load())
        return;

    std::optional<QPointF> location;
    if (widgetLocation)
        location = *widgetLocation / m_contentScale;

    if (auto* delegate = m_pointDelegate.get()) {
        // The end is reported as (0, 0) wherever the finger was lifted; the real location still
        // goes to handleTouch below.
        if (phase == TouchPhase::ended)
            delegate->touchPointChanged(QPointF(0, 0));
        else if (location)
            delegate->touchPointChanged(*location);
    }
    handleTouch(phase, location);
}

void QMBaseDrawingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_mouseTracking = true;
    dispatch(TouchPhase::began, event->position());
}

void QMBaseDrawingView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mouseTracking) {
        event->ignore();
        return;
    }
    dispatch(TouchPhase::moved, event->position());
}

void QMBaseDrawingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_mouseTracking) {
        event->ignore();
        return;
    }
    m_mouseTracking = false;
    dispatch(TouchPhase::ended, event->position());
}

bool QMBaseDrawingView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return handleTouchEvent(event);
    default:
        return QWidget::event(event);
    }
}

bool QMBaseDrawingView::handleTouchEvent(QEvent* event)
{
    auto* touch = static_cast<QTouchEvent*>(event);
    // Accepting even an ignored finger keeps the later updates coming here and stops Qt from
    // synthesising mouse events, which would run a second stroke beside this one.
    event->accept();
    if (event->type() == QEvent::TouchCancel) {
        // The system (or the zoomable area, when a second finger starts a
        // pinch) took the touch over: the stroke begun with it is dropped.
        if (m_touchId) {
            m_touchId.reset();
            if (!QMUtiValues::shared().isProcessingImg.load()) {
                if (auto* delegate = m_pointDelegate.get())
                    delegate->touchPointChanged(QPointF(0, 0));
                clearSelection();
            }
        }
        return true;
    }
    const auto& points = touch->points();
    if (points.isEmpty())
        return true;

    // With no finger followed, only a fresh press starts a stroke. A second finger still resting
    // after the first has lifted arrives as updated or stationary, so it does not take over.
    if (event->type() == QEvent::TouchBegin || !m_touchId) {
        const QEventPoint& first = points.first();
        if (first.state() != QEventPoint::Pressed)
            return true;
        m_touchId = first.id();
        dispatch(TouchPhase::began, first.position());
        return true;
    }

    for (const QEventPoint& point : points) {
        if (point.id() != *m_touchId)
            continue;
        if (point.state() == QEventPoint::Updated) {
            dispatch(TouchPhase::moved, point.position());
        } else if (point.state() == QEventPoint::Released) {
            // Forgotten before the dispatch, so the overlay is ready for a new touch even if the
            // handler starts a long run.
            m_touchId.reset();
            dispatch(TouchPhase::ended, point.position());
        }
        break;
    }
    if (event->type() == QEvent::TouchEnd)
        m_touchId.reset();
    return true;
}
