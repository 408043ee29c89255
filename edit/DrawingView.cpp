#include "edit/DrawingView.h"

#include "edit/OverlayColors.h"

#include <QPainter>

DrawingView::DrawingView(QWidget* parent)
    : QMBaseDrawingView(parent)
{
}

void DrawingView::clearSelection()
{
    m_selection.clearSelection();
    update();
}

void DrawingView::handleTouch(TouchPhase phase, std::optional<QPointF> location)
{
    switch (phase) {
    case TouchPhase::began:
        m_selection.touchBegan(location);
        break;
    case TouchPhase::moved:
        m_selection.touchMoved(location);
        if (location)
            update();
        break;
    case TouchPhase::ended:
        if (m_selection.touchEnded(location)) {
            update();
            if (auto* delegate = m_delegate.get())
                delegate->run();
        }
        break;
    }
}

void DrawingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(contentScale(), contentScale());
    const QColor color = overlay::translucentYellow();
    // The finished stroke is also still the current line, so it shows twice
    // (denser) until the selection is cleared, as the user has come to expect.
    for (const Line& line : m_selection.lines())
        line.stroke(painter, color);
    if (m_selection.currentLine())
        m_selection.currentLine()->stroke(painter, color);
}
