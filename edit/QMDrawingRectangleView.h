#pragma once
// The rectangle overlay: a drag spans a box in its RectangleSelection, filled
// in translucent yellow with a thin yellow outline. The box is recomputed at
// each drawing pass (the session reads the box of the last pass), so nothing
// shows until the finger has moved. On release the delegate's rectangleRun()
// is called once.

#include "edit/DrawingRectangleViewDelegate.h"
#include "edit/QMBaseDrawingView.h"
#include "edit/WeakDelegate.h"
#include "engine/selection/RectangleSelection.h"

class QMDrawingRectangleView : public QMBaseDrawingView {
    Q_OBJECT
public:
    explicit QMDrawingRectangleView(QWidget* parent = nullptr);

    WeakDelegate<DrawingRectangleViewDelegate>& delegate() { return m_delegate; }

    RectangleSelection& selection() { return m_selection; }
    const RectangleSelection& selection() const { return m_selection; }

    void clearSelection() override;

protected:
    void handleTouch(TouchPhase phase, std::optional<QPointF> location) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WeakDelegate<DrawingRectangleViewDelegate> m_delegate;
    RectangleSelection m_selection;
};
