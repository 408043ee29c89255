#include "engine/fill/PatchCompletion.h"

#include "engine/fill/Diffusion.h"
#include "engine/fill/FillLevel.h"
#include "engine/fill/GradientBlender.h"
#include "engine/fill/LineContinuation.h"
#include "engine/fill/LooseFragments.h"
#include "engine/fill/LowFrequencyBlend.h"
#include "engine/fill/OnionPeel.h"
#include "engine/fill/PatchField.h"
#include "engine/fill/PatchVoter.h"
#include "engine/fill/RimRegions.h"
#include "engine/fill/SeamCorrector.h"
#include "engine/fill/SmoothFill.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr int R = FillLevel::kRadius;
// Beyond this many sides the lines drawn are a texture's, not a few edges.
constexpr int kMaxSides = 6;
// A patch that keeps to its own region may cost this many times the cheapest.
constexpr double kSliverCost = 2.0;

// Halves a Lab image on a 2 x 2 grid: each coarse pixel is the mean of the
// fine ones under it weighted by `weight` (CV_32F, 0..1), and weightOut their
// summed weight over 4; a pixel without weight gets neutral grey.
void halveWeighted(const cv::Mat& lab, const cv::Mat& weight, cv::Mat& labOut, cv::Mat& weightOut)
{
    const cv::Size half((lab.cols + 1) / 2, (lab.rows + 1) / 2);
    labOut.create(half, CV_8UC3);
    weightOut.create(half, CV_32F);
    for (int y = 0; y < half.height; ++y) {
        const int y0 = 2 * y, y1 = std::min(2 * y + 1, lab.rows - 1);
        for (int x = 0; x < half.width; ++x) {
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, lab.cols - 1);
            const cv::Point pts[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
            float total = 0.f, sum[3] = {0.f, 0.f, 0.f};
            for (const cv::Point& p : pts) {
                const float w = weight.at<float>(p);
                const cv::Vec3b v = lab.at<cv::Vec3b>(p);
                total += w;
                for (int k = 0; k < 3; ++k)
                    sum[k] += w * float(v[k]);
            }
            cv::Vec3b mean(0, 128, 128);
            if (total > 0.f)
                for (int k = 0; k < 3; ++k)
                    mean[k] = cv::saturate_cast<uchar>(std::floor(sum[k] / total + 0.5f));
            labOut.at<cv::Vec3b>(y, x) = mean;
            weightOut.at<float>(y, x) = total / 4.f;
        }
    }
}

// Halves an image keeping only known pixels: a coarse pixel is known only
// when every fine pixel under it is, so no guess leaks into the sources.
void halve(const cv::Mat& lab, const cv::Mat& hole, cv::Mat& labOut, cv::Mat& holeOut)
{
    cv::Mat known, share;
    cv::Mat(hole == 0).convertTo(known, CV_32F, 1.0 / 255.0);
    halveWeighted(lab, known, labOut, share);
    holeOut = share < 1.f;
}

// Blends the rim's colour layout into the fill's low frequencies. Where the
// patches fit well (a repeating texture) they know better than any smooth
// guess; lean on it only where the match was a guess.
void blendLowFrequencies(const cv::Mat& bgr, const cv::Mat& hole, const cv::Mat& rimOf, const PatchField& field,
                         const FillOptions& options, cv::Mat& out, bool ownSide, const cv::Mat& labels,
                         const cv::Mat& sourceMap)
{
    cv::Mat outLab;
    cv::cvtColor(out, outLab, cv::COLOR_BGR2Lab);
    cv::Mat share(bgr.size(), CV_32F, cv::Scalar(0)), covered(bgr.size(), CV_8UC1, cv::Scalar(0));
    const float tau2 = options.lowTrustRms * options.lowTrustRms * float(3 * (2 * R + 1) * (2 * R + 1));
    for (size_t i = 0; i < field.targets().size(); ++i) {
        const float c = float(field.colourDistance(i, outLab));
        share.at<float>(field.targets()[i]) = options.lowBlend * c / (c + tau2);
        covered.at<uchar>(field.targets()[i]) = 255;
    }
    // Each pixel's region: a known pixel's own, a filled one its source's.
    cv::Mat regions;
    if (!labels.empty()) {
        regions = labels.clone();
        for (int y = 0; y < hole.rows; ++y)
            for (int x = 0; x < hole.cols; ++x)
                if (hole.at<uchar>(y, x)) {
                    const cv::Vec2i s = sourceMap.at<cv::Vec2i>(y, x);
                    regions.at<int>(y, x) = s[0] >= 0 ? labels.at<int>(s[1], s[0]) : -1;
                }
    }
    LowFrequencyBlend::apply(bgr, hole, rimOf, share, covered, options.lowFrequency, out, ownSide, regions);
}

