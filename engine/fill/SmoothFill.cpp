/*
 * Fills a hole smoothly by one of two methods, chosen by counting the hole's edge pixels, since
 * the cost of inpainting depends on that edge.
 */
#include "engine/fill/SmoothFill.h"

#include "engine/fill/PullPush.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <vector>

bool SmoothFill::longEdge(const cv::Mat& hole)
{
    // Hole pixels with a known neighbour: the edge the inpainting starts from.
    cv::Mat set = hole != 0, inside;
    // The border counts as hole, so pixels where the hole runs off the picture are not taken for
    // edge.
    cv::erode(set, inside, cv::Mat(), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(255));
    return cv::countNonZero(set) - cv::countNonZero(inside) > kMaxEdge;
}

cv::Mat SmoothFill::fill(const cv::Mat& image, const cv::Mat& hole, double radius)
{
    if (longEdge(hole))
        return pullPush(image, hole);
    cv::Mat out;
    cv::inpaint(image, hole, out, radius, cv::INPAINT_TELEA);
    return out;
}

cv::Mat SmoothFill::pullPush(const cv::Mat& image, const cv::Mat& hole)
{
    cv::Mat values, known, out;
    if (image.channels() == 1)
        cv::merge(std::vector<cv::Mat>(3, image), values);
    else
        values = image;
    // Until here values may share the caller's pixels; the change of type allocates new ones, so
    // image is not altered.
    values.convertTo(values, CV_32FC3);
    cv::Mat(hole == 0).convertTo(known, CV_32F, 1.0 / 255);
    PullPush::interpolate(values, known).convertTo(out, CV_8UC3);
    if (image.channels() == 1)
        cv::extractChannel(out, out, 0);
    image.copyTo(out, hole == 0);
    return out;
}
