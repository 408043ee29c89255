#pragma once
// An image view that shows its image aspect-fit and centred in its bounds,
// the way the edit screen shows the photo. It keeps the full image (what the
// screen hands the engine and saves) and draws a copy resampled to the size on
// screen, so a 12-megapixel photo costs a small blit per frame rather than a
// full-size rescale. The resampling runs on a background thread: until it
// arrives, a quick nearest-neighbour copy (or the previous copy, stretched)
// stands in, so setting an image or zooming never stalls the UI thread.
//
// In: setImage (any format; a null image empties the view). Out: image() as
// given, fitRect() where it is drawn. An image that cannot be resampled
// (out of memory) is drawn from the stand-in.

#include <QImage>
#include <QWidget>

#include <atomic>

class QMImageView : public QWidget {
    Q_OBJECT
public:
    explicit QMImageView(QWidget* parent = nullptr);
    ~QMImageView() override;

    QImage image() const { return m_image; }
    void setImage(const QImage& image);

    // The image's aspect-fit rectangle in `bounds` (empty without an image).
    static QRectF aspectFit(const QRectF& bounds, const QSizeF& imageSize);
    QRectF fitRect() const;

    // True once the copy on screen is the background-resampled one for the
    // current size (tests and the stall benchmark wait for it).
    bool isDisplayCurrent() const;

signals:
    // The resampled copy for the current image and size is on screen.
    void displayUpdated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize neededPixels() const;
    void refreshDisplay(bool immediateStandIn);

    QImage m_image;
    QImage m_display;           // resampled copy, drawn stretched over fitRect()
    QSize m_displayFor;         // the size m_display was resampled for
    QSize m_requested;          // the size of the resample in flight, if any
    quint64 m_generation = 0;   // bumped on every new image; stale results are dropped
    bool m_displayExact = false;
};
