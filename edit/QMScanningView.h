#pragma once
// The HD "scanning" effect laid over the photo while HD works: a fine white
// grid (a line every 3 points) that lights up only where a soft band passes,
// the band sweeping down over the photo and back up, again and again.
//
// In: start(repeatCount, seconds per sweep, band height as a fraction of the
// view's height); stop(). Starting while running keeps the one grid and
// restarts nothing, so two HD requests never stack two grids. The view is
// transparent to the mouse and draws nothing when stopped.

#include <QImage>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

class QMScanningView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGridStep = 3;

    explicit QMScanningView(QWidget* parent = nullptr);

    void start(int repeatCount = 1000, double sweepSeconds = 1.0, double bandFraction = 0.5);
    void stop();

    bool hasGrid() const { return m_running; }
    // The band's top edge in this view: from -band (above the view) to height().
    double bandTop() const;
    double bandHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildGrid();

    bool m_running = false;
    double m_bandFraction = 0.5;
    double m_progress = 0;  // 0: band above the view, 1: band below it
    QImage m_grid;  // the lit band: grid lines faded in and out by the gradient
    QPointer<QVariantAnimation> m_animation;
};
