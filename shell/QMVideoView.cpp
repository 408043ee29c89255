/*
 * Keeps the latest valid frame from the sink as an image and paints it on demand; takeFrame()
 * ignores invalid frames, so the last picture stays.
 */
#include "shell/QMVideoView.h"

#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

QMVideoView::QMVideoView(QWidget* parent)
    : QWidget(parent)
    , m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &QMVideoView::takeFrame);
}

void QMVideoView::takeFrame(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return;
    m_frame = frame.toImage();
    update();
}

void QMVideoView::paintEvent(QPaintEvent*)
{
    if (m_frame.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 1920 x 1080 frame in an 800 x 800 widget becomes 800 x 450, drawn 175 below the top.
    const QSizeF fitted = QSizeF(m_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.drawImage(target, m_frame);
}
