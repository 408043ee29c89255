/*
 * Turns a field of matched patches back into pixels. For a pixel, each offset d in the patch
 * square names one possible target centre, the pixel minus d, whose source is then read at that
 * same d. The averaging modes of vote blend all those readings, while Best mode chains
 * bestSources, which settles one source coordinate per pixel, into copySources, which reads the
 * colours through that map. The parallel loops split the work by rows and write just their own
 * rows, so they need no locking.
 */
#include "engine/fill/PatchVoter.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

cv::Mat PatchVoter::vote(const PatchField& field, Mode mode, const cv::Mat& where, const cv::Mat& from, cv::Mat& into,
                        float sharpness)
{
    if (mode == Mode::Best)
        return copySources(bestSources(field, where), from, into);

    constexpr int R = FillLevel::kRadius;
    const auto& targets = field.targets();
    const auto& sources = field.sources();
    const auto& costs = field.costs();
    const FillLevel& level = field.level();

    // Weight of each target's vote: match quality against the level's typical
    // (median) cost, times how far inside the hole it sits. A sharp weighting
    // keeps the average from washing texture out.
    std::vector<float> weight(targets.size(), 1.f);
    if (mode != Mode::Uniform && !targets.empty()) {
        // nth_element reorders what it works on, so it gets a copy: costs[i] has to stay paired
        // with targets[i] below.
        std::vector<int> sorted(costs);
        auto q = sorted.begin() + sorted.size() / 2;
        std::nth_element(sorted.begin(), q, sorted.end());
        // A floor (an RMS difference of 3 per value) keeps near-perfect
        // matches from making every other vote vanish.
        constexpr double kFloor = 9.0 * 3 * (2 * R + 1) * (2 * R + 1);
        // With sharpness 1, a median cost above the floor gives exp(-0.5), about 0.61; sharpness 4
        // quarters sigma2 and the same cost gives exp(-2), about 0.14. The 0.01 limit keeps a zero
        // sharpness from dividing by zero.
        const double sigma2 = std::max(kFloor, double(*q)) / std::max(0.01f, sharpness);
        // The tiny addend keeps a vote above zero when confidence is 0 or the exponential
        // vanishes, so a covered pixel still passes the wsum test.
        for (size_t i = 0; i < targets.size(); ++i)
            weight[i] = float(std::exp(-double(costs[i]) / (2.0 * sigma2))) * level.confidence.at<float>(targets[i])
                      + 1e-12f;
    }

    cv::Mat voted(where.size(), CV_8UC1, cv::Scalar(0));
    cv::parallel_for_(cv::Range(0, where.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar* wrow = where.ptr<uchar>(y);
            for (int x = 0; x < where.cols; ++x) {
                if (!wrow[x])
                    continue;
                float acc[3] = {0, 0, 0};
                float wsum = 0;
                for (int dy = -R; dy <= R; ++dy) {
                    for (int dx = -R; dx <= R; ++dx) {
                        // For pixel (10, 7) and offset (2, -1) the target centre is (8, 8); if its
                        // source is (40, 30), the pixel read is (42, 29).
                        const int t = field.indexAt(cv::Point(x - dx, y - dy));
                        if (t < 0)
                            continue;
                        // Nothing checks bounds here, so each source centre must lie at least R
                        // pixels inside `from`.
                        const cv::Vec3b v = from.at<cv::Vec3b>(sources[t] + cv::Point(dx, dy));
                        const float wt = weight[t];
                        acc[0] += wt * v[0];
                        acc[1] += wt * v[1];
                        acc[2] += wt * v[2];
                        wsum += wt;
                    }
                }
                if (wsum <= 0)
                    continue;
                into.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(acc[0] / wsum),
                                                     cv::saturate_cast<uchar>(acc[1] / wsum),
                                                     cv::saturate_cast<uchar>(acc[2] / wsum));
                voted.at<uchar>(y, x) = 255;
            }
        }
    });
    return voted;
}

cv::Mat PatchVoter::bestSources(const PatchField& field, const cv::Mat& where, const Regions* regions, cv::Mat* plain)
{
    constexpr int R = FillLevel::kRadius;
    const auto& sources = field.sources();
    const auto& costs = field.costs();
    cv::Mat map(where.size(), CV_32SC2, cv::Scalar(-1, -1));
    // Allocated before the loop starts, because the workers write straight into its rows.
    if (plain)
        *plain = cv::Mat(where.size(), CV_32SC2, cv::Scalar(-1, -1));
    cv::parallel_for_(cv::Range(0, where.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar* wrow = where.ptr<uchar>(y);
            cv::Vec2i* out = map.ptr<cv::Vec2i>(y);
            cv::Vec2i* outPlain = plain ? plain->ptr<cv::Vec2i>(y) : nullptr;
            for (int x = 0; x < where.cols; ++x) {
                if (!wrow[x])
                    continue;
                // The cheapest covering patch, and the cheapest whose pixel
                // here lies in the same region as its centre.
                int bestCost = -1, keptCost = -1;
                cv::Vec2i best(-1, -1), kept(-1, -1);
                for (int dy = -R; dy <= R; ++dy) {
                    for (int dx = -R; dx <= R; ++dx) {
                        const int t = field.indexAt(cv::Point(x - dx, y - dy));
                        if (t < 0)
                            continue;
                        const cv::Vec2i s(sources[t].x + dx, sources[t].y + dy);
                        // The strict comparison lets the first of equally cheap patches in scan
                        // order win, so the result does not depend on threading.
                        if (bestCost < 0 || costs[t] < bestCost) {
                            bestCost = costs[t];
                            best = s;
                        }
                        if (!regions || (keptCost >= 0 && costs[t] >= keptCost))
                            continue;
                        // The centre offset trivially shares its own region. Elsewhere a patch is
                        // passed over only when both labels are valid, differ, and have mean
                        // colours further apart than the contrast.
                        if (dx || dy) {
                            const int a = regions->labels.at<int>(s[1], s[0]);
                            const int b = regions->labels.at<int>(sources[t]);
                            if (a != b && a >= 0 && b >= 0
                                && cv::norm(regions->colours[size_t(a)] - regions->colours[size_t(b)])
                                       > regions->contrast)
                                continue;
                        }
                        keptCost = costs[t];
                        kept = s;
                    }
                }
                // With costRatio 1.5 and a cheapest cost of 100, a region-keeping patch at 140 is
                // taken and one at 160 is not. An uncovered pixel falls through to best, still
                // (-1, -1).
                out[x] = regions && keptCost >= 0 && double(keptCost) <= regions->costRatio * double(bestCost)
                             ? kept
                             : best;
                if (outPlain)
                    outPlain[x] = best;
            }
        }
    });
    return map;
}

cv::Mat PatchVoter::copySources(const cv::Mat& sourceMap, const cv::Mat& from, cv::Mat& into)
{
    cv::Mat copied(sourceMap.size(), CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < sourceMap.rows; ++y) {
        const cv::Vec2i* s = sourceMap.ptr<cv::Vec2i>(y);
        for (int x = 0; x < sourceMap.cols; ++x) {
            if (s[x][0] < 0)
                continue;
            // If `into` and `from` share data, no source may itself be a pixel the map fills, or
            // this would read a colour already overwritten.
            into.at<cv::Vec3b>(y, x) = from.at<cv::Vec3b>(s[x][1], s[x][0]);
            copied.at<uchar>(y, x) = 255;
        }
    }
    return copied;
}
