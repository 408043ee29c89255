/*
 * Waits for conditions on the Qt event loop, builds images with known pixels, and scores one image
 * against another inside a mask.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>

namespace testsupport {

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        // The condition gets one last check after the deadline, so a result that arrived during
        // the final sleep still counts.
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
            // Adds 60 in every other 8-pixel square: 0 at (0, 0), 60 at (8, 0), 0 again at (8, 8).
            const int checker = ((x / 8 + y / 8) % 2) * 60;
            line[x] = qRgb((x * 255 / qMax(1, w - 1) + checker) % 256,
                           (y * 255 / qMax(1, h - 1)) % 256,
                           (x * 7 + y * 13) % 256);
        }
    }
    img.setDevicePixelRatio(scale);
    return img;
}

double holePsnr(const cv::Mat& a, const cv::Mat& b, const cv::Mat& hole)
{
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    // Squares of 8-bit differences would saturate at 255, so widen first.
    diff.convertTo(diff, CV_64F);
    diff = diff.mul(diff);
    diff.setTo(cv::Scalar::all(0), hole == 0);
    const cv::Scalar s = cv::sum(diff);
    // A difference of 1 in every channel gives an mse of 1, about 48.1 dB.
    const double mse = (s[0] + s[1] + s[2] + s[3]) / (double(a.channels()) * cv::countNonZero(hole));
    return mse < 1e-10 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace testsupport