// The lines drawn across the hole, carried down the pyramid: per level, the
// share of each pixel they cover (CV_32F) and their mean colour there (Lab,
// CV_8UC3), on the same 2 x 2 grid as halve.
struct DrawnLines {
    cv::Mat coverage;
    cv::Mat lab;
};

DrawnLines halveLines(const DrawnLines& fine)
{
    DrawnLines out;
    halveWeighted(fine.lab, fine.coverage, out.lab, out.coverage);
    return out;
}

// Puts the drawn lines back into a coarse level's estimate, in proportion to
// how much of each pixel they cover. They are known pixels only on the finest
// level; left to itself a coarse level draws its own version of the same edge
// a few pixels off (or a shadow beside it), and the finer levels keep both.
void pinLines(FillLevel& level, const DrawnLines& lines)
{
    for (int y = 0; y < level.lab.rows; ++y) {
        const uchar* h = level.hole.ptr<uchar>(y);
        const float* c = lines.coverage.ptr<float>(y);
        const cv::Vec3b* src = lines.lab.ptr<cv::Vec3b>(y);
        cv::Vec3b* dst = level.lab.ptr<cv::Vec3b>(y);
        for (int x = 0; x < level.lab.cols; ++x) {
            if (!h[x] || c[x] <= 0.f)
                continue;
            for (int k = 0; k < 3; ++k)
                dst[x][k] = cv::saturate_cast<uchar>(c[x] * float(src[x][k]) + (1.f - c[x]) * float(dst[x][k]));
        }
    }
}

// The mean Lab colour of each region's known pixels (labels from 0; a region
// with none gets a colour far from every other).
std::vector<cv::Vec3f> regionColours(const cv::Mat& labels, const cv::Mat& lab, const cv::Mat& hole)
{
    double most = 0;
    cv::minMaxLoc(labels, nullptr, &most);
    const size_t n = size_t(std::max(0.0, most)) + 1;
    std::vector<cv::Vec3d> sum(n, cv::Vec3d(0, 0, 0));
    std::vector<int> count(n, 0);
    for (int y = 0; y < labels.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const uchar* h = hole.ptr<uchar>(y);
        const cv::Vec3b* v = lab.ptr<cv::Vec3b>(y);
        for (int x = 0; x < labels.cols; ++x)
            if (!h[x] && l[x] >= 0) {
                sum[size_t(l[x])] += cv::Vec3d(v[x][0], v[x][1], v[x][2]);
                ++count[size_t(l[x])];
            }
    }
    std::vector<cv::Vec3f> out(n, cv::Vec3f(-1000.f, 0.f, 0.f));
    for (size_t i = 0; i < n; ++i)
        if (count[i])
            out[i] = cv::Vec3f(sum[i] / double(count[i]));
    return out;
}

std::uint64_t levelSeed(std::uint64_t seed, int level, int round)
{
    return seed ^ (std::uint64_t(level + 1) * 0x100000001b3ull) ^ (std::uint64_t(round + 1) * 0x9e3779b97f4a7c15ull);
}

}  // namespace

