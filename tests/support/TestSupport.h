#pragma once
// Small helpers shared by the test programs: pumping the event loop until a
// condition holds, and images with known content.

#include <QColor>
#include <QImage>

#include <opencv2/core.hpp>

#include <functional>

namespace testsupport {

// Processes events until pred() is true or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// A w x h image (ARGB32 premultiplied) of one colour, at the given scale.
QImage solidImage(int w, int h, QColor color, double scale = 1.0);

// A w x h image with a smooth gradient and a checker, so that every pixel is
// distinguishable from its neighbours (useful for "bit-identical" checks).
QImage patternImage(int w, int h, double scale = 1.0);

// PSNR in dB of b against a over the non-zero pixels of `hole`, all channels
// weighted alike (99 when they agree there). a and b: same size and type, 8-bit.
double holePsnr(const cv::Mat& a, const cv::Mat& b, const cv::Mat& hole);

}  // namespace testsupport
