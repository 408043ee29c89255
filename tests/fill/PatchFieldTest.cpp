// The nearest-neighbour field's cost of copying one piece of the picture again
// and again: with it, a piece that fits everywhere is no longer stamped all
// over the hole, and the field settles instead of swinging between rounds.
#include "engine/fill/PatchField.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int R = FillLevel::kRadius;

// Grain everywhere except one flat 15 x 15 square; the hole's estimate is
// flat with the square's colour, so the square is every target's best match.
FillLevel flatSquareLevel()
{
    FillLevel level;
    level.lab.create(100, 120, CV_8UC3);
    cv::RNG rng(3);
    rng.fill(level.lab, cv::RNG::UNIFORM, cv::Scalar(120, 128, 128), cv::Scalar(140, 129, 129));
    level.lab(cv::Rect(8, 8, 15, 15)).setTo(cv::Scalar(130, 128, 128));
    level.hole = cv::Mat(level.lab.size(), CV_8UC1, cv::Scalar(0));
    level.hole(cv::Rect(50, 30, 40, 40)).setTo(255);
    level.lab.setTo(cv::Scalar(130, 128, 128), level.hole);
    cv::erode(level.hole == 0, level.validSource, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7)),
              cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    for (int y = R; y < level.lab.rows - R; ++y)
        for (int x = R; x < level.lab.cols - R; ++x)
            if (level.validSource.at<uchar>(y, x))
                level.sources.emplace_back(x, y);
    level.confidence = cv::Mat(level.lab.size(), CV_32F, cv::Scalar(1));
    level.sizeRef = 40;
    return level;
}

// The most targets copying from inside the flat square in any of six rounds.
int mostCopiesOfTheSquare(float reusePenalty)
{
    const FillLevel level = flatSquareLevel();
    PatchField field(level, 0.f, 0.f, reusePenalty);
    field.initFromMap(cv::Mat(level.lab.size(), CV_32SC2, cv::Scalar(-1, -1)), 1);
    const cv::Rect flatCentres(8 + R, 8 + R, 15 - 2 * R, 15 - 2 * R);
    int most = 0;
    for (int round = 0; round < 6; ++round) {
        field.search(2, 100 + round, true);
        most = std::max(most, int(std::count_if(field.sources().begin(), field.sources().end(),
                                                [&](const cv::Point& s) { return flatCentres.contains(s); })));
        field.recomputeCosts();
    }
    return most;
}

}  // namespace

TEST(PatchField, APieceThatFitsEverywhereIsNotCopiedAllOverTheHole)
{
    // 2116 targets; without the cost most of them take the square.
    ASSERT_GT(mostCopiesOfTheSquare(0.f), 1500);
    // With it a few copies' worth (49 targets make one), in every round.
    EXPECT_LT(mostCopiesOfTheSquare(3000.f), 600);
}