cv::Mat PatchCompletion::run(const cv::Mat& input, const cv::Mat& holeIn, const FillOptions& options)
{
    if (input.cols < 2 * R + 1 || input.rows < 2 * R + 1)
        return {};
    cv::Mat hole = holeIn != 0;
    cv::Mat bgr = input;
    int lines = 0;
    cv::Mat parting;
    // Looking for lines keeps one core busy; meanwhile the regions the fill
    // keeps to are found on another, for the picture as it is. They serve
    // when no line was drawn and the picture and the hole are as they were.
    // (Declared in this order, the task is waited for before `given` goes.)
    const cv::Mat given = hole.clone();
    std::future<Regions> early;
    if (options.continueLines) {
        if (options.rimRegions > 0.f && cv::getNumThreads() > 1)
            early = std::async(std::launch::async, [&input, &given, &options] {
                Regions found;
                found.allowed = RimRegions::find(input, given, options.rimRegions, options.rimRegionsLike,
                                                 &found.things, &found.labels);
                return found;
            });
        bgr = input.clone();
        lines = LineContinuation::apply(bgr, hole, &parting);
        if (lines > 0 && cv::countNonZero(hole) == 0)
            return bgr;
    }
    const cv::Mat rimOf = holeIn != 0;
    const cv::Mat drawnMask = rimOf & (hole == 0);
    if (lines > 0 && options.rimRegions > 0.f && options.sideWise && cv::countNonZero(parting) > 0) {
        cv::Mat sides, stats, centroids;
        const int count = cv::connectedComponentsWithStats(hole, sides, stats, centroids, 8, CV_32S) - 1;
        cv::Mat regions;
        const std::vector<RimRegions::Side> bySide =
            count >= 2 && count <= kMaxSides
                ? RimRegions::bySide(bgr, rimOf, sides, count, drawnMask, options.rimRegions, options.rimRegionsLike,
                                     &regions)
                : std::vector<RimRegions::Side>();
        if (!bySide.empty()) {
            // Smallest first; the sides still open hold a smooth guess, not
            // the thing being removed.
            std::vector<int> order(static_cast<size_t>(count));
            for (int k = 0; k < count; ++k)
                order[size_t(k)] = k + 1;
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return stats.at<int>(a, cv::CC_STAT_AREA) < stats.at<int>(b, cv::CC_STAT_AREA);
            });
            cv::Mat work = SmoothFill::fill(bgr, hole, 3);
            cv::Mat open = hole.clone();
            for (int k : order) {
                const cv::Mat side = sides == k;
                open.setTo(0, side);
                work = complete(work, side, rimOf, drawnMask, open, lines, options, &bySide[size_t(k - 1)], regions);
                if (work.empty())
                    break;  // a side with nothing to copy: the sides are filled as one
            }
            if (!work.empty())
                return work;
        }
    }
    if (lines == 0 && early.valid() && cv::countNonZero(hole != given) == 0
        && cv::norm(bgr, input, cv::NORM_INF) == 0) {
        const Regions found = early.get();
        return complete(bgr, hole, rimOf, drawnMask, cv::Mat(), lines, options, nullptr, cv::Mat(), &found);
    }
    return complete(bgr, hole, rimOf, drawnMask, cv::Mat(), lines, options, nullptr, cv::Mat());
}

