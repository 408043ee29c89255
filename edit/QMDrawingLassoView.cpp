/*
 * Each touch phase is passed on to the lasso selection, which holds the path, and painting only
 * reads that path back. The path is in overlay points, so the painter is scaled by contentScale()
 * before drawing.
 */
#include "edit/QMDrawingLassoView.h"

#include "edit/OverlayColors.h"

#include <QPainter>

QMDrawingLassoView::QMDrawingLassoView(QWidget* parent)
    : QMBaseDrawingView(parent)
{
}

void QMDrawingLassoView::clearSelection()
{
    m_selection.clearSelection();
    update();
}

void QMDrawingLassoView::handleTouch(TouchPhase phase, std::optional<QPointF> location)
{
    switch (phase) {
    case TouchPhase::began:
        m_selection.touchBegan(location);
        break;
    case TouchPhase::moved:
        // A move without a location adds nothing to the path, so it costs no repaint either.
        if (location) {
            m_selection.touchMoved(location);
            update();
        }
        break;
    case TouchPhase::ended:
        m_selection.touchEnded();
        update();
        // The selection is closed first, so the delegate finds a finished loop when it runs.
        if (auto* delegate = m_delegate.get())
            delegate->lassoRun();
        break;
    }
}

void QMDrawingLassoView::paintEvent(QPaintEvent*)
{
    if (m_selection.path().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(contentScale(), contentScale());
    painter.strokePath(m_selection.path(), QPen(overlay::yellow(), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // The fill only comes once the loop is closed, so the outline alone shows
    // while drawing.
    if (m_selection.isDrawingDone())
        painter.fillPath(m_selection.path(), overlay::translucentYellow());
}
