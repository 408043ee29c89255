// Lines drawn across a hole before the patch fill: an edge that runs on
// behind something standing at the hole's far side (a table's edge behind an
// arm) is carried on up to that thing, and only then; a soft edge is carried
// where it runs, and a long one broken up short of the hole on both sides, or
// hidden at the far side by legs standing there, though it is faint; a
// round thing's outline is closed along its circle, a worn coin's too, an
// oval ring's along its ellipse, a cup's lip though what lies beyond it
// changes; a curve joins only ends of one colour, or carries a saucer's rim
// on its own side where what lies beyond it changes.
#include "engine/fill/LineContinuation.h"

#include "engine/fill/BuiltinFillModel.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr int kEdgeY = 150;  // the table's top edge

// Seeded normal grain of `sigma` levels on every channel, as a photo has.
void addGrain(cv::Mat& img, int seed, double sigma)
{
    cv::Mat grain(img.size(), CV_16SC3), shown;
    cv::RNG(seed).fill(grain, cv::RNG::NORMAL, 0, sigma);
    img.convertTo(shown, CV_16SC3);
    shown += grain;
    shown.convertTo(img, CV_8UC3);
}

// A light wall over a dark table whose edge runs level at kEdgeY, and at the
// left a plain block standing in front of both (an arm) from x = 0 up to
// armRight, in `arm`'s colour.
cv::Mat tableScene(int armRight, cv::Scalar arm)
{
    cv::Mat img(240, 320, CV_8UC3, cv::Scalar(200, 200, 204));
    img.rowRange(kEdgeY, img.rows).setTo(cv::Scalar(20, 20, 24));
    img(cv::Rect(0, 60, armRight, img.rows - 60)).setTo(arm);
    return img;
}

}  // namespace

TEST(LineContinuation, AnEdgeRunsOnBehindWhatStandsAtTheFarSideOnly)
{
    const cv::Scalar orange(40, 100, 220);
    const struct {
        const char* name;
        cv::Scalar arm;     // what stands at the hole's far side
        int armRight;
        cv::Rect hole;
        bool carried;
    } cases[] = {
        // The table's edge comes in from the right and meets the arm.
        {"behind an arm", orange, 80, {80, 60, 170, 140}, true},
        // The far side is like the wall: the table ends in the hole, or turns.
        {"far side like the wall", cv::Scalar(205, 205, 209), 80, {80, 60, 170, 140}, false},
        // A narrow hole along the arm's edge: too short a gap to say the edge
        // goes on behind it rather than ends.
        {"short gap", orange, 200, {200, 60, 30, 140}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat img = tableScene(c.armRight, c.arm);
        cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
        hole(c.hole).setTo(255);
        const cv::Mat before = img.clone(), holeBefore = hole.clone();
        const int drawn = LineContinuation::apply(img, hole);
        if (!c.carried) {
            EXPECT_EQ(drawn, 0);
            EXPECT_EQ(cv::countNonZero(hole != holeBefore), 0);
            continue;
        }
        ASSERT_EQ(drawn, 1);
        // Along the whole gap: wall just above the edge, table just below,
        // and those pixels are no longer part of the hole.
        int right = 0;
        for (int x = c.hole.x; x < c.hole.br().x; ++x) {
            const bool wall = img.at<cv::Vec3b>(kEdgeY - 2, x)[1] > 150 && !hole.at<uchar>(kEdgeY - 2, x);
            const bool table = img.at<cv::Vec3b>(kEdgeY + 2, x)[1] < 60 && !hole.at<uchar>(kEdgeY + 2, x);
            right += wall && table;
        }
        EXPECT_GE(right, c.hole.width * 95 / 100) << "the edge does not reach the arm";
        // Nothing else was drawn: rows further off the edge are still hole.
        EXPECT_EQ(cv::countNonZero(hole(cv::Rect(c.hole.x, c.hole.y, c.hole.width, 40)) == 0), 0);
        cv::Mat diff;
        cv::absdiff(img, before, diff);
        cv::cvtColor(diff, diff, cv::COLOR_BGR2GRAY);
        diff.setTo(0, holeBefore);
        EXPECT_EQ(cv::countNonZero(diff), 0) << "pixels outside the hole changed";
    }
}

// A table's top running into the hole close to the picture's right border and
// on behind a sleeve at its far side that is as light as the wall, only
// another colour. Its edge, a little off level, jumps between two rows of
// pixels. Carried on, it parts the hole: the wall above it is filled without
// the table, and the table below without the wall. The side of a dark outline
// 5 px thick is not carried on that way.
TEST(LineContinuation, ATablesTopBehindASleeveOfTheWallsLightnessPartsTheFill)
{
    const cv::Rect box(100, 70, 190, 100);
    auto edgeY = [](double x) { return kEdgeY + 0.5 + (x - 160) * 0.018; };
    for (const bool outline : {false, true}) {
        SCOPED_TRACE(outline ? "a dark outline" : "a table's top");
        cv::Mat img(260, 400, CV_8UC3);
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x) {
                const double below = y - edgeY(x);
                const bool dark = below >= 0 && (!outline || below < 5);
                img.at<cv::Vec3b>(y, x) = dark ? cv::Vec3b(12, 12, 14) : cv::Vec3b(128, 126, 130);
            }
        img(cv::Rect(0, 60, box.x, img.rows - 60)).setTo(cv::Scalar(60, 110, 200));
        cv::GaussianBlur(img, img, cv::Size(), 0.8);
        addGrain(img, 5, 3);
        cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
        hole(box).setTo(255);

        cv::Mat lined = img.clone(), rest = hole.clone(), parting;
        const int drawn = LineContinuation::apply(lined, rest, &parting);
        if (outline) {
            EXPECT_EQ(drawn, 0);
            continue;
        }
        ASSERT_EQ(drawn, 1);
        EXPECT_GE(cv::countNonZero(parting), box.width * 3) << "the band does not part the hole";

        const cv::Mat out = BuiltinFillModel::complete(img, hole);
        ASSERT_FALSE(out.empty());
        int wrongAbove = 0, wrongBelow = 0;
        for (int x = box.x; x < box.br().x; ++x)
            for (int y = box.y; y < box.br().y; ++y) {
                const cv::Vec3b p = out.at<cv::Vec3b>(y, x);
                const int gray = (p[0] + p[1] + p[2]) / 3;
                if (y < edgeY(x) - 4)
                    wrongAbove += gray < 70;
                else if (y > edgeY(x) + 4)
                    wrongBelow += gray > 50;
            }
        EXPECT_LE(wrongAbove, box.width) << "table in the wall";
        EXPECT_LE(wrongBelow, box.width / 4) << "wall in the table";
    }
}

