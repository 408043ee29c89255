#include "engine/fill/GradientBlender.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Steps bigger than this between two pieces of a fill are kept as they are
// (the same bound the seam correction uses).
constexpr float kKeepStep = 40.f;

// Between two pieces copied from one region of like colour, a step up to
// this big is a difference in lighting (a backdrop brighter on one side); a
// bigger one is an edge the regions did not part (a cup's white inside and
// the coffee in it).
constexpr float kLevelStep = 2 * kKeepStep;

// Such a step belongs in the fill only where the fill itself shows at least
// a kShownShare-th part of it.
constexpr float kShownShare = 4.f;

using Vec = cv::Vec3f;

// Lit differently, a colour keeps its hue: the two colours point the same
// way in colour space (within about 10 degrees). Black beside a dark red that
// one region ran into by a gradient does not.
bool sameShade(const Vec& a, const Vec& b)
{
    const Vec u = a + Vec(1, 1, 1), v = b + Vec(1, 1, 1);
    return u.dot(v) >= 0.985f * float(cv::norm(u) * cv::norm(v));
}

const std::array<cv::Point, 4> kSteps{cv::Point(1, 0), cv::Point(-1, 0), cv::Point(0, 1), cv::Point(0, -1)};

bool inside(const cv::Mat& m, cv::Point p)
{
    return p.x >= 0 && p.y >= 0 && p.x < m.cols && p.y < m.rows;
}

Vec value(const cv::Mat& m, cv::Point p)
{
    const cv::Vec3b v = m.at<cv::Vec3b>(p);
    return Vec(v[0], v[1], v[2]);
}

constexpr size_t kChunk = 4096;

// Runs fn(chunk, begin, end) over fixed chunks of [0, n) in parallel.
template <class F>
void forChunks(size_t n, F fn)
{
    const int chunks = int((n + kChunk - 1) / kChunk);
    cv::parallel_for_(cv::Range(0, chunks), [&](const cv::Range& r) {
        for (int c = r.start; c < r.end; ++c)
            fn(c, size_t(c) * kChunk, std::min(n, size_t(c + 1) * kChunk));
    });
}

// Sums per-chunk parts in chunk order, so that results do not depend on how
// many threads ran.
cv::Vec3d total(const std::vector<cv::Vec3d>& parts)
{
    cv::Vec3d sum(0, 0, 0);
    for (const cv::Vec3d& p : parts)
        sum += p;
    return sum;
}

}  // namespace

