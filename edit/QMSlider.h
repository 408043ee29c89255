#pragma once
// The brush-size slider: a thin two-colour track (filled part left of the
// thumb, empty part right of it) and an image as the thumb. Its value is a
// fraction between minimum() / 1000 and maximum() / 1000 (see fraction()).
//
// A press anywhere on it holds it (sliderPressed) and puts the thumb under the
// pointer unless the press was on the thumb itself; dragging moves the value
// (valueChanged on each change); the release, inside or outside, lets go
// (sliderReleased). Keys and the wheel move it in steps of 0.01.

#include <QAbstractSlider>
#include <QColor>
#include <QImage>

class QMSlider : public QAbstractSlider {
    Q_OBJECT
public:
    static constexpr int kUnitsPerOne = 1000;

    explicit QMSlider(QWidget* parent = nullptr);

    double fraction() const { return double(value()) / kUnitsPerOne; }
    void setFraction(double fraction);

    void setThumbImage(const QImage& image);
    void setMinimumTrackColor(const QColor& color);
    void setMaximumTrackColor(const QColor& color);

    // Where the thumb is drawn for the current value, in this widget.
    QRectF thumbRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF thumbSize() const;
    int valueAt(double thumbCentreX) const;

    QImage m_thumb;
    QColor m_minimumTrack;
    QColor m_maximumTrack;
    double m_grabOffset = 0;  // pointer x minus thumb centre at the press
};
