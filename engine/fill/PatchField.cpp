#include "engine/fill/PatchField.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int R = FillLevel::kRadius;
constexpr int kMaxStripes = 8;
constexpr int kStripeRows = 16;

// Summed squared Lab difference of two 7 x 7 patches, giving up once it
// reaches bound (the caller only needs to know it lost). A patch row is 21
// bytes: two 16-byte loads at offsets 0 and 5, the overlap masked out.
inline int patchDistance(const cv::Mat& lab, cv::Point a, cv::Point b, int bound)
{
    static_assert(R == 3, "the vector path assumes 7 x 7 patches of 3 channels");
#if CV_SIMD128
    static const uchar tailMask[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255};
    const cv::v_uint8x16 mask = cv::v_load(tailMask);
    int sum = 0;
    for (int dy = -R; dy <= R; ++dy) {
        const uchar* pa = lab.ptr<uchar>(a.y + dy) + (a.x - R) * 3;
        const uchar* pb = lab.ptr<uchar>(b.y + dy) + (b.x - R) * 3;
        const cv::v_uint8x16 d0 = cv::v_absdiff(cv::v_load(pa), cv::v_load(pb));
        const cv::v_uint8x16 d1 = cv::v_absdiff(cv::v_load(pa + 5), cv::v_load(pb + 5)) & mask;
        cv::v_uint16x8 l0, h0, l1, h1;
        cv::v_expand(d0, l0, h0);
        cv::v_expand(d1, l1, h1);
        const cv::v_int16x8 s0 = cv::v_reinterpret_as_s16(l0), s1 = cv::v_reinterpret_as_s16(h0);
        const cv::v_int16x8 s2 = cv::v_reinterpret_as_s16(l1), s3 = cv::v_reinterpret_as_s16(h1);
        const cv::v_int32x4 acc = cv::v_dotprod(s0, s0) + cv::v_dotprod(s1, s1) + cv::v_dotprod(s2, s2)
                                + cv::v_dotprod(s3, s3);
        sum += cv::v_reduce_sum(acc);
        if (sum >= bound)
            return sum;
    }
    return sum;
#else
    int sum = 0;
    for (int dy = -R; dy <= R; ++dy) {
        const uchar* pa = lab.ptr<uchar>(a.y + dy) + (a.x - R) * 3;
        const uchar* pb = lab.ptr<uchar>(b.y + dy) + (b.x - R) * 3;
        for (int i = 0; i < (2 * R + 1) * 3; ++i) {
            const int d = int(pa[i]) - int(pb[i]);
            sum += d * d;
        }
        if (sum >= bound)
            return sum;
    }
    return sum;
#endif
}

std::uint64_t mixSeed(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t x = a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
    x ^= x >> 31;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 29;
    return x ? x : 1;
}

}  // namespace

PatchField::PatchField(const FillLevel& level, float distancePenalty, float textureWeight, float reusePenalty,
                       float textureSurplus)
    : m_level(level)
    , m_penaltyPerPixel(distancePenalty / std::max(1.f, level.sizeRef))
    , m_textureWeight(level.texture.empty() ? 0.f : textureWeight * float((2 * R + 1) * (2 * R + 1)))
    , m_textureSurplus(textureSurplus)
    , m_reuseWeight(reusePenalty)
{
    const cv::Mat& hole = level.hole;
    m_index = cv::Mat(hole.size(), CV_32S, cv::Scalar(-1));
    if (hole.cols < 2 * R + 1 || hole.rows < 2 * R + 1)
        return;
    // A target is a patch inside the image that overlaps the hole; clamping the
    // centres keeps holes at the border covered by the outermost patches.
    cv::Mat near;
    cv::dilate(hole, near, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * R + 1, 2 * R + 1)));
    for (int y = R; y < hole.rows - R; ++y) {
        const uchar* row = near.ptr<uchar>(y);
        int* idx = m_index.ptr<int>(y);
        for (int x = R; x < hole.cols - R; ++x) {
            if (row[x]) {
                idx[x] = int(m_targets.size());
                m_targets.emplace_back(x, y);
            }
        }
    }
    m_nnf.assign(m_targets.size(), cv::Point(-1, -1));
    m_cost.assign(m_targets.size(), std::numeric_limits<int>::max());

    // Stripes of whole rows; a sweep reads other stripes' neighbours only as
    // they were before the sweep, which keeps the outcome free of scheduling.
    if (m_targets.empty()) {
        m_stripeBegin = {0, 0};
        return;
    }
    const int y0 = m_targets.front().y;
    const int y1 = m_targets.back().y + 1;
    const int stripes = std::clamp((y1 - y0) / kStripeRows, 1, kMaxStripes);
    for (int s = 0; s < stripes; ++s) {
        const int rowStart = y0 + (y1 - y0) * s / stripes;
        auto it = std::lower_bound(m_targets.begin(), m_targets.end(), rowStart,
                                   [](const cv::Point& p, int y) { return p.y < y; });
        m_stripeBegin.push_back(int(it - m_targets.begin()));
    }
    m_stripeBegin.push_back(int(m_targets.size()));
}

