#pragma once
// Where the intro video is drawn: a plain widget fed by a video sink, so
// that other widgets (the mask) can sit on top of it and it renders
// offscreen. Each new frame replaces the last and is painted aspect-fit,
// centred; before the first frame (or when the video never plays) it paints
// nothing and stays see-through.

#include <QImage>
#include <QWidget>

class QVideoFrame;
class QVideoSink;

class QMVideoView : public QWidget {
    Q_OBJECT
public:
    explicit QMVideoView(QWidget* parent = nullptr);

    QVideoSink* videoSink() const { return m_sink; }
    bool hasFrame() const { return !m_frame.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takeFrame(const QVideoFrame& frame);

    QVideoSink* m_sink;
    QImage m_frame;
};