cv::Mat PatchCompletion::complete(const cv::Mat& bgr, const cv::Mat& hole, const cv::Mat& rimOf,
                                  const cv::Mat& drawnMask, const cv::Mat& rest, int lines,
                                  const FillOptions& options, const RimRegions::Side* side,
                                  const cv::Mat& sideRegions, const Regions* found)
{
    // Depth of the pyramid: until the hole is a few pixels from its edge.
    cv::Mat dist;
    cv::distanceTransform(hole, dist, cv::DIST_L2, 3);
    double depth = 0;
    cv::minMaxLoc(dist, nullptr, &depth);
    int levels = 1;
    while (depth / double(1 << levels) >= options.coarsestHoleDepth
           && std::min(bgr.cols, bgr.rows) / (1 << levels) >= options.coarsestSide)
        ++levels;

    std::vector<FillLevel> pyramid(levels);
    cv::cvtColor(bgr, pyramid[0].lab, cv::COLOR_BGR2Lab);
    pyramid[0].hole = hole;
    for (int l = 1; l < levels; ++l)
        halve(pyramid[l - 1].lab, pyramid[l - 1].hole, pyramid[l].lab, pyramid[l].hole);
    // Sources from the regions that continue into the hole; if too little of
    // the picture is left that way (the regions are no guide then) or a level
    // would have nothing to copy, from anywhere.
    cv::Mat allowed, things, regions;
    if (side) {
        allowed = side->allowed.clone();
        things = side->things;
        regions = sideRegions;
    } else if (found) {
        allowed = found->allowed;
        things = found->things;
        regions = found->labels;
    } else if (options.rimRegions > 0.f) {
        allowed = RimRegions::find(bgr, hole, options.rimRegions, options.rimRegionsLike, &things, &regions);
    }
    // A side takes what its own stretch of the rim shows down to a smaller share
    // (see RimRegions::kSideSources).
    const double least = side ? RimRegions::kSideSources : 1.0;
    if (!allowed.empty() && cv::countNonZero(allowed) < least * double(cv::countNonZero(hole)))
        allowed.release();
    if (!rest.empty()) {
        // Patches over the sides still to fill hold guesses, no sources.
        cv::Mat clear;
        cv::erode(rest == 0, clear, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * R + 1, 2 * R + 1)),
                  cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(255));
        allowed = allowed.empty() ? clear : (allowed & clear);
    }
    for (int l = 0; l < levels; ++l) {
        cv::Mat levelAllowed;
        if (!allowed.empty()) {
            cv::resize(allowed, levelAllowed, pyramid[l].hole.size(), 0, 0, cv::INTER_AREA);
            levelAllowed = levelAllowed >= 128;
            // On the finest level a patch that only overlaps a thing left out
            // still brings its edge along (each pixel takes its best patch's
            // value). The coarser levels only lay out the fill; a margin there
            // cost much of the texture next to what was left out.
            if (l == 0) {
                cv::Mat near;
                cv::dilate(things, near, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * R + 1, 2 * R + 1)));
                levelAllowed.setTo(0, near);
            }
        }
        pyramid[l].prepare(options.confidenceBase, levelAllowed);
        if (!levelAllowed.empty() && pyramid[l].sources.empty())
            pyramid[l].prepare(options.confidenceBase, cv::Mat());
        pyramid[l].updateTexture();
    }
    std::vector<DrawnLines> drawn;
    if (lines > 0 && options.pinLines) {
        DrawnLines finest{cv::Mat(), pyramid[0].lab};
        drawnMask.convertTo(finest.coverage, CV_32F, 1.0 / 255.0);
        drawn.push_back(finest);
        for (int l = 1; l < levels; ++l)
            drawn.push_back(halveLines(drawn.back()));
    }
    auto pin = [&](int l) {
        if (l > 0 && size_t(l) < drawn.size())
            pinLines(pyramid[l], drawn[size_t(l)]);
    };
    // A coarse level may have lost every complete patch; start below it.
    while (levels > 1 && pyramid[levels - 1].sources.empty())
        --levels;
    if (pyramid[0].sources.empty())
        return {};
    // Where lines part the hole into sides, a side's drawn edge is where it
    // ends, not detail it shows. On the coarsest level, which lays the fill
    // out, a patch across that edge matched by its gradients set textured
    // things against it (a suit's folds above a table's top, streaks of a
    // cup's lip down its wall); there such patches are matched on colour. The
    // finer levels keep the edge's gradients: the detail right beside it (the
    // wood grain along a saucer's rim) went flat without them.
    if (side && size_t(levels - 1) < drawn.size()) {
        const int top = levels - 1;
        cv::dilate(drawn[size_t(top)].coverage > 0.f, pyramid[top].untextured,
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * R + 1, 2 * R + 1)));
    }

    std::unique_ptr<PatchField> field;
    for (int l = levels - 1; l >= 0; --l) {
        FillLevel& level = pyramid[l];
        auto next = std::make_unique<PatchField>(level, options.distancePenalty, options.textureWeight,
                                                   options.reusePenalty, options.textureSurplus);
        if (!field) {
            cv::Mat seeds;
            // On the finest level itself (thin holes) the diffusion is only a
            // blur to match; growing inward from real patches keeps the detail.
            if (options.coarseInit == 1 && l > 0) {
                // Pixels mostly covered by a drawn line count as known to the
                // diffusion, so that each side of the line takes its colours
                // from its own side of the rim.
                cv::Mat open = level.hole;
                if (size_t(l) < drawn.size()) {
                    pin(l);
                    open = level.hole & (drawn[size_t(l)].coverage < 0.5f);
                }
                // The other sides are no rim: they hold guesses, or fills
                // from sources this side may not use.
                cv::Mat unknown = open;
                if (side) {
                    cv::Mat others = rimOf & (drawnMask == 0) & (hole == 0), small;
                    cv::resize(others, small, level.hole.size(), 0, 0, cv::INTER_AREA);
                    unknown = open | (small > 0);
                }
                Diffusion::fill(level.lab, unknown).copyTo(level.lab, open);
                pin(l);
                seeds = cv::Mat(level.lab.size(), CV_32SC2, cv::Scalar(-1, -1));
            } else {
                seeds = OnionPeel::fill(level, options.distancePenalty, levelSeed(options.seed, l, -1));
            }
            level.updateTexture();
            next->initFromMap(seeds, levelSeed(options.seed, l, -2));
        } else {
            next->initFromCoarser(*field, levelSeed(options.seed, l, -2));
            // Real source pixels, not an average, so that the search below
            // sees detail and does not settle on smooth look-alikes.
            const auto initMode = options.bestPatchFine ? PatchVoter::Mode::Best : PatchVoter::Mode::Uniform;
            PatchVoter::vote(*next, initMode, level.hole, level.lab, level.lab);
            pin(l);
            level.updateTexture();
            next->recomputeCosts();
        }
        field = std::move(next);
        const int rounds = l == levels - 1 ? options.coarsestRounds : (l == 0 ? options.finestRounds : options.middleRounds);
        for (int round = 0; round < rounds; ++round) {
            field->search(options.searchSweeps, levelSeed(options.seed, l, round), l == levels - 1);
            if (l == 0 && round == rounds - 1)
                break;  // the last vote reads the original colours below
            const bool best = l < levels - 1 ? options.bestPatchFine : options.bestPatchCoarsest;
            PatchVoter::vote(*field, best ? PatchVoter::Mode::Best : PatchVoter::Mode::Weighted,
                             level.hole, level.lab, level.lab, options.voteSharpness);
            pin(l);
            level.updateTexture();
            field->recomputeCosts();
        }
    }

    cv::Mat out = bgr.clone();
    const PatchVoter::Mode finalMode = options.bestPatchFinal ? PatchVoter::Mode::Best : PatchVoter::Mode::Weighted;
    // Each pixel's best source: the final vote when it takes the best patch,
    // and the gradients of the rebuild below.
    // A patch that matches well may still carry, at its edge, a sliver of the
    // thing beside its source (white from around a sweet set into the sweet,
    // the suit's orange into the backdrop). Each pixel not filled again below
    // takes its value instead from the cheapest covering patch whose pixel
    // there lies in the same region as its centre, where one costs at most
    // twice the cheapest (`kept`). What is loose is judged on the plain choice
    // first, then on the kept one (judged on the kept one alone, more pieces
    // of a roof stayed in the sky).
    cv::Mat bestSources, kept;
    if (finalMode == PatchVoter::Mode::Best && options.sliverContrast > 0.f && !regions.empty()) {
        const PatchVoter::Regions kinds{regions, regionColours(regions, pyramid[0].lab, hole), options.sliverContrast,
                                        kSliverCost};
        kept = PatchVoter::bestSources(*field, hole, &kinds, &bestSources);
    } else {
        bestSources = PatchVoter::bestSources(*field, hole);
    }
    // Pieces of something else set down loose in the fill, and parts pieced
    // together from scraps of many things, are filled again from what lies
    // around them; a weighted vote has no single source to mend.
    cv::Mat refilled(hole.size(), CV_8U, cv::Scalar(0));
    const bool mendLoose = finalMode == PatchVoter::Mode::Best && options.looseShare > 0.f && !regions.empty();
    auto refillPieces = [&](const cv::Mat& pieces, std::uint64_t seed, int counted) {
        if (!LooseFragments::refill(pyramid[0], regions, pieces, bestSources, options, seed, counted))
            return false;
        refilled |= pieces >= 0;
        return true;
    };
    auto refillLoose = [&](std::uint64_t seed, bool wholesOnly = false) {
        int loosePixels = 0;
        const cv::Mat pieces = LooseFragments::find(bestSources, hole, regions, pyramid[0].lab, options.looseShare,
                                                    options.looseWhole, options.looseContrast, &loosePixels,
                                                    wholesOnly);
        return refillPieces(pieces, seed, loosePixels);
    };
    if (mendLoose) {
        // Seeds -3, -5, ...: -4 is the jumble's below.
        for (int round = 0; round < options.looseRounds; ++round)
            if (!refillLoose(levelSeed(options.seed, 0, -3 - 2 * round)))
                break;
        if (options.jumbleShare > 0.f)
            refillPieces(LooseFragments::jumbled(bestSources, hole, regions, options.jumbleShare),
                         levelSeed(options.seed, 0, -4), -1);
    }
    if (!kept.empty()) {
        kept.copyTo(bestSources, hole & (refilled == 0));
        // The kept choice beside a piece filled again still reads the patches
        // found before: there it may name a pixel of what the piece was, and
        // the roof's edge cut out of the sky comes back as dark crumbs around
        // where it was. What it sets loose is filled again too.
        if (mendLoose && options.looseFinal)
            refillLoose(levelSeed(options.seed, 0, -3 - 2 * options.looseRounds));
    }
    // Last, small things copied whole and set down out of place (a window in
    // the sky beside a wall with windows): the rounds above keep whole small
    // regions as the elements of a texture, and counted among the other
    // pieces they could hold back the refill of them all.
    if (mendLoose && options.looseOutOfPlace)
        refillLoose(levelSeed(options.seed, 0, -5 - 2 * options.looseRounds), true);
    if (finalMode == PatchVoter::Mode::Best)
        PatchVoter::copySources(bestSources, bgr, out);
    else
        PatchVoter::vote(*field, finalMode, hole, bgr, out, options.voteSharpness);
    // What was filled again came from elsewhere than the fill around it (a
    // brighter strip beside the hole, say); it takes up that fill's level.
    if (cv::countNonZero(refilled) > 0)
        SeamCorrector::correctPieces(out, bgr, hole, bestSources, refilled);
    if (options.seamCorrection) {
        cv::Mat ring;
        cv::dilate(hole, ring, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
        ring.setTo(0, hole);
        cv::Mat predicted = cv::Mat::zeros(bgr.size(), CV_8UC3);
        const cv::Mat covered = PatchVoter::vote(*field, finalMode, ring, bgr, predicted, options.voteSharpness);
        SeamCorrector::correct(out, predicted, covered, hole);
    }
    if (options.lowBlend > 0.f) {
        blendLowFrequencies(bgr, hole, rimOf, *field, options, out, side != nullptr, regions, bestSources);
    }
    if (options.gradientScreen > 0.f && options.gradientIterations > 0)
        GradientBlender::blend(out, hole, bestSources, bgr, options.gradientScreen,
                               options.gradientIterations, regions);
    return out;
}