// A soft, grainy edge (a roof line against the sky, the edge of a wooden table)
// crossing a hole at a slant: Canny breaks it into a staircase of short pieces,
// and it must still be carried across, where it runs.
TEST(LineContinuation, ASoftGrainyEdgeIsCarriedAcrossWhereItRuns)
{
    const cv::Rect box(130, 60, 60, 120);
    for (const double degrees : {5.0, 30.0, 45.0}) {
        SCOPED_TRACE(degrees);
        const double slope = std::tan(degrees * CV_PI / 180);
        auto edgeY = [&](double x) { return 120 + (x - 160) * slope; };
        cv::Mat img(240, 320, CV_8UC3);
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x)
                img.at<cv::Vec3b>(y, x) = y < edgeY(x) ? cv::Vec3b(200, 205, 210) : cv::Vec3b(60, 80, 130);
        cv::GaussianBlur(img, img, cv::Size(), 3.0);
        addGrain(img, 7, 8);
        cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
        hole(box).setTo(255);

        ASSERT_GE(LineContinuation::apply(img, hole), 1);
        // In every column of the hole the drawn band passes from light to dark
        // (halfway between the two) within 2 pixels of where the edge runs.
        int right = 0;
        for (int x = box.x; x < box.br().x; ++x) {
            const double y = edgeY(x);
            for (int r = int(y) - 5; r <= int(y) + 5; ++r)
                if (!hole.at<uchar>(r, x) && !hole.at<uchar>(r + 1, x) && img.at<cv::Vec3b>(r, x)[1] >= 142
                    && img.at<cv::Vec3b>(r + 1, x)[1] < 142) {
                    right += std::abs(r + 0.5 - y) <= 2;
                    break;
                }
        }
        EXPECT_GE(right, box.width * 95 / 100);
    }
}

// The top of a pitch behind a removed player: a soft edge, fainter than a pair
// of lines must be, that feet and shadows break up short of the hole on both
// sides. It is still carried across, grass below and stands above, where it
// runs.
TEST(LineContinuation, APitchsEdgeBrokenUpShortOfTheHoleIsCarriedAcross)
{
    constexpr int kTop = 140;
    const cv::Rect person(130, 50, 70, 150);
    cv::Mat img(240, 320, CV_8UC3, cv::Scalar(60, 140, 70));
    img.rowRange(0, kTop).setTo(cv::Scalar(55, 50, 50));
    // Feet on the line, 12 to 30 pixels from the hole.
    for (const int x : {106, 218})
        cv::ellipse(img, cv::Point(x, kTop), cv::Size(6, 4), 0, 0, 360, cv::Scalar(30, 30, 150), cv::FILLED);
    cv::GaussianBlur(img, img, cv::Size(), 1.5);
    addGrain(img, 11, 4);
    cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
    hole(person).setTo(255);

    ASSERT_GE(LineContinuation::apply(img, hole), 1);
    int right = 0;
    for (int x = person.x; x < person.br().x; ++x) {
        const cv::Vec3b above = img.at<cv::Vec3b>(kTop - 3, x), below = img.at<cv::Vec3b>(kTop + 2, x);
        const bool grass = !hole.at<uchar>(kTop + 2, x) && below[1] > below[0] + 40 && below[1] > below[2] + 40;
        const bool stands = !hole.at<uchar>(kTop - 3, x) && above[1] < above[0] + 20;
        right += grass && stands;
    }
    EXPECT_GE(right, person.width * 95 / 100);
    // Only the band along the edge was drawn.
    EXPECT_EQ(cv::countNonZero(hole(cv::Rect(person.x, person.y, person.width, 80)) == 0), 0);
}

