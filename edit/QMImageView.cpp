/*
 * Draws an image aspect-fit while the costly rescale runs on a worker thread. Setting an image or
 * resizing the widget works out how many device pixels are needed; if that differs from the
 * image's own size, a job is queued and its result is posted back to the UI thread for paintEvent
 * to draw. The worker uses only captured copies, not the widget's fields. A generation number and
 * the requested size decide on arrival whether a result still applies.
 */
#include "edit/QMImageView.h"

#include "engine/ImageMat.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// One thread: resamples are cheap and only the newest matters, and the
// erase and HD jobs keep the work pool.
QThreadPool& resamplePool()
{
    // Built once on first use and never deleted, so no static destructor waits for a running
    // resample at exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// Area-averaged downscale (or cubic upscale) through OpenCV; null on failure.
QImage resample(const QImage& source, QSize size)
{
    if (source.isNull() || size.isEmpty())
        return {};
    QImage input = source;
    // `out` takes the converted input's format, so both matrices have four 8-bit channels and the
    // channel order carries over.
    if (imagemat::cvType(input.format()) != CV_8UC4)
        input = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (input.isNull())
        return {};
    QImage out(size, input.format());
    if (out.isNull())
        return {};
    try {
        cv::Mat dst = imagemat::view(out);
        const bool shrinking = size.width() < input.width();
        // dst already has the target size and type, so resize writes straight into out's pixels
        // instead of allocating its own buffer.
        cv::resize(imagemat::constView(input), dst, dst.size(), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_CUBIC);
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

// Every n-th pixel: a rough copy in about a millisecond, shown only until
// the resampled one arrives.
QImage nearestCopy(const QImage& source, QSize size)
{
    if (imagemat::cvType(source.format()) != CV_8UC4)
        return source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage out(size, source.format());
    if (out.isNull())
        return {};
    try {
        cv::Mat dst = imagemat::view(out);
        cv::resize(imagemat::constView(source), dst, dst.size(), 0, 0, cv::INTER_NEAREST);
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

}  // namespace

QMImageView::QMImageView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

QMImageView::~QMImageView() = default;

QRectF QMImageView::aspectFit(const QRectF& bounds, const QSizeF& imageSize)
{
    if (imageSize.isEmpty() || bounds.isEmpty())
        return {};
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    // A 4000x3000 image in 400x600 bounds: 0.75 is not above 1.5, so the width limits and the
    // result is 400x300 with its top at 150.
    if (ih / iw > bounds.height() / bounds.width()) {
        const double w = bounds.height() * iw / ih;
        return QRectF(bounds.center().x() - w / 2, bounds.top(), w, bounds.height());
    }
    const double h = bounds.width() * ih / iw;
    return QRectF(bounds.left(), bounds.center().y() - h / 2, bounds.width(), h);
}

QRectF QMImageView::fitRect() const
{
    return aspectFit(QRectF(rect()), m_image.isNull() ? QSizeF() : QSizeF(m_image.size()));
}

void QMImageView::setImage(const QImage& image)
{
    m_image = image;
    ++m_generation;
    // Reset before refreshDisplay, whose early return would otherwise keep the old picture when
    // the new image needs the same size.
    m_display = QImage();
    m_displayFor = QSize();
    m_requested = QSize();
    m_displayExact = false;
    refreshDisplay(true);
    update();
}

bool QMImageView::isDisplayCurrent() const
{
    return m_image.isNull() || (m_displayExact && m_displayFor == neededPixels());
}

QSize QMImageView::neededPixels() const
{
    const QRectF fit = fitRect();
    if (fit.isEmpty())
        return {};
    const double dpr = devicePixelRatioF();
    // Never more pixels than the image has: beyond that the painter stretches.
    const double k = std::min(1.0, fit.width() * dpr / m_image.width());
    // 4000x3000 shown 400 points wide at ratio 2 gives k = 0.2 and so 800x600. The minimum of 1
    // keeps a very thin image from rounding to nothing.
    return QSize(std::max(1, int(std::lround(m_image.width() * k))), std::max(1, int(std::lround(m_image.height() * k))));
}

void QMImageView::refreshDisplay(bool immediateStandIn)
{
    const QSize need = neededPixels();
    if (need.isEmpty() || (m_displayExact && m_displayFor == need) || m_requested == need)
        return;

    if (need == m_image.size()) {
        // Shown at full resolution: the image itself is the copy.
        m_display = m_image;
        m_displayFor = need;
        m_displayExact = true;
        // With no request pending, a smaller resample still in flight fails its check on arrival
        // and cannot replace the full image.
        m_requested = QSize();
        emit displayUpdated();
        return;
    }
    if (immediateStandIn && m_display.isNull())
        m_display = nearestCopy(m_image, need);

    m_requested = need;
    const quint64 generation = m_generation;
    QPointer<QMImageView> self(this);
    const QImage source = m_image;
    resamplePool().start([self, source, need, generation] {
        // A newer request supersedes this one before the work is done.
        QImage result = resample(source, need);
        // Posted to the application object because the widget may be gone by then; `self` is
        // tested on the UI thread, where widgets are destroyed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result = std::move(result), need, generation] {
                if (!self || self->m_generation != generation || self->m_requested != need)
                    return;
                self->m_requested = QSize();
                if (result.isNull())
                    return;
                self->m_display = result;
                self->m_displayFor = need;
                self->m_displayExact = true;
                self->update();
                emit self->displayUpdated();
            },
            Qt::QueuedConnection);
    });
}

void QMImageView::resizeEvent(QResizeEvent*)
{
    refreshDisplay(false);
}

void QMImageView::paintEvent(QPaintEvent*)
{
    if (m_display.isNull())
        return;
    QPainter painter(this);
    const QRectF fit = fitRect();
    const double dpr = devicePixelRatioF();
    // neededPixels rounds to whole pixels, hence the tolerance of one. An image clearly smaller
    // than its area fails the test and is stretched below.
    if (std::abs(m_display.width() - fit.width() * dpr) <= 1.0
        && std::abs(m_display.height() - fit.height() * dpr) <= 1.0) {
        // Made for this size: a plain blit at a whole device pixel, the
        // cheap path that pulsing and panning repaint through.
        QImage copy = m_display;
        // The ratio is set on a local copy because m_display may share its pixels with the image
        // that image() returns.
        copy.setDevicePixelRatio(dpr);
        painter.drawImage(QPointF(std::round(fit.left() * dpr) / dpr, std::round(fit.top() * dpr) / dpr), copy);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fit, m_display);
}
