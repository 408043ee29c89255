/*
 * Sweeps a soft-edged band of white grid lines down the widget and back up while it is running.
 * start draws the band once into an image and launches an animation; each tick updates the
 * progress and asks for a repaint, which only places the ready image. stop, called directly or
 * when the animation finishes, drops the image so that nothing is painted.
 */
#include "edit/QMScanningView.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

QMScanningView::QMScanningView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void QMScanningView::start(int repeatCount, double sweepSeconds, double bandFraction)
{
    if (m_running)
        return;
    // Must precede rebuildGrid, which makes no image unless the view is running.
    m_running = true;
    m_bandFraction = bandFraction;
    m_progress = 0;
    rebuildGrid();

    // One loop is a sweep down and back (the auto-reversed animation), each
    // half eased in and out.
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Two sweeps in milliseconds: 1.5 seconds per sweep gives a 3000 ms loop.
    animation->setDuration(int(std::lround(sweepSeconds * 2000)));
    animation->setLoopCount(repeatCount);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        // Folds the loop into a there-and-back ramp: t = 0.25 and t = 0.75 both give 0.5, and t =
        // 0.5 gives 1, the bottom.
        const double half = t < 0.5 ? t * 2 : (1 - t) * 2;
        m_progress = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(half);
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, &QMScanningView::stop);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    update();
}

void QMScanningView::stop()
{
    if (!m_running)
        return;
    // Cleared first, because stopping the animation can emit finished and call back into this
    // method, which then returns at once.
    m_running = false;
    if (m_animation)
        m_animation->stop();
    m_grid = QImage();
    update();
}

double QMScanningView::bandHeight() const
{
    return std::floor(height() * m_bandFraction);
}

double QMScanningView::bandTop() const
{
    const double band = bandHeight();
    // Runs from just above the view to just below it: with height 600 and band 150, the top goes
    // from -150 to 600.
    return -band + m_progress * (height() + band);
}

void QMScanningView::rebuildGrid()
{
    // Dropped first so that an early return leaves no grid of an outdated size.
    m_grid = QImage();
    const double band = bandHeight();
    if (!m_running || width() <= 0 || band <= 0)
        return;
    // The lit band is the same wherever it is (the grid repeats every few
    // points), so it is drawn once and moved in whole grid steps.
    const double dpr = devicePixelRatioF();
    QImage lit(QSize(int(std::ceil(width() * dpr)), int(std::ceil(band * dpr))), QImage::Format_ARGB32_Premultiplied);
    if (lit.isNull())
        return;
    lit.setDevicePixelRatio(dpr);
    lit.fill(Qt::transparent);
    QPainter painter(&lit);
    painter.setPen(QPen(Qt::white, 1));
    for (int y = 0; y < band; y += kGridStep)
        painter.drawLine(QPointF(0, y + 0.5), QPointF(width(), y + 0.5));
    for (int x = 0; x < width(); x += kGridStep)
        painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, band));
    // Keeps the lines' colour but multiplies their opacity by the gradient's, so the grid fades
    // out towards the band's top and bottom.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient gradient(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, band));
    gradient.setColorAt(0.0, QColor(255, 255, 255, 0));
    gradient.setColorAt(0.5, QColor(255, 255, 255, 255));
    gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(0, 0, width(), band), gradient);
    painter.end();
    m_grid = lit;
}

void QMScanningView::resizeEvent(QResizeEvent*)
{
    rebuildGrid();
}

void QMScanningView::paintEvent(QPaintEvent*)
{
    if (!m_running || m_grid.isNull())
        return;
    // Snapping keeps the lines at fixed places while the light moves over them; floor also keeps
    // the steps even above the top edge, where bandTop is negative.
    const double y = std::floor(bandTop() / kGridStep) * kGridStep;
    QPainter painter(this);
    painter.drawImage(QPointF(0, y), m_grid);
}