// The top of a pitch behind a player's legs, which stand at the hole's far
// side and hide it there: a soft edge fainter than a table's edge must be to
// run on behind something, and where it meets the legs they show their own
// edges. A long one is carried on up to the legs and parts the hole; one that
// shows only a little outside the hole is not.
TEST(LineContinuation, ALongPitchEdgeRunsOnBehindTheLegsAtTheFarSide)
{
    constexpr int kTop = 140;
    for (const int shown : {100, 60}) {
        const bool carried = shown == 100;
        SCOPED_TRACE(carried ? "long edge" : "short edge");
        const cv::Rect hole(190, 60, 110, 140);
        cv::Mat img(240, 360, CV_8UC3, cv::Scalar(60, 140, 70));
        img.rowRange(0, kTop).setTo(cv::Scalar(55, 50, 50));
        // The legs: red shorts over a lighter shin, from the hole to the border.
        img(cv::Rect(300, 40, 60, 120)).setTo(cv::Scalar(40, 40, 170));
        img(cv::Rect(300, 160, 60, 80)).setTo(cv::Scalar(120, 150, 200));
        // Something else ends the edge `shown` pixels before the hole.
        img(cv::Rect(0, 90, hole.x - shown, 100)).setTo(cv::Scalar(150, 150, 150));
        cv::GaussianBlur(img, img, cv::Size(), 1.5);
        addGrain(img, 13, 4);
        cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
        mask(hole).setTo(255);

        cv::Mat lined = img.clone(), rest = mask.clone(), parting;
        const int drawn = LineContinuation::apply(lined, rest, &parting);
        if (!carried) {
            EXPECT_EQ(drawn, 0);
            continue;
        }
        ASSERT_EQ(drawn, 1);
        int right = 0;
        for (int x = hole.x; x < hole.br().x; ++x) {
            const cv::Vec3b above = lined.at<cv::Vec3b>(kTop - 3, x), below = lined.at<cv::Vec3b>(kTop + 2, x);
            const bool grass = !rest.at<uchar>(kTop + 2, x) && below[1] > below[0] + 40 && below[1] > below[2] + 40;
            const bool stands = !rest.at<uchar>(kTop - 3, x) && above[1] < above[0] + 20;
            right += grass && stands;
        }
        EXPECT_GE(right, hole.width * 95 / 100) << "the edge does not reach the legs";
        EXPECT_GE(cv::countNonZero(parting), hole.width * 3) << "the band does not part the hole";
        EXPECT_EQ(cv::countNonZero(rest(cv::Rect(hole.x, hole.y, hole.width, 60)) == 0), 0)
            << "more than the band was drawn";
    }
}

// An outline that runs straight on both sides of the hole but bends off that
// line just before it (a leg's outline at the knee) is not joined straight:
// the band would meet the rim with its sides swapped.
TEST(LineContinuation, AnOutlineThatBendsBeforeTheHoleIsNotJoinedStraight)
{
    cv::Mat img(240, 320, CV_8UC3, cv::Scalar(250, 250, 250));
    img.colRange(0, 150).setTo(cv::Scalar(0, 0, 0));
    img(cv::Rect(150, 70, 12, 100)).setTo(cv::Scalar(0, 0, 0));  // the knee
    cv::GaussianBlur(img, img, cv::Size(), 1.0);
    cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(hole, cv::Point(152, 120), 28, cv::Scalar(255), cv::FILLED);
    const cv::Mat holeBefore = hole.clone();

    LineContinuation::apply(img, hole);
    // Nothing light was drawn where the knee is.
    const cv::Mat drawn = holeBefore & (hole == 0);
    cv::Mat light;
    cv::inRange(img, cv::Scalar(128, 128, 128), cv::Scalar(255, 255, 255), light);
    EXPECT_EQ(cv::countNonZero(drawn(cv::Rect(148, 90, 14, 60)) & light(cv::Rect(148, 90, 14, 60))), 0);
}

