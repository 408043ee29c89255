#pragma once
// The lasso overlay: a drag draws a loop into its LassoSelection, outlined in
// yellow while drawing; on release the loop is closed, filled in translucent
// yellow and the delegate's lassoRun() is called once.

#include "edit/DrawingLassoViewDelegate.h"
#include "edit/QMBaseDrawingView.h"
#include "edit/WeakDelegate.h"
#include "engine/selection/LassoSelection.h"

class QMDrawingLassoView : public QMBaseDrawingView {
    Q_OBJECT
public:
    explicit QMDrawingLassoView(QWidget* parent = nullptr);

    WeakDelegate<DrawingLassoViewDelegate>& delegate() { return m_delegate; }

    LassoSelection& selection() { return m_selection; }
    const LassoSelection& selection() const { return m_selection; }

    void clearSelection() override;

protected:
    void handleTouch(TouchPhase phase, std::optional<QPointF> location) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WeakDelegate<DrawingLassoViewDelegate> m_delegate;
    LassoSelection m_selection;
};
