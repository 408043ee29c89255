// How far a hole reaches, the length that scales the fill's penalty on far
// sources: a compact hole's box side; a long thin stroke's a few times its
// width, not its length, so that sources far along the stroke cost as much as
// sources that far beside a blob of its width.
#include "engine/fill/FillLevel.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <functional>

TEST(FillLevel, AHolesReachIsItsBoxOrAFewTimesItsWidth)
{
    struct Case {
        const char* what;
        std::function<void(cv::Mat&)> draw;
        float low, high;  // the reach expected
    };
    const Case cases[] = {
        {"a disc 41 px across", [](cv::Mat& m) { cv::circle(m, {150, 150}, 20, cv::Scalar(255), cv::FILLED); }, 41, 41},
        {"a square of 40", [](cv::Mat& m) { m(cv::Rect(100, 100, 40, 40)).setTo(255); }, 40, 40},
        {"a stroke 10 px wide and 200 long",
         [](cv::Mat& m) { cv::line(m, {50, 150}, {250, 150}, cv::Scalar(255), 10); }, 32, 48},
        {"a slanted stroke of the same", [](cv::Mat& m) { cv::line(m, {60, 60}, {200, 200}, cv::Scalar(255), 10); },
         32, 48},
    };
    for (const Case& c : cases) {
        FillLevel level;
        level.lab = cv::Mat(300, 300, CV_8UC3, cv::Scalar(128, 128, 128));
        level.hole = cv::Mat(level.lab.size(), CV_8UC1, cv::Scalar(0));
        c.draw(level.hole);
        level.prepare(1.3f, cv::Mat());
        EXPECT_GE(level.sizeRef, c.low) << c.what;
        EXPECT_LE(level.sizeRef, c.high) << c.what;
    }
}