// A faint thin line on grass (a pitch marking under a removed ball): fainter
// than an edge must be to be drawn, but a line on an even ground is carried
// across, and only the line is painted: the grass beside it is left to the
// patch fill, not blended into a smooth stripe. So too where the line fades
// right beside the hole at one end (in the removed ball's shadow). A faint
// step between two grasses is not drawn.
TEST(LineContinuation, AFaintThinLineOnGrassIsCarriedAsALineOnly)
{
    const cv::Point centre(160, 120);
    const int radius = 32;
    const double slope = std::tan(4.0 * CV_PI / 180);
    auto lineY = [&](double x) { return 122 + (x - 160) * slope; };
    enum class Scene { Line, Shadowed, Step };
    for (const Scene scene : {Scene::Line, Scene::Shadowed, Scene::Step}) {
        const bool step = scene == Scene::Step;
        SCOPED_TRACE(step ? "a faint step" : scene == Scene::Shadowed ? "a line faded beside the hole" : "a faint line");
        cv::Mat img(240, 320, CV_8UC3);
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x) {
                const double d = y - lineY(x);
                const bool onLine = !step && std::abs(d) < 1.2;
                const bool below = step && d > 0;
                // Within 6 pixels of the hole on the right, a third less
                // bright above the grass.
                const bool shaded = scene == Scene::Shadowed && x > centre.x
                                    && cv::norm(cv::Point(x, y) - centre) < radius + 6;
                img.at<cv::Vec3b>(y, x) = onLine && shaded ? cv::Vec3b(84, 155, 88)
                                        : onLine           ? cv::Vec3b(110, 175, 110)
                                        : below            ? cv::Vec3b(30, 95, 40)
                                                           : cv::Vec3b(50, 130, 60);
            }
        cv::GaussianBlur(img, img, cv::Size(), 0.7);
        addGrain(img, 3, 5);
        cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
        cv::circle(hole, centre, radius, cv::Scalar(255), cv::FILLED);

        const int drawn = LineContinuation::apply(img, hole);
        if (step) {
            EXPECT_EQ(drawn, 0) << "a faint step was drawn";
            continue;
        }
        ASSERT_GE(drawn, 1) << "the line was not carried across";
        int columns = 0, lit = 0, besideLeft = 0;
        for (int x = centre.x - radius + 6; x <= centre.x + radius - 6; ++x) {
            const int y = int(std::lround(lineY(x)));
            ++columns;
            lit += !hole.at<uchar>(y, x) && img.at<cv::Vec3b>(y, x)[1] > 150;
            // 4 pixels off the line the grass is still to be filled.
            besideLeft += hole.at<uchar>(y - 4, x) && hole.at<uchar>(y + 4, x);
        }
        EXPECT_GE(lit, columns * 9 / 10) << "the line is not painted where it runs";
        EXPECT_GE(besideLeft, columns * 9 / 10) << "the grass beside the line was painted over";
    }
}

// A sweet lying against the one being removed: the hole bites into its round
// outline. The fill closes the outline along its circle instead of growing the
// sweet's colour out into the table as a tongue.
TEST(LineContinuation, ARoundThingCutByTheHoleIsClosedAlongItsCircle)
{
    const cv::Point centre(100, 120);
    const cv::Scalar white(246, 246, 248), red(30, 20, 225), orange(20, 110, 240), dark(30, 20, 60);
    // A small sweet's rim bends off its tangent within a few pixels; a soft
    // outline (as a photo's) leaves the part of the sweet cut off by the drawn
    // outline a thin sliver, which is the sweet's, not the table's.
    const struct {
        int radius;
        int grain;
        double soft;
    } cases[] = {{26, 0, 0}, {26, 4, 0}, {16, 0, 0}, {16, 0, 1}, {26, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << ", grain " << c.grain << ", soft " << c.soft);
        cv::Mat img(240, 320, CV_8UC3, white);
        cv::circle(img, centre, c.radius, red, cv::FILLED, cv::LINE_AA);
        cv::circle(img, cv::Point(170, 190), 24, orange, cv::FILLED, cv::LINE_AA);
        const cv::Point removed(centre.x + c.radius + 20, 124);  // the one removed, lying against it
        cv::circle(img, removed, 24, dark, cv::FILLED, cv::LINE_AA);
        if (c.soft > 0)
            cv::GaussianBlur(img, img, cv::Size(), c.soft);
        if (c.grain > 0)
            addGrain(img, 11, c.grain);
        cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
        cv::circle(hole, removed, 31, cv::Scalar(255), cv::FILLED);

        std::string error;
        const cv::Mat out = BuiltinFillModel::complete(img, hole, &error);
        ASSERT_FALSE(out.empty()) << error;
        // Inside the hole, well away from the true outline: red within the
        // circle, white (not red) outside it and away from the orange sweet.
        int inside = 0, insideRed = 0, outside = 0, outsideRed = 0;
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x) {
                if (!hole.at<uchar>(y, x))
                    continue;
                const double d = std::hypot(x - centre.x, y - centre.y);
                const bool nearOrange = std::hypot(x - 170, y - 190) < 24 + 6;
                const cv::Vec3b v = out.at<cv::Vec3b>(y, x);
                const bool isRed = v[2] > 150 && v[1] < 120;
                if (d < c.radius - 3) {
                    ++inside;
                    insideRed += isRed;
                } else if (d > c.radius + 3 && !nearOrange) {
                    ++outside;
                    outsideRed += isRed;
                }
            }
        ASSERT_GT(inside, 20);
        EXPECT_GE(insideRed, inside * 9 / 10) << "the sweet is not filled out to its circle";
        EXPECT_LE(outsideRed, outside / 400) << "the sweet's colour grows out of its circle";
    }
}

