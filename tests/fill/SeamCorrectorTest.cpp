// Pieces filled again inside a fill take up the level of the fill around them:
// a piece copied from a brighter strip beside the hole comes out at the
// level of the fill that surrounds it; a strong edge the piece meets (a dark
// table along its foot) is not taken up as a level; nothing outside the
// pieces changes.
#include "engine/fill/SeamCorrector.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

// A 64 x 64 grey wall (120) with a brighter strip down its left side and
// a dark table (20) along its bottom; the hole is the middle block, filled
// from the wall beside it, except for a piece filled from the strip.
struct Scene {
    cv::Mat image;      // the fill in place
    cv::Mat from;       // the known picture
    cv::Mat hole;
    cv::Mat sourceMap;
    cv::Mat piece;
};

Scene scene(bool tableUnderPiece, int strip)
{
    Scene s;
    s.from = cv::Mat(64, 64, CV_8UC3, cv::Scalar::all(120));
    s.from(cv::Rect(0, 0, 8, 64)).setTo(cv::Scalar::all(strip));
    s.from(cv::Rect(0, 56, 64, 8)).setTo(cv::Scalar::all(20));
    s.hole = cv::Mat(64, 64, CV_8UC1, cv::Scalar(0));
    s.hole(cv::Rect(16, 16, 32, 32)).setTo(255);
    s.piece = cv::Mat(64, 64, CV_8UC1, cv::Scalar(0));
    const cv::Rect piece = tableUnderPiece ? cv::Rect(24, 40, 12, 8) : cv::Rect(24, 24, 12, 12);
    s.piece(piece).setTo(255);
    s.sourceMap = cv::Mat(64, 64, CV_32SC2, cv::Scalar(-1, -1));
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x) {
            cv::Vec2i src(48 + x % 16, y);  // the wall beside the hole
            if (tableUnderPiece && y >= 40)
                src = cv::Vec2i(x, 56 + (y - 40));  // the fill's bottom rows copy the table
            if (s.piece.at<uchar>(y, x))
                src = cv::Vec2i(2 + (x - piece.x) % 4, 8 + (y - piece.y));  // the strip
            s.sourceMap.at<cv::Vec2i>(y, x) = src;
        }
    s.image = s.from.clone();
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x) {
            const cv::Vec2i src = s.sourceMap.at<cv::Vec2i>(y, x);
            s.image.at<cv::Vec3b>(y, x) = s.from.at<cv::Vec3b>(src[1], src[0]);
        }
    return s;
}

double pieceMean(const Scene& s)
{
    return cv::mean(s.image, s.piece)[0];
}

}  // namespace

TEST(SeamCorrector, APieceFromABrighterStripTakesUpTheFillsLevelAndNothingElseChanges)
{
    Scene s = scene(false, 150);
    ASSERT_NEAR(pieceMean(s), 150.0, 0.01);
    const cv::Mat before = s.image.clone();
    SeamCorrector::correctPieces(s.image, s.from, s.hole, s.sourceMap, s.piece);
    EXPECT_NEAR(pieceMean(s), 120.0, 2.0);
    cv::Mat changed;
    cv::absdiff(before, s.image, changed);
    cv::cvtColor(changed, changed, cv::COLOR_BGR2GRAY);
    changed.setTo(0, s.piece);
    EXPECT_EQ(cv::countNonZero(changed), 0);
}

TEST(SeamCorrector, AStrongEdgeAlongAPieceIsNotTakenUpAsALevel)
{
    // The piece sits on fill copied from the table, 105 levels darker than the
    // strip it came from: an edge; the wall above it says 5 darker.
    Scene s = scene(true, 125);
    SeamCorrector::correctPieces(s.image, s.from, s.hole, s.sourceMap, s.piece);
    EXPECT_NEAR(pieceMean(s), 120.0, 2.0);
}
