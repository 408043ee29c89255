#include "engine/fill/FillLevel.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int R = FillLevel::kRadius;

}  // namespace

void FillLevel::prepare(float confidenceBase, const cv::Mat& allowed)
{
    const cv::Mat known = hole == 0;
    cv::erode(known, validSource, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * R + 1, 2 * R + 1)),
              cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    if (!allowed.empty())
        validSource &= allowed;
    sources.clear();
    for (int y = R; y < validSource.rows - R; ++y) {
        const uchar* v = validSource.ptr<uchar>(y);
        for (int x = R; x < validSource.cols - R; ++x)
            if (v[x])
                sources.emplace_back(x, y);
    }
    cv::Mat dist;
    cv::distanceTransform(hole, dist, cv::DIST_L2, 3);
    confidence.create(dist.size(), CV_32F);
    const float k = -std::log(std::max(1.0001f, confidenceBase));
    for (int y = 0; y < dist.rows; ++y) {
        const float* d = dist.ptr<float>(y);
        float* c = confidence.ptr<float>(y);
        for (int x = 0; x < dist.cols; ++x)
            c[x] = std::exp(k * d[x]);
    }
    // The hole's reach: its box side, but for a long thin hole (a brush stroke,
    // the legs of a tripod) a few times its width (twice its area over its
    // edge) instead. Scaled by the box, a long stroke let sources far along
    // it cost next to nothing, and on grass seen in perspective the fill took
    // the finer, smoother grain from further off: the stroke showed as a
    // smooth band.
    const cv::Rect box = cv::boundingRect(hole);
    cv::Mat inner;
    cv::erode(hole, inner, cv::Mat());
    const int area = cv::countNonZero(hole), edge = std::max(1, area - cv::countNonZero(inner));
    const double width = 2.0 * area / edge;
    sizeRef = float(std::min(double(std::max(box.width, box.height)), kReachWidths * width));
}

void FillLevel::updateTexture()
{
    cv::Mat lightness, gx, gy;
    cv::extractChannel(lab, lightness, 0);
    cv::Sobel(lightness, gx, CV_32F, 1, 0, 1);
    cv::Sobel(lightness, gy, CV_32F, 0, 1, 1);
    cv::Mat g;
    // Absolute values first, or rising and falling edges would cancel in the mean.
    cv::merge(std::vector<cv::Mat>{cv::abs(gx), cv::abs(gy)}, g);
    cv::blur(g, texture, cv::Size(2 * R + 1, 2 * R + 1), cv::Point(-1, -1), cv::BORDER_REFLECT);
}