// A brush stroke that grazes the top of a small coin on a dark cloth: the rim
// runs along the stroke's ragged edge for a while before it goes under it. The
// rim comes back round; no bump of coin is left standing on it.
TEST(LineContinuation, ACoinsRimGrazedByAStrokeComesBackRound)
{
    const cv::Point2d centre(160, 120);
    const double radius = 20;
    cv::Mat img(240, 320, CV_8UC3, cv::Scalar(40, 40, 40));
    cv::circle(img, centre, int(radius), cv::Scalar(190, 190, 190), cv::FILLED, cv::LINE_AA);
    cv::Mat noise(img.size(), CV_16SC3), shown;
    cv::RNG(5).fill(noise, cv::RNG::NORMAL, 0, 12);
    cv::GaussianBlur(noise, noise, cv::Size(), 0.8);
    img.convertTo(shown, CV_16SC3);
    shown += noise;
    shown.convertTo(img, CV_8UC3);
    cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
    cv::line(hole, cv::Point(130, 90), cv::Point(200, 100), cv::Scalar(255), 10);

    std::string error;
    const cv::Mat out = BuiltinFillModel::complete(img, hole, &error);
    ASSERT_FALSE(out.empty()) << error;
    int cloth = 0, clothBright = 0;
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x)
            if (hole.at<uchar>(y, x) && std::hypot(x - centre.x, y - centre.y) > radius + 2) {
                ++cloth;
                clothBright += out.at<cv::Vec3b>(y, x)[1] > 115;
            }
    ASSERT_GT(cloth, 100);
    EXPECT_LE(clothBright, 5) << "a bump of coin stands on its rim";
}

// A worn coin on a dark cloth: its rim wobbles a pixel or two off a circle and
// meets the relief inside it, so no edge near the hole fits a circle alone. A
// blob removed over a quarter of it: the rim comes back round, coin inside and
// cloth outside, instead of breaking off into a jagged tongue.
TEST(LineContinuation, AWornCoinsRimCutByAHoleComesBackRound)
{
    const cv::Point2d centre(150, 130);
    auto rimAt = [](double angle) { return 40 + 1.6 * std::sin(3 * angle) + 1.0 * std::sin(7 * angle + 1); };
    cv::Mat img(260, 300, CV_8UC3, cv::Scalar(45, 45, 45));
    std::vector<cv::Point> rim;
    for (int i = 0; i < 360; ++i) {
        const double a = i * CV_PI / 180;
        rim.emplace_back(int(std::lround(centre.x + rimAt(a) * std::cos(a))),
                         int(std::lround(centre.y + rimAt(a) * std::sin(a))));
    }
    cv::fillPoly(img, std::vector<std::vector<cv::Point>>{rim}, cv::Scalar(185, 185, 185), cv::LINE_AA);
    // Relief: dark and light strokes inside, some running into the rim.
    cv::RNG rng(7);
    for (int k = 0; k < 80; ++k) {
        const double a = rng.uniform(0.0, 2 * CV_PI), r = rng.uniform(0.0, 38.0);
        const cv::Point p(int(centre.x + r * std::cos(a)), int(centre.y + r * std::sin(a)));
        const cv::Point q = p + cv::Point(rng.uniform(-12, 13), rng.uniform(-12, 13));
        const int level = rng.uniform(0, 2) ? 120 : 235;
        if (std::hypot(q.x - centre.x, q.y - centre.y) < rimAt(std::atan2(q.y - centre.y, q.x - centre.x)) + 2)
            cv::line(img, p, q, cv::Scalar::all(level), 2, cv::LINE_AA);
    }
    cv::GaussianBlur(img, img, cv::Size(), 0.7);
    addGrain(img, 3, 5);
    cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(hole, cv::Point(int(centre.x + 30), int(centre.y - 30)), 26, cv::Scalar(255), cv::FILLED);

    std::string error;
    const cv::Mat out = BuiltinFillModel::complete(img, hole, &error);
    ASSERT_FALSE(out.empty()) << error;
    int coin = 0, coinDark = 0, cloth = 0, clothBright = 0;
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x) {
            if (!hole.at<uchar>(y, x))
                continue;
            const double d = std::hypot(x - centre.x, y - centre.y);
            const double r = rimAt(std::atan2(y - centre.y, x - centre.x));
            const int level = out.at<cv::Vec3b>(y, x)[1];
            if (d < r - 4) {
                ++coin;
                coinDark += level < 90;
            } else if (d > r + 4) {
                ++cloth;
                clothBright += level > 110;
            }
        }
    ASSERT_GT(coin, 200);
    ASSERT_GT(cloth, 200);
    EXPECT_LE(coinDark, coin / 100) << "cloth bites into the coin";
    EXPECT_LE(clothBright, cloth / 100) << "the coin grows out of its rim";
}

