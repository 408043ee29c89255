#pragma once
// The shimmer's cover: laid over a view, it shows a light band sweeping from
// left to right (once every 0.9 s, for as long as it lives) but only inside
// the outlines of that view's other children, so the squares of a placeholder
// shimmer and the gaps between them stay as they were. It takes the outlines
// again whenever the covered view has been resized since it last drew, so a
// placeholder covered before its first layout still shimmers once laid out.

#include <QColor>
#include <QPainterPath>
#include <QWidget>

class QVariantAnimation;

class ShimmerCover : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 900;

    explicit ShimmerCover(QWidget* covered);

    QPainterPath coverablePath() const { return m_path; }
    // Where the band is, 0..1 through one sweep.
    double progress() const;
    void setProgress(double progress);
    QVariantAnimation* animation() const { return m_animation; }

    // The gradient stop positions (in the cover's x) at a progress, for tests
    // and for drawing alike.
    static QList<double> stopPositions(double progress, double width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void takeOutlines();

    QPainterPath m_path;
    QSize m_pathForSize;
    QColor m_background;
    QVariantAnimation* m_animation;
};
