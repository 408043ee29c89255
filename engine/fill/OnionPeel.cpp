/*
 * Grows the known area into the hole one ring at a time. Each ring pixel takes its candidates from
 * its neighbours' sources, random draws and a shrinking search around the best so far, scored by
 * patch difference plus a distance penalty. A ring is chosen in parallel against the state left by
 * the previous one and written back afterwards, so its pixels never see each other. The level's
 * Lab image changes in place, and the next ring matches against those copied colours.
 */
#include "engine/fill/OnionPeel.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int R = FillLevel::kRadius;
constexpr int kBlock = 64;          // front pixels per seeded work unit
constexpr int kRandomSamples = 8;   // uniform source samples per pixel

// Squared Lab difference over the target's pixels that are already known,
// scaled to a full patch so that costs with different coverage compare.
int maskedDistance(const cv::Mat& lab, const cv::Mat& filled, cv::Point t, cv::Point s)
{
    long sum = 0;
    int count = 0;
    for (int dy = -R; dy <= R; ++dy) {
        const int ty = t.y + dy;
        if (ty < 0 || ty >= lab.rows)
            continue;
        const uchar* f = filled.ptr<uchar>(ty);
        const cv::Vec3b* a = lab.ptr<cv::Vec3b>(ty);
        // Only the target side is checked against the image, so s must be a centre whose whole
        // patch lies inside it.
        const cv::Vec3b* b = lab.ptr<cv::Vec3b>(s.y + dy);
        for (int dx = -R; dx <= R; ++dx) {
            const int tx = t.x + dx;
            if (tx < 0 || tx >= lab.cols || !f[tx])
                continue;
            const cv::Vec3b& pa = a[tx];
            const cv::Vec3b& pb = b[s.x + dx];
            for (int c = 0; c < 3; ++c) {
                const int d = int(pa[c]) - int(pb[c]);
                sum += d * d;
            }
            ++count;
        }
    }
    // Half the maximum leaves room for the caller to add its distance penalty without overflow.
    if (count == 0)
        return std::numeric_limits<int>::max() / 2;
    // With 10 known pixels and a sum of 3000, the cost is 3000 * 49 / 10 = 14700.
    return int(sum * (2 * R + 1) * (2 * R + 1) / count);
}

}  // namespace

cv::Mat OnionPeel::fill(FillLevel& level, float distancePenalty, std::uint64_t seed)
{
    // Sources map to themselves, so the first ring can continue from them; known pixels that are
    // no source centre stay at -1 and offer no candidate.
    cv::Mat sourceMap(level.lab.size(), CV_32SC2, cv::Scalar(-1, -1));
    for (const cv::Point& s : level.sources)
        sourceMap.at<cv::Vec2i>(s) = cv::Vec2i(s.x, s.y);
    if (level.sources.empty())
        return sourceMap;

    cv::Mat filled = level.hole == 0;
    const float penaltyPerPixel = distancePenalty / std::max(1.f, level.sizeRef);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    const int w = level.lab.cols, h = level.lab.rows;
    std::vector<cv::Point> front;
    std::vector<cv::Point> chosen;
    for (int layer = 0;; ++layer) {
        cv::Mat grown;
        cv::dilate(filled, grown, kernel);
        front.clear();
        for (int y = 0; y < h; ++y) {
            const uchar* g = grown.ptr<uchar>(y);
            const uchar* f = filled.ptr<uchar>(y);
            for (int x = 0; x < w; ++x)
                if (g[x] && !f[x])
                    front.emplace_back(x, y);
        }
        // Also ends the loop when nothing is known at all, since no ring can start.
        if (front.empty())
            break;
        chosen.assign(front.size(), cv::Point(-1, -1));
        const int blocks = int((front.size() + kBlock - 1) / kBlock);
        cv::parallel_for_(cv::Range(0, blocks), [&](const cv::Range& range) {
            for (int b = range.start; b < range.end; ++b) {
                // Seeded by layer and block, not by thread, so the result does not depend on
                // scheduling.
                cv::RNG rng(seed * 2654435761u + std::uint64_t(layer) * 40503u + std::uint64_t(b) + 1);
                const int end = std::min(int(front.size()), (b + 1) * kBlock);
                for (int i = b * kBlock; i < end; ++i) {
                    const cv::Point t = front[i];
                    cv::Point best(-1, -1);
                    int bestCost = std::numeric_limits<int>::max();
                    auto tryCandidate = [&](cv::Point s) {
                        if (s.x < 0 || s.y < 0 || s.x >= w || s.y >= h || !level.validSource.at<uchar>(s) || s == best)
                            return;
                        const float dx = float(s.x - t.x), dy = float(s.y - t.y);
                        const int cost = maskedDistance(level.lab, filled, t, s)
                                       + int(penaltyPerPixel * std::sqrt(dx * dx + dy * dy));
                        if (cost < bestCost) {
                            bestCost = cost;
                            best = s;
                        }
                    };
                    // Continue what the filled neighbours copied, shifted.
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const cv::Point q(t.x + dx, t.y + dy);
                            if ((dx || dy) && q.x >= 0 && q.y >= 0 && q.x < w && q.y < h && filled.at<uchar>(q)) {
                                const cv::Vec2i m = sourceMap.at<cv::Vec2i>(q);
                                // If t is (10, 10) and its left neighbour (9, 10) came from (40,
                                // 20), dx is -1 and the candidate is (41, 20).
                                if (m[0] >= 0)
                                    tryCandidate(cv::Point(m[0] - dx, m[1] - dy));
                            }
                        }
                    // These draws also serve pixels whose neighbours have no source; the
                    // write-back needs a valid best for every pixel.
                    for (int k = 0; k < kRandomSamples; ++k)
                        tryCandidate(level.sources[rng.uniform(0, int(level.sources.size()))]);
                    // The window recentres whenever best improves; for a 100 x 60 level the radii
                    // are 50, 25, 12, 6, 3 and 1.
                    for (int radius = std::max(w, h) / 2; radius >= 1 && best.x >= 0; radius /= 2)
                        tryCandidate(cv::Point(best.x + rng.uniform(-radius, radius + 1),
                                               best.y + rng.uniform(-radius, radius + 1)));
                    chosen[i] = best;
                }
            }
        });
        // Written only after all blocks finish, because they read lab, filled and sourceMap while
        // choosing.
        for (size_t i = 0; i < front.size(); ++i) {
            const cv::Point t = front[i], s = chosen[i];
            level.lab.at<cv::Vec3b>(t) = level.lab.at<cv::Vec3b>(s);
            sourceMap.at<cv::Vec2i>(t) = cv::Vec2i(s.x, s.y);
            filled.at<uchar>(t) = 255;
        }
    }
    return sourceMap;
}
