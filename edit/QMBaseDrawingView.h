#pragma once
// The common ground of the three selection overlays that lie over the photo.
// It turns mouse drags (left button) and single-finger touches into the three
// touch phases, drops every phase while an erase or HD run is in progress,
// tells the point delegate where the finger is (the loupe follows it; (0, 0)
// on release hides it) and hands the phase to the overlay's own handler.
//
// Locations are in overlay points: the widget may be drawn enlarged (zoom),
// and contentScale() is the ratio of widget pixels to overlay points, so a
// selection keeps its meaning relative to the photo at any zoom.
//
// Cancelled touches are not handled: no end is reported, and the loupe stays
// up until the next touch. Other mouse buttons are left to the parent (panning).

#include "edit/BaseDrawingViewTouchPointDelegate.h"
#include "edit/WeakDelegate.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

class QMBaseDrawingView : public QWidget {
    Q_OBJECT
public:
    enum class TouchPhase { began, moved, ended };

    explicit QMBaseDrawingView(QWidget* parent = nullptr);
    ~QMBaseDrawingView() override;

    WeakDelegate<BaseDrawingViewTouchPointDelegate>& pointDelegate() { return m_pointDelegate; }

    // Widget pixels per overlay point (1 unless the photo is zoomed).
    double contentScale() const { return m_contentScale; }
    void setContentScale(double scale);
    // The overlay's bounds in points: what its selection mask covers.
    QSizeF boundsSize() const;

    // The "still working" pulse: opacity 1 -> 0 -> 1, half a second each way,
    // until stopped. Stopping leaves the overlay fully opaque.
    void startPulsing();
    void stopPulsing();
    bool isPulsing() const;

    // Drops the selection, e.g. when a stroke's finger turns out to be the
    // first of a pinch (the stroke then never ends in a run).
    virtual void clearSelection() = 0;

protected:
    // The overlay's own handling of one phase: update the model, request a
    // drawing pass and report an ended gesture. Called only while idle, after
    // the point delegate has been told.
    virtual void handleTouch(TouchPhase phase, std::optional<QPointF> location) = 0;

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dispatch(TouchPhase phase, std::optional<QPointF> widgetLocation);
    bool handleTouchEvent(QEvent* event);

    WeakDelegate<BaseDrawingViewTouchPointDelegate> m_pointDelegate;
    double m_contentScale = 1.0;
    bool m_mouseTracking = false;
    std::optional<int> m_touchId;  // the finger being followed; later fingers are ignored
    QPointer<QGraphicsOpacityEffect> m_opacity;
    QPointer<QPropertyAnimation> m_pulse;
};
