#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace testsupport {

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QImage solidImage(int w, int h, QColor color, double scale)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    img.setDevicePixelRatio(scale);
    return img;
}

QImage patternImage(int w, int h, double scale)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int checker = ((x / 8 + y / 8) % 2) * 60;
            line[x] = qRgb((x * 255 / qMax(1, w - 1) + checker) % 256,
                           (y * 255 / qMax(1, h - 1)) % 256,
                           (x * 7 + y * 13) % 256);
        }
    }
    img.setDevicePixelRatio(scale);
    return img;
}

}  // namespace testsupport