// An edge that reaches a brush stroke and shows again beyond it is carried
// across when both ends part the same two colours. Where the far end's dark
// side is another colour of the same lightness (a pattern's edge of another
// colour that happens to line up with it), nothing is drawn: across a narrow
// stroke when the ends differ by half of what the edge spans, across a wide
// one already when they differ by a quarter.
TEST(LineContinuation, AnEdgeIsCarriedOnlyWhereItsFarEndLooksAlike)
{
    struct Case {
        const char* what;
        int strokeWidth;
        cv::Scalar farDark;  // BGR, as light as the near end's dark side
        bool drawn;
    };
    const cv::Scalar alike = cv::Scalar::all(110), bluer(190, 70, 70), bluish(150, 90, 90);
    const Case cases[] = {
        {"both ends alike, a narrow stroke", 25, alike, true},
        {"both ends alike, a wide stroke", 110, alike, true},
        {"the far end another colour, a narrow stroke", 25, bluer, false},
        {"the far end a little bluer, a narrow stroke", 25, bluish, true},
        {"the far end a little bluer, a wide stroke", 110, bluish, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int top = 120 - c.strokeWidth / 2, bottom = top + c.strokeWidth;
        cv::Mat img(240, 320, CV_8UC3, cv::Scalar::all(135));
        // Only near the stroke: a long edge would be carried by the rules for
        // long boundaries.
        const cv::Rect near(0, top - 20, 320, c.strokeWidth + 40);
        img(near).setTo(alike);
        img(near & cv::Rect(160, 0, 160, 240)).setTo(cv::Scalar::all(160));
        img(near & cv::Rect(0, bottom, 160, 240)).setTo(c.farDark);
        cv::GaussianBlur(img, img, cv::Size(), 0.7);
        addGrain(img, 5, 3);
        cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
        hole.rowRange(top, bottom).setTo(255);

        const int drawn = LineContinuation::apply(img, hole);
        if (!c.drawn) {
            EXPECT_EQ(drawn, 0);
        } else {
            EXPECT_GE(drawn, 1);
            EXPECT_EQ(hole.at<uchar>(120, 160), 0) << "the edge was not painted where it runs";
        }
    }
}

// A strip of pages under a dark cover, crossed by a stroke: its top edge runs
// long and straight on both sides; its lower edge, seen in perspective, falls
// a little towards the right, and on the left shows only over a short stretch
// that bends down towards the stroke (the cover's edge curving away), so
// neither of its ends aims at the other. Both edges are carried across, and
// the strip comes back whole instead of as a mound of cover.
TEST(LineContinuation, BothEdgesOfAStripAreCarriedAcross)
{
    constexpr int kTop = 100, kBottom = 114;  // the strip's edges at the stroke
    constexpr int kLeft = 110, kRight = 210;  // the stroke
    cv::Mat img(240, 320, CV_8UC3, cv::Scalar(20, 24, 28));
    for (int x = 0; x < img.cols; ++x) {
        // Left of the short stretch the cover's edge has curved away.
        const double bottom = x < kLeft - 16 ? 140
                            : x < kLeft     ? kBottom - (kLeft - x) * 0.16
                                            : kBottom + (x - kRight) * 0.05;
        for (int y = kTop; y < img.rows && y < bottom; ++y)
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(150, 170, 180);
    }
    cv::GaussianBlur(img, img, cv::Size(), 0.7);
    addGrain(img, 7, 3);
    cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
    hole.colRange(kLeft, kRight).setTo(255);

    const int drawn = LineContinuation::apply(img, hole);
    EXPECT_EQ(drawn, 2);
    for (const int y : {kTop + 2, kBottom - 2, kBottom + 1})
        for (int x = kLeft + 8; x < kRight - 8; x += 8) {
            const bool page = y < kBottom;
            EXPECT_EQ(hole.at<uchar>(y, x), 0) << "not painted at " << x << "," << y;
            const int level = img.at<cv::Vec3b>(y, x)[1];
            EXPECT_TRUE(page ? level > 120 : level < 70) << (page ? "no page" : "no cover") << " at " << x << "," << y;
        }
}

// A bent band on white, cut by a hole where it runs level: its two ends are
// joined along the curve they follow when they are one band, and not when
// they are two things of different hue but like lightness (a green outline's
// end and an orange one's, as where a stroke crossed two drawn shapes).
TEST(LineContinuation, ACurvedEdgeJoinsOnlyEndsOfOneColour)
{
    const cv::Point2d centre(160, 360);
    constexpr double kInner = 200, kOuter = 210;
    constexpr int kLeft = 130, kRight = 190;
    const struct {
        const char* name;
        cv::Vec3b right;  // the band's colour right of the hole
        bool joined;
    } cases[] = {
        {"one band", cv::Vec3b(110, 150, 110), true},
        {"another hue", cv::Vec3b(110, 140, 170), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat img(240, 320, CV_8UC3, cv::Scalar(235, 235, 235));
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x) {
                const double r = std::hypot(x - centre.x, y - centre.y);
                if (r >= kInner && r <= kOuter)
                    img.at<cv::Vec3b>(y, x) = x < centre.x ? cv::Vec3b(110, 150, 110) : c.right;
            }
        cv::GaussianBlur(img, img, cv::Size(), 0.7);
        cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
        hole(cv::Rect(kLeft, 120, kRight - kLeft, 80)).setTo(255);

        LineContinuation::apply(img, hole);
        // The band's middle above the hole's middle: the outer and the inner
        // edge each painted there or not at all.
        const int top = int(centre.y - kOuter), bottom = int(centre.y - kInner);
        EXPECT_EQ(hole.at<uchar>(top, int(centre.x)) == 0, c.joined) << "outer edge";
        EXPECT_EQ(hole.at<uchar>(bottom, int(centre.x)) == 0, c.joined) << "inner edge";
    }
}

// A drawn oval ring on white (an outline drawn by hand, or a round rim seen at
// a slant), crossed by a brush stroke: no circle fits its edges, an ellipse
// does. It comes back closed along the ellipse, ring where the ring ran and
// white beside it, instead of two horns where its edges meet the stroke.
TEST(LineContinuation, AnOvalRingCutByAStrokeIsClosedAlongItsEllipse)
{
    const cv::Point2d centre(160, 130);
    constexpr double kA = 70, kB = 52, kAngle = 20, kHalfBand = 7;
    // Distance from the ring's middle line, in pixels (near enough for a
    // gentle ellipse): the ellipse's own coordinates, scaled back.
    auto offRing = [&](double x, double y) {
        const double t = kAngle * CV_PI / 180;
        const double dx = x - centre.x, dy = y - centre.y;
        const double u = dx * std::cos(t) + dy * std::sin(t), v = -dx * std::sin(t) + dy * std::cos(t);
        const double rho = std::hypot(u / kA, v / kB);
        return std::abs(rho - 1) * std::hypot(u, v) / std::max(rho, 1e-9);
    };
    cv::Mat img(260, 320, CV_8UC3, cv::Scalar(250, 250, 250));
    cv::ellipse(img, cv::Point(int(centre.x), int(centre.y)), cv::Size(int(kA), int(kB)), kAngle, 0, 360,
                cv::Scalar(190, 180, 110), int(2 * kHalfBand), cv::LINE_AA);
    cv::GaussianBlur(img, img, cv::Size(), 0.8);
    addGrain(img, 9, 2);
    cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
    cv::line(hole, cv::Point(40, 150), cv::Point(170, 20), cv::Scalar(255), 22);

    std::string error;
    const cv::Mat out = BuiltinFillModel::complete(img, hole, &error);
    ASSERT_FALSE(out.empty()) << error;
    int ring = 0, ringPale = 0, white = 0, whiteInked = 0;
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x) {
            if (!hole.at<uchar>(y, x))
                continue;
            const double d = offRing(x, y);
            const int red = out.at<cv::Vec3b>(y, x)[2];
            if (d < kHalfBand - 3) {
                ++ring;
                ringPale += red > 170;
            } else if (d > kHalfBand + 3) {
                ++white;
                whiteInked += red < 200;
            }
        }
    ASSERT_GT(ring, 150);
    ASSERT_GT(white, 1000);
    EXPECT_LE(ringPale, ring / 50) << "the ring is broken where the stroke crossed it";
    EXPECT_LE(whiteInked, white / 200) << "the ring's colour runs off it (horns)";
}