void GradientBlender::blend(cv::Mat& image, const cv::Mat& hole, const cv::Mat& sourceMap, const cv::Mat& from,
                            float screen, int iterations, const cv::Mat& labels)
{
    std::vector<cv::Point> pts;
    cv::Mat index(hole.size(), CV_32S, cv::Scalar(-1));
    for (int y = 0; y < hole.rows; ++y) {
        const uchar* h = hole.ptr<uchar>(y);
        for (int x = 0; x < hole.cols; ++x)
            if (h[x]) {
                index.at<int>(y, x) = int(pts.size());
                pts.emplace_back(x, y);
            }
    }
    const size_t n = pts.size();
    if (n == 0)
        return;

    // The wanted difference I(p + d) - I(p), from the sources of p and of its
    // neighbour; a source's step that lands on an unknown pixel says nothing.
    auto sourceOf = [&](cv::Point p) {
        const cv::Vec2i s = sourceMap.at<cv::Vec2i>(p);
        return cv::Point(s[0], s[1]);
    };
    auto usable = [&](cv::Point s) { return s.x >= 0 && inside(from, s) && !hole.at<uchar>(s); };
    auto sameThing = [&](cv::Point a, cv::Point b) {
        return !labels.empty() && usable(b) && labels.at<int>(a) >= 0 && labels.at<int>(a) == labels.at<int>(b);
    };
    auto wanted = [&](cv::Point p, cv::Point d) {
        const cv::Point q = p + d;
        const bool qFilled = hole.at<uchar>(q) != 0;
        const cv::Point sp = sourceOf(p), sq = qFilled ? sourceOf(q) : cv::Point(-1, -1);
        const Vec guided = value(image, q) - value(image, p);
        const bool pOk = usable(sp) && usable(sp + d), qOk = qFilled && usable(sq) && usable(sq - d);
        if (pOk && qFilled && sq == sp + d)
            return Vec(value(from, sp + d) - value(from, sp));  // one piece of one source
        // Where two pieces meet with a big step, that step is a boundary
        // between different things (sky and a wall); spreading it would leave
        // a halo, so it stays. Unless both were copied from the same thing: a
        // backdrop lit brighter on one side, copied next to its darker side.
        const float guidedMost = std::max({std::abs(guided[0]), std::abs(guided[1]), std::abs(guided[2])});
        if (guidedMost > kKeepStep
            && !(guidedMost <= kLevelStep && sameShade(value(image, p), value(image, q)) && pOk
                 && sameThing(sp, qFilled ? sq : q)))
            return guided;
        Vec est[2];
        int k = 0;
        if (pOk)
            est[k++] = value(from, sp + d) - value(from, sp);
        if (qOk)
            est[k++] = value(from, sq) - value(from, sq - d);
        if (k == 0)
            return guided;
        auto size = [](const Vec& v) { return std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]); };
        auto most = [](const Vec& v) { return std::max({std::abs(v[0]), std::abs(v[1]), std::abs(v[2])}); };
        // A boundary between different things that a source lay beside (sky
        // copied from next to a roof, backdrop from next to a suit) is not in
        // the fill where the fill shows next to nothing of it, or only a small
        // part (sky beside a sharpened roof edge is a little lighter than the
        // rest); set into the fill it stood as a speck or a sliver.
        auto absent = [&](const Vec& step) {
            return most(step) > kKeepStep && (most(guided) < kKeepStep / 3 || most(guided) < most(step) / kShownShare);
        };
        if (k == 1)
            return absent(est[0]) ? guided : est[0];
        // Of the two sources' own steps, the stronger: an edge one of them sees
        // is more likely to belong there than the flat step of the other;
        // unless it is absent, whatever the other source lay beside.
        const bool firstStronger = size(est[0]) >= size(est[1]);
        const Vec& strong = firstStronger ? est[0] : est[1];
        const Vec& weak = firstStronger ? est[1] : est[0];
        return absent(strong) ? weak : strong;
    };

    // (deg + screen) I(p) - sum of unknown neighbours
    //   = sum of known neighbours - sum of wanted differences + screen * guide(p)
    std::vector<Vec> b(n), x(n);
    std::vector<float> diag(n);
    std::vector<std::array<int, 4>> nb(n);
    forChunks(n, [&](int, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const cv::Point p = pts[i];
            const Vec guide = value(image, p);
            Vec rhs = guide * screen;
            int deg = 0;
            for (size_t k = 0; k < kSteps.size(); ++k) {
                nb[i][k] = -1;
                const cv::Point q = p + kSteps[k];
                if (!inside(hole, q))
                    continue;
                ++deg;
                rhs -= wanted(p, kSteps[k]);
                const int j = index.at<int>(q);
                if (j < 0)
                    rhs += value(image, q);
                else
                    nb[i][k] = j;
            }
            diag[i] = float(deg) + screen;
            b[i] = rhs;
            x[i] = guide;
        }
    });

    auto apply = [&](const std::vector<Vec>& v, std::vector<Vec>& out) {
        cv::parallel_for_(cv::Range(0, int(n)), [&](const cv::Range& r) {
            for (int i = r.start; i < r.end; ++i) {
                Vec s = v[i] * diag[i];
                for (int j : nb[i])
                    if (j >= 0)
                        s -= v[j];
                out[i] = s;
            }
        });
    };

    // Conjugate gradients with a diagonal preconditioner, the three channels
    // side by side with their own step sizes.
    const size_t chunks = (n + kChunk - 1) / kChunk;
    std::vector<cv::Vec3d> part(chunks);
    std::vector<float> worst(chunks);
    std::vector<Vec> r(n), z(n), p(n), ap(n);
    apply(x, ap);
    forChunks(n, [&](int c, size_t begin, size_t end) {
        cv::Vec3d acc(0, 0, 0);
        for (size_t i = begin; i < end; ++i) {
            r[i] = b[i] - ap[i];
            z[i] = r[i] / diag[i];
            p[i] = z[i];
            for (int k = 0; k < 3; ++k)
                acc[k] += double(r[i][k]) * z[i][k];
        }
        part[c] = acc;
    });
    cv::Vec3d rz = total(part);
    for (int it = 0; it < iterations; ++it) {
        apply(p, ap);
        forChunks(n, [&](int c, size_t begin, size_t end) {
            cv::Vec3d acc(0, 0, 0);
            for (size_t i = begin; i < end; ++i)
                for (int k = 0; k < 3; ++k)
                    acc[k] += double(p[i][k]) * ap[i][k];
            part[c] = acc;
        });
        const cv::Vec3d pap = total(part);
        Vec alpha;
        for (int k = 0; k < 3; ++k)
            alpha[k] = pap[k] > 1e-12 ? float(rz[k] / pap[k]) : 0.f;
        forChunks(n, [&](int c, size_t begin, size_t end) {
            cv::Vec3d acc(0, 0, 0);
            float most = 0;
            for (size_t i = begin; i < end; ++i) {
                for (int k = 0; k < 3; ++k) {
                    x[i][k] += alpha[k] * p[i][k];
                    r[i][k] -= alpha[k] * ap[i][k];
                    most = std::max(most, std::abs(r[i][k]));
                }
                z[i] = r[i] / diag[i];
                for (int k = 0; k < 3; ++k)
                    acc[k] += double(r[i][k]) * z[i][k];
            }
            part[c] = acc;
            worst[c] = most;
        });
        if (*std::max_element(worst.begin(), worst.end()) < 0.05f)
            break;
        const cv::Vec3d rzNew = total(part);
        Vec beta;
        for (int k = 0; k < 3; ++k)
            beta[k] = rz[k] > 1e-12 ? float(rzNew[k] / rz[k]) : 0.f;
        rz = rzNew;
        forChunks(n, [&](int, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                for (int k = 0; k < 3; ++k)
                    p[i][k] = z[i][k] + beta[k] * p[i][k];
        });
    }

    for (size_t i = 0; i < n; ++i)
        image.at<cv::Vec3b>(pts[i]) = cv::Vec3b(cv::saturate_cast<uchar>(x[i][0]), cv::saturate_cast<uchar>(x[i][1]),
                                                cv::saturate_cast<uchar>(x[i][2]));
}
