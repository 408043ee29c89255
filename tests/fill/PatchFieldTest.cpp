// The nearest-neighbour field's cost of copying one piece of the picture again
// and again: with it, a piece that fits everywhere is no longer stamped all
// over the hole, and the field settles instead of swinging between rounds.
// And the texture term: a drawn edge the level marks untextured is matched on
// colour, not by its gradients.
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
    level.prepare(1.3f, cv::Mat());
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

// Known on the left: plain grey; on the right: rows of random lightness, as
// light as the grey or lighter (detail across rows only). The hole between
// them holds
// plain grey with a dark three-row edge drawn across it. Returns how many of
// the targets over the edge copy from the plain side and from the rows.
std::pair<int, int> edgeTargetsBySide(bool untextured)
{
    FillLevel level;
    level.lab.create(90, 150, CV_8UC3);
    level.lab.setTo(cv::Scalar(150, 128, 128));
    cv::RNG rng(5);
    for (int y = 0; y < level.lab.rows; ++y)
        level.lab(cv::Rect(100, y, 50, 1)).setTo(cv::Scalar(rng.uniform(150, 181), 128, 128));
    level.hole = cv::Mat(level.lab.size(), CV_8UC1, cv::Scalar(0));
    const cv::Rect hole(55, 15, 40, 60);
    level.hole(hole).setTo(255);
    level.lab(hole).setTo(cv::Scalar(150, 128, 128));
    const cv::Rect edge(55, 44, 40, 3);
    level.lab(edge).setTo(cv::Scalar(60, 128, 128));
    level.prepare(1.3f, cv::Mat());
    level.updateTexture();
    if (untextured) {
        level.untextured = cv::Mat(level.lab.size(), CV_8UC1, cv::Scalar(0));
        level.untextured(cv::Rect(edge.x - R, edge.y - R, edge.width + 2 * R, edge.height + 2 * R)).setTo(255);
    }
    PatchField field(level, 0.f, 7.f, 0.f, 0.8f);
    field.initFromMap(cv::Mat(level.lab.size(), CV_32SC2, cv::Scalar(-1, -1)), 1);
    field.search(4, 7, true);
    std::pair<int, int> bySide{0, 0};
    for (size_t i = 0; i < field.targets().size(); ++i) {
        const cv::Point t = field.targets()[i];
        if (std::abs(t.y - 45) > R || t.x < hole.x + R || t.x >= hole.x + hole.width - R)
            continue;
        (field.sources()[i].x < 50 ? bySide.first : bySide.second) += 1;
    }
    return bySide;
}

}  // namespace

TEST(PatchField, ADrawnEdgeMarkedUntexturedIsMatchedOnColour)
{
    // Matched by its gradients, the edge looks like the rows' detail.
    const auto plain = edgeTargetsBySide(false);
    ASSERT_GT(plain.second, 3 * plain.first);
    // On colour alone the plain grey is the closer match.
    const auto marked = edgeTargetsBySide(true);
    EXPECT_GT(marked.first, 3 * marked.second);
}

TEST(PatchField, APieceThatFitsEverywhereIsNotCopiedAllOverTheHole)
{
    // 2116 targets; without the cost most of them take the square.
    ASSERT_GT(mostCopiesOfTheSquare(0.f), 1500);
    // With it a few copies' worth (49 targets make one), in every round.
    EXPECT_LT(mostCopiesOfTheSquare(3000.f), 600);
}
