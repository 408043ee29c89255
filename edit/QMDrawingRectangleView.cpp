/*
 * Touch phases feed the start and current points of the rectangle selection, and each paint turns
 * them into a box before drawing it. The painter is scaled, since the box is in overlay points.
 */
#include "edit/QMDrawingRectangleView.h"

#include "edit/OverlayColors.h"

#include <QPainter>

QMDrawingRectangleView::QMDrawingRectangleView(QWidget* parent)
    : QMBaseDrawingView(parent)
{
}

void QMDrawingRectangleView::clearSelection()
{
    m_selection.clearSelection();
    update();
}

void QMDrawingRectangleView::handleTouch(TouchPhase phase, std::optional<QPointF> location)
{
    switch (phase) {
    case TouchPhase::began:
        m_selection.touchBegan(location);
        break;
    case TouchPhase::moved:
        m_selection.touchMoved(location);
        update();
        break;
    case TouchPhase::ended:
        m_selection.touchEnded(location);
        update();
        if (auto* delegate = m_delegate.get())
            delegate->rectangleRun();
        break;
    }
}

void QMDrawingRectangleView::paintEvent(QPaintEvent*)
{
    // Must come before the checks, which read the box it computes. Because update() only schedules
    // a paint, the release handler may run the delegate before this has caught up with the last
    // point.
    m_selection.updateRectangle();
    if (!m_selection.startPoint() || !m_selection.currentPoint() || !m_selection.rectangle())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(contentScale(), contentScale());
    painter.fillRect(*m_selection.rectangle(), overlay::translucentYellow());
    if (m_selection.rectanglePath())
        painter.strokePath(*m_selection.rectanglePath(), QPen(overlay::yellow(), 1));
}
