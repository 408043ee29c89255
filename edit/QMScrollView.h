#pragma once
// The zoomable area of the edit screen. Its content widget always has the
// viewport's size times the zoom scale (1 to 4 unless set), so the photo fits
// the viewport at the minimum and is magnified in place above it.
//
// Desktop input: Ctrl+wheel and a touchpad pinch zoom about the pointer; while
// zoomed, the wheel or two-finger scroll and a middle-button drag pan (at the
// minimum there is nothing to pan, which is what one-finger drawing needs).
// Pinches reach it from content widgets it watches (watchContent), since a
// pinch goes to the widget under the pointer. On a touchscreen, two fingers
// on a watched widget pinch-zoom about their midpoint and pan with it; the
// widget gets a touch cancel when the second finger lands, so a stroke begun
// by the first is dropped rather than erased. didZoom reports every change.

#include <QHash>
#include <QPoint>
#include <QPointF>
#include <QScrollArea>

#include <optional>

class QMScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit QMScrollView(QWidget* parent = nullptr);

    double minimumZoomScale() const { return m_minimumZoom; }
    double maximumZoomScale() const { return m_maximumZoom; }
    void setMinimumZoomScale(double scale);
    void setMaximumZoomScale(double scale);

    double zoomScale() const { return m_zoom; }
    // Clamped to the limits; `anchor` (viewport coordinates, default the
    // centre) keeps the content point under it in place.
    void setZoomScale(double scale, std::optional<QPointF> anchor = std::nullopt);

    // Touches a pan needs: two while zoomed above the minimum, else one
    // (drawing keeps the single finger).
    int panTouchCount() const { return m_zoom > m_minimumZoom ? 2 : 1; }

    // Lets pinches over `widget` (a descendant of the content) zoom.
    void watchContent(QWidget* widget);

    // Moves the visible part of the content by `delta` viewport pixels.
    void panBy(QPoint delta);

signals:
    void didZoom(double scale);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleNativeGesture(QEvent* event);
    // A watched widget's touch event: true when it was (part of) a two-finger gesture.
    bool handleTouch(QWidget* widget, QEvent* event);
    void sizeContent();

    double m_minimumZoom = 1.0;
    double m_maximumZoom = 4.0;
    double m_zoom = 1.0;
    std::optional<QPoint> m_panFrom;  // global position of the middle-drag
    struct Pinch {
        double startDistance = 0;
        double startZoom = 1;
        QPointF lastCentre;  // viewport coordinates
    };
    std::optional<Pinch> m_pinch;
    bool m_touchTakenOver = false;  // the rest of this touch sequence is ours
    bool m_cancelling = false;
    QHash<int, QPointF> m_touchPositions;  // last known place of each finger, viewport coordinates
};
