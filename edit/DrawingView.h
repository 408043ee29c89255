#pragma once
// The brush overlay: each drag adds a stroke to its BrushSelection, drawn live
// in translucent yellow (strokes are drawn one by one, so overlaps look
// denser; the mask stays plain white). When the model reports the end of a
// stroke the delegate's run() is called once. The brush width for new strokes
// is set by the edit screen from the toolbar's size slider.

#include "edit/DrawingViewDelegate.h"
#include "edit/QMBaseDrawingView.h"
#include "edit/WeakDelegate.h"
#include "engine/selection/BrushSelection.h"

class DrawingView : public QMBaseDrawingView {
    Q_OBJECT
public:
    explicit DrawingView(QWidget* parent = nullptr);

    WeakDelegate<DrawingViewDelegate>& delegate() { return m_delegate; }

    BrushSelection& selection() { return m_selection; }
    const BrushSelection& selection() const { return m_selection; }

    double lineWidth() const { return m_selection.lineWidth(); }
    void setLineWidth(double width) { m_selection.setLineWidth(width); }

    // Empties the strokes and redraws (after a result has been applied).
    void clearSelection() override;

protected:
    void handleTouch(TouchPhase phase, std::optional<QPointF> location) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WeakDelegate<DrawingViewDelegate> m_delegate;
    BrushSelection m_selection;
};