// A cup seen from above at a slant, a spoon against its side removed: the
// lip's outline runs into the hole and out again, with the table beyond it
// where it comes in and the cup's own red wall where it comes out. The lip
// is drawn across all the same, its own side only: white inside the outline,
// and what lies beyond left to the fill. Where the spoon lies aslant, the lip
// shows near the hole's top as a nearly straight piece.
TEST(LineContinuation, ACupsLipIsClosedThoughWhatLiesBeyondItChanges)
{
    const cv::Point centre(150, 110);
    constexpr int kA = 90, kB = 60;
    const cv::Scalar table(15, 15, 20), wall(60, 60, 200), lip(238, 240, 244), coffee(60, 110, 170);
    cv::Mat img(260, 320, CV_8UC3, table);
    img(cv::Rect(centre.x - kA, centre.y, 2 * kA, img.rows - centre.y)).setTo(wall);
    cv::ellipse(img, centre, cv::Size(kA, kB), 0, 0, 360, lip, cv::FILLED, cv::LINE_AA);
    cv::ellipse(img, centre + cv::Point(-14, 12), cv::Size(kA - 40, kB - 26), 0, 0, 360, coffee, cv::FILLED,
                cv::LINE_AA);
    cv::GaussianBlur(img, img, cv::Size(), 0.8);
    addGrain(img, 5, 2);
    // How far a pixel lies outside the lip's outline (negative: inside), to
    // first order, which is close enough near it.
    auto beyond = [&](int x, int y) {
        const double dx = x - centre.x, dy = y - centre.y;
        const double f = dx * dx / (kA * kA) + dy * dy / (kB * kB) - 1;
        return f / (2 * std::hypot(dx / (kA * kA), dy / (kB * kB)));
    };
    const int right = centre.x + kA;
    const struct {
        const char* name;
        std::vector<cv::Point> hole;
        double play;  // how far the outline fitted to what shows may run inside the true one
    } cases[] = {
        {"upright", {{right - 30, 40}, {right + 12, 40}, {right + 12, 180}, {right - 30, 180}}, 1},
        {"aslant", {{right - 66, 40}, {right - 10, 40}, {right + 14, 180}, {right - 15, 180}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
        cv::fillPoly(hole, std::vector<std::vector<cv::Point>>{c.hole}, cv::Scalar(255));
        const cv::Mat given = hole.clone();
        cv::Mat out = img.clone(), parting;
        out.setTo(cv::Scalar(255, 0, 255), hole);  // nothing is read from inside the hole
        EXPECT_GE(LineContinuation::apply(out, hole, &parting), 1);
        // The hole left open falls apart into the lip's side and the side
        // beyond it, which the fill then takes each from its own side.
        cv::Mat open;
        cv::connectedComponents(hole, open, 8, CV_32S);
        std::set<int> beyondLabels;
        int drawn = 0, drawnOff = 0, drawnDark = 0, outside = 0, outsideDrawn = 0;
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x) {
                if (!given.at<uchar>(y, x))
                    continue;
                const bool isDrawn = !hole.at<uchar>(y, x);
                const double d = beyond(x, y);
                if (isDrawn) {
                    ++drawn;
                    drawnOff += d < -6 - c.play || d > 2;
                    const cv::Vec3b v = out.at<cv::Vec3b>(y, x);
                    drawnDark += d < -1.5 - c.play && (v[0] < 180 || v[1] < 180 || v[2] < 180);
                }
                if (d > 3) {
                    ++outside;
                    outsideDrawn += isDrawn;
                    if (!isDrawn)
                        beyondLabels.insert(open.at<int>(y, x));
                }
            }
        int inside = 0, insideOpenToBeyond = 0;
        for (int y = 0; y < img.rows; ++y)
            for (int x = 0; x < img.cols; ++x)
                if (hole.at<uchar>(y, x) && beyond(x, y) < -6 - c.play) {
                    ++inside;
                    insideOpenToBeyond += beyondLabels.count(open.at<int>(y, x)) > 0;
                }
        ASSERT_GT(inside, 100);
        ASSERT_GT(outside, 1000);
        EXPECT_EQ(insideOpenToBeyond, 0) << "the lip is not closed across the hole";
        EXPECT_LE(drawnOff, drawn / 50) << "what is drawn strays from the lip's outline";
        EXPECT_EQ(drawnDark, 0) << "the lip is not drawn in its own white";
        EXPECT_EQ(outsideDrawn, 0) << "the table or the wall beyond the lip is drawn too";
        EXPECT_GT(cv::countNonZero(parting), 0);
    }
}

// A saucer's rim, too wide a circle to look bent near the hole, crosses a
// rectangle drawn over it; beyond the rim lies a light table at one end and
// a dark shadow at the other. The rim is carried across all the same, its
// red side only: the hole parts into the saucer and what lies beyond it.
TEST(LineContinuation, ASaucersRimIsCarriedAcrossThoughWhatLiesBeyondItChanges)
{
    const cv::Point centre(160, 420);
    constexpr int kRadius = 300;
    const cv::Scalar table(200, 225, 245), shadow(5, 5, 8), saucer(60, 70, 230);
    cv::Mat img(240, 320, CV_8UC3, table);
    img.colRange(160, 320).setTo(shadow);
    cv::circle(img, centre, kRadius, saucer, cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(img, img, cv::Size(), 0.8);
    addGrain(img, 7, 2);
    cv::Mat hole(img.size(), CV_8UC1, cv::Scalar(0));
    hole(cv::Rect(100, 90, 120, 60)).setTo(255);
    const cv::Mat given = hole.clone();

    cv::Mat out = img.clone(), parting;
    out.setTo(cv::Scalar(255, 0, 255), hole);  // nothing is read from inside the hole
    EXPECT_GE(LineContinuation::apply(out, hole, &parting), 1);
    auto beyond = [&](int x, int y) { return std::hypot(x - centre.x, y - centre.y) - kRadius; };
    cv::Mat open;
    cv::connectedComponents(hole, open, 8, CV_32S);
    std::set<int> beyondLabels;
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x)
            if (hole.at<uchar>(y, x) && beyond(x, y) > 6)
                beyondLabels.insert(open.at<int>(y, x));
    int saucerSide = 0, saucerOpenToBeyond = 0, drawnRim = 0, drawnRimRed = 0;
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x) {
            if (!given.at<uchar>(y, x))
                continue;
            const double d = beyond(x, y);
            if (hole.at<uchar>(y, x) && d < -6) {
                ++saucerSide;
                saucerOpenToBeyond += beyondLabels.count(open.at<int>(y, x)) > 0;
            }
            if (!hole.at<uchar>(y, x) && std::abs(d) <= 6) {
                ++drawnRim;
                const cv::Vec3b v = out.at<cv::Vec3b>(y, x);
                drawnRimRed += d < -2 && v[2] > 150 && v[1] < 80;
            }
        }
    ASSERT_GT(saucerSide, 500);
    EXPECT_EQ(saucerOpenToBeyond, 0) << "the rim is not carried across the hole";
    EXPECT_GT(drawnRimRed, drawnRim / 3) << "the rim is not drawn in the saucer's red";
}