int PatchField::penalty(cv::Point t, cv::Point s, const cv::Mat* live) const
{
    const float dx = float(t.x - s.x), dy = float(t.y - s.y);
    float cost = m_penaltyPerPixel * std::sqrt(dx * dx + dy * dy);
    if (m_textureWeight > 0.f && (m_level.untextured.empty() || !m_level.untextured.at<uchar>(t))) {
        cv::Vec2f d = m_level.texture.at<cv::Vec2f>(t) - m_level.texture.at<cv::Vec2f>(s);
        // Inside the hole the target is an estimate blended from the coarser
        // level, which shows less detail than the picture will: a source with
        // more detail than it costs less than one with less.
        for (int k = 0; k < 2; ++k)
            if (d[k] < 0.f)
                d[k] *= m_textureSurplus;
        cost += m_textureWeight * (d[0] * d[0] + d[1] * d[1]);
    }
    // One copy of a piece of the picture is free; every further copy of it
    // costs, so a distinctive thing (a bird, a window) is not stamped into the
    // hole again and again.
    if (!m_use.empty()) {
        const float use = m_use.at<float>(s) + (live ? live->at<float>(s) : 0.f);
        cost += m_reuseWeight * std::max(0.f, use - 1.f);
    }
    return int(cost);
}

bool PatchField::isValidSource(cv::Point s) const
{
    return s.x >= 0 && s.y >= 0 && s.x < m_level.validSource.cols && s.y < m_level.validSource.rows
        && m_level.validSource.at<uchar>(s) != 0;
}

cv::Point PatchField::randomSource(cv::RNG& rng) const
{
    return m_level.sources[rng.uniform(0, int(m_level.sources.size()))];
}

void PatchField::initFromMap(const cv::Mat& sourceMap, std::uint64_t seed)
{
    cv::RNG rng(mixSeed(seed, 2));
    for (size_t i = 0; i < m_targets.size(); ++i) {
        const cv::Vec2i v = sourceMap.at<cv::Vec2i>(m_targets[i]);
        const cv::Point s(v[0], v[1]);
        m_nnf[i] = isValidSource(s) ? s : randomSource(rng);
    }
    recomputeCosts();
}

void PatchField::initFromCoarser(const PatchField& coarse, std::uint64_t seed)
{
    cv::RNG rng(mixSeed(seed, 3));
    const cv::Size cs = coarse.m_index.size();
    for (size_t i = 0; i < m_targets.size(); ++i) {
        const cv::Point t = m_targets[i];
        const cv::Point c(std::clamp(t.x / 2, R, cs.width - 1 - R), std::clamp(t.y / 2, R, cs.height - 1 - R));
        const int ci = coarse.indexAt(c);
        cv::Point s(-1, -1);
        if (ci >= 0) {
            const cv::Point up = coarse.m_nnf[ci] * 2;
            s = up + (t - c * 2);
            if (!isValidSource(s))
                s = up;
        }
        m_nnf[i] = isValidSource(s) ? s : randomSource(rng);
    }
    std::fill(m_cost.begin(), m_cost.end(), std::numeric_limits<int>::max());
}

int PatchField::colourDistance(size_t i, const cv::Mat& lab) const
{
    return patchDistance(lab, m_targets[i], m_nnf[i], std::numeric_limits<int>::max());
}

