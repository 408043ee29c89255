/*
 * Draws a horizontal slider and turns pointer positions into integer values. thumbRect maps the
 * value to a place and valueAt maps a place back, both over the same travel: the widget's width
 * less one thumb width. They must stay exact counterparts, or the thumb would jump away from the
 * pointer while dragged. The base class holds the value, clamps it to the range and emits the
 * signals.
 */
#include "edit/QMSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTrackHeight = 3;
}

QMSlider::QMSlider(QWidget* parent)
    : QAbstractSlider(parent)
    , m_minimumTrack(Qt::yellow)
    , m_maximumTrack(Qt::gray)
{
    setOrientation(Qt::Horizontal);
    // Ten units, or 0.01 as a fraction; a page step is 0.1.
    setSingleStep(kUnitsPerOne / 100);
    setPageStep(kUnitsPerOne / 10);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

void QMSlider::setFraction(double fraction)
{
    setValue(int(std::lround(fraction * kUnitsPerOne)));
}

void QMSlider::setThumbImage(const QImage& image)
{
    m_thumb = image;
    updateGeometry();
    update();
}

void QMSlider::setMinimumTrackColor(const QColor& color)
{
    m_minimumTrack = color;
    update();
}

void QMSlider::setMaximumTrackColor(const QColor& color)
{
    m_maximumTrack = color;
    update();
}

// Size in logical pixels: a 44-pixel image with a device pixel ratio of 2 counts as 22. Without an
// image the layout still reserves 22 by 22.
QSizeF QMSlider::thumbSize() const
{
    if (m_thumb.isNull())
        return QSizeF(22, 22);
    return QSizeF(m_thumb.size()) / m_thumb.devicePixelRatio();
}

QRectF QMSlider::thumbRect() const
{
    const QSizeF size = thumbSize();
    // In a 222-pixel-wide widget with a 22-pixel thumb the travel is 200. Over a range of 0 to
    // 1000, value 250 puts the thumb's left edge at 50 and its centre at 61. An empty range puts
    // it at the left end.
    const double span = std::max(0.0, width() - size.width());
    const int range = maximum() - minimum();
    const double position = range > 0 ? double(value() - minimum()) / range : 0.0;
    return QRectF(QPointF(span * position, (height() - size.height()) / 2), size);
}

int QMSlider::valueAt(double thumbCentreX) const
{
    const QSizeF size = thumbSize();
    const double span = width() - size.width();
    // With no room to travel, the value stays as it is and the division below is avoided.
    if (span <= 0)
        return value();
    const double position = std::clamp((thumbCentreX - size.width() / 2) / span, 0.0, 1.0);
    return minimum() + int(std::lround(position * (maximum() - minimum())));
}

QSize QMSlider::sizeHint() const
{
    return QSize(200, 30);
}

void QMSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF thumb = thumbRect();
    const double y = (height() - kTrackHeight) / 2;
    // The track starts and ends half a thumb inside the widget, where the thumb's centre lies at
    // the two extremes.
    const QRectF track(thumbSize().width() / 2, y, std::max(0.0, width() - thumbSize().width()), kTrackHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_maximumTrack);
    painter.drawRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);
    painter.setBrush(m_minimumTrack);
    painter.drawRoundedRect(QRectF(track.left(), y, thumb.center().x() - track.left(), kTrackHeight),
                            kTrackHeight / 2, kTrackHeight / 2);
    if (!m_thumb.isNull())
        painter.drawImage(thumb.topLeft(), m_thumb);
    if (hasFocus()) {
        // Keyboard users need to see where the keys go.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().highlight().color(), 1));
        painter.drawEllipse(thumb.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
}

void QMSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QRectF thumb = thumbRect();
    const bool onThumb = thumb.contains(event->position());
    // Keeping the offset stops the thumb from jumping when it is grabbed off centre. A press
    // elsewhere uses 0, so the centre goes to the pointer.
    m_grabOffset = onThumb ? event->position().x() - thumb.center().x() : 0.0;
    // Set before the value changes, so listeners get sliderPressed ahead of the first
    // valueChanged.
    setSliderDown(true);
    if (!onThumb)
        setValue(valueAt(event->position().x()));
}

void QMSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setValue(valueAt(event->position().x() - m_grabOffset));
}

void QMSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderDown(false);
}
