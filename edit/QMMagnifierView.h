#pragma once
// The loupe: a round window that shows the screen around the finger enlarged
// 1.5 times, with touchPoint (in viewToMagnify's coordinates) at its centre
// and a thin white rim. It copies viewToMagnify at every drawing pass; with no
// view to copy it draws nothing. When it sits inside the view it copies, its
// own area is left out of the copy rather than copied into itself.

#include <QPointF>
#include <QPointer>
#include <QWidget>

class QMMagnifierView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMagnification = 1.5;

    explicit QMMagnifierView(QWidget* parent = nullptr);

    QWidget* viewToMagnify() const { return m_viewToMagnify; }
    void setViewToMagnify(QWidget* view);

    QPointF touchPoint() const { return m_touchPoint; }
    // Moves the centre of the copy and redraws.
    void setTouchPoint(QPointF point);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_viewToMagnify;
    QPointF m_touchPoint;
};