void PatchField::updateUse()
{
    if (m_reuseWeight <= 0.f)
        return;
    cv::Mat count(m_level.lab.size(), CV_32F, cv::Scalar(0));
    for (const cv::Point& s : m_nnf)
        if (s.x >= 0)
            count.at<float>(s) += 1.f;
    // A patch overlaps the copies of its 7 x 7 neighbours.
    constexpr float kPerCopy = float((2 * R + 1) * (2 * R + 1));
    cv::Mat use;
    cv::boxFilter(count, use, CV_32F, cv::Size(2 * R + 1, 2 * R + 1), cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
    use *= 1.f / kPerCopy;
    // The other stripes' changes reach a stripe only through this count, a
    // round late; half of the previous count damps the swing that causes.
    if (m_use.empty())
        m_use = use;
    else
        cv::addWeighted(m_use, 0.5, use, 0.5, 0.0, m_use);
}

void PatchField::recomputeCosts()
{
    updateUse();
    cv::parallel_for_(cv::Range(0, int(m_targets.size())), [&](const cv::Range& r) {
        for (int i = r.start; i < r.end; ++i)
            m_cost[i] = patchDistance(m_level.lab, m_targets[i], m_nnf[i], std::numeric_limits<int>::max())
                      + penalty(m_targets[i], m_nnf[i]);
    });
}

void PatchField::search(int sweeps, std::uint64_t seed, bool global)
{
    if (m_targets.empty() || m_level.sources.empty())
        return;
    const cv::Mat& lab = m_level.lab;
    const int w = lab.cols, h = lab.rows;
    const int stripes = int(m_stripeBegin.size()) - 1;
    const int searchRadius = std::min(std::max(w, h), std::max(16, int(2 * m_level.sizeRef)));
    // Copies are counted as the field stood before this search (after the
    // last recomputeCosts). Each stripe adds its own changes as it makes them:
    // with a count that only lagged, every copy of an overused piece would
    // leave in one round and all come back in the next.
    const bool reuse = m_reuseWeight > 0.f;
    if (reuse) {
        if (m_use.empty())
            updateUse();
        if (m_liveUse.size() != size_t(stripes))
            m_liveUse.assign(stripes, cv::Mat());
        for (cv::Mat& m : m_liveUse)
            if (m.empty())
                m = cv::Mat::zeros(lab.size(), CV_32F);
    }
    const std::vector<cv::Point> start = reuse ? m_nnf : std::vector<cv::Point>();
    // Runs rowFn over the rows of the count under a patch's box, which lies
    // inside the image: sources are at least R from its edge.
    auto eachRow = [](cv::Mat& live, cv::Point s, auto&& rowFn) {
        for (int y = s.y - R; y <= s.y + R; ++y)
            rowFn(live.ptr<float>(y) + s.x - R);
    };
    auto addCopy = [&](cv::Mat& live, cv::Point s, float amount) {
        const float perPixel = amount / float((2 * R + 1) * (2 * R + 1));
        eachRow(live, s, [&](float* row) {
            for (int x = 0; x < 2 * R + 1; ++x)
                row[x] += perPixel;
        });
    };
    std::vector<cv::Point> before;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        const bool forward = (sweep % 2) == 0;
        before = m_nnf;
        cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
            for (int stripe = range.start; stripe < range.end; ++stripe) {
                cv::RNG rng(mixSeed(seed, std::uint64_t(sweep) * 131 + std::uint64_t(stripe)));
                cv::Mat* live = reuse ? &m_liveUse[stripe] : nullptr;
                const int begin = m_stripeBegin[stripe], end = m_stripeBegin[stripe + 1];
                const int d = forward ? -1 : 1;
                for (int k = 0; k < end - begin; ++k) {
                    const int i = forward ? begin + k : end - 1 - k;
                    const cv::Point t = m_targets[i];
                    cv::Point best = m_nnf[i];
                    int bestCost = m_cost[i];
                    auto tryCandidate = [&](cv::Point s) {
                        if (s == best || !isValidSource(s))
                            return;
                        const int pen = penalty(t, s, live);
                        if (pen >= bestCost)
                            return;
                        const int dist = patchDistance(lab, t, s, bestCost - pen);
                        if (dist + pen < bestCost) {
                            bestCost = dist + pen;
                            best = s;
                        }
                    };
                    if (bestCost == std::numeric_limits<int>::max()) {
                        bestCost = patchDistance(lab, t, best, bestCost) + penalty(t, best, live);
                    }
                    // Propagation from the neighbours already visited in this sweep.
                    auto neighbour = [&](int n) { return n >= begin && n < end ? m_nnf[n] : before[n]; };
                    const int nx = indexAt(cv::Point(t.x + d, t.y));
                    if (nx >= 0)
                        tryCandidate(neighbour(nx) - cv::Point(d, 0));
                    const int ny = indexAt(cv::Point(t.x, t.y + d));
                    if (ny >= 0)
                        tryCandidate(neighbour(ny) - cv::Point(0, d));
                    // Random search around the best, halving the window; the
                    // distance penalty makes sources much farther than the
                    // hole's own size rarely worth a look.
                    for (int radius = searchRadius; radius >= 1; radius /= 2) {
                        const cv::Point s(best.x + rng.uniform(-radius, radius + 1),
                                          best.y + rng.uniform(-radius, radius + 1));
                        tryCandidate(cv::Point(std::clamp(s.x, R, w - 1 - R), std::clamp(s.y, R, h - 1 - R)));
                    }
                    if (global)
                        tryCandidate(randomSource(rng));
                    if (live && best != m_nnf[i]) {
                        addCopy(*live, m_nnf[i], -1.f);
                        addCopy(*live, best, 1.f);
                    }
                    m_nnf[i] = best;
                    m_cost[i] = bestCost;
                }
            }
        });
    }
    // Back to zero for the next search: clear the boxes this one touched.
    if (reuse) {
        cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
            for (int stripe = range.start; stripe < range.end; ++stripe)
                for (int i = m_stripeBegin[stripe]; i < m_stripeBegin[stripe + 1]; ++i)
                    if (m_nnf[i] != start[i]) {
                        for (const cv::Point s : {start[i], m_nnf[i]})
                            eachRow(m_liveUse[stripe], s, [](float* row) { std::fill_n(row, 2 * R + 1, 0.f); });
                    }
        });
    }
}
