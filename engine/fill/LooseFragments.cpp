#include "engine/fill/LooseFragments.h"

#include "engine/fill/OnionPeel.h"
#include "engine/fill/PatchField.h"
#include "engine/fill/PatchVoter.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// A region supplying at least this share of what lies around the loose pieces
// is a source for filling them again.
constexpr double kAroundShare = 0.05;
// ... and counts as lying around a group of pieces, when judging them, from
// this share on; less is a stray pixel of its outline.
constexpr double kMinAroundShare = 0.1;
// A jumble: within kMixReach of a pixel, kMixRegions or more regions supplied
// kMixPixels copies each ...
constexpr int kMixReach = 5;
constexpr int kMixRegions = 4;
constexpr int kMixPixels = 3;
// ... over a share of the hole within kJumbleReach.
constexpr int kJumbleReach = 10;
// A small region copied whole is out of place (see outOfPlace) where what lies
// around it lies along less than this share of its outline in the picture.
constexpr double kPlaceShare = 0.1;

struct Piece {
    int region = -1;
    int size = 0;
    bool meetsOwn = false;
    cv::Vec3d sum{0, 0, 0};  // Lab of its pixels
};

int root(std::vector<int>& parent, int i)
{
    while (parent[size_t(i)] != i)
        i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}

// Of the pieces that copy a small region whole (not suspects, not meeting
// their own region), those set down out of place: the region the fill around
// such a piece mostly shows lies along less than kPlaceShare of that small
// region's outline in the picture (or not at all). A window copied whole into
// the sky, beside a wall with windows, is; a brick among mortar, a bird in the
// sky and a window among the wall it lies in are not.
std::vector<uchar> outOfPlace(const std::vector<Piece>& pieces, const std::vector<uchar>& suspect,
                              const cv::Mat& piece, const cv::Mat& from, const cv::Mat& labels, const cv::Mat& hole,
                              const std::vector<int>& area)
{
    const int w = hole.cols, h = hole.rows;
    auto inside = [&](cv::Point n) { return n.x >= 0 && n.y >= 0 && n.x < w && n.y < h; };
    std::vector<uchar> out(pieces.size(), 0);
    // The small regions copied whole, numbered.
    std::vector<int> index(area.size(), -1);
    int count = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (!pieces[i].meetsOwn && !suspect[i] && index[size_t(pieces[i].region)] < 0)
            index[size_t(pieces[i].region)] = count++;
    if (count == 0)
        return out;
    // Their outlines in the picture: the regions beside them, pixel by pixel.
    std::vector<std::map<int, int>> outline(static_cast<size_t>(count));
    std::vector<int> outlineLength(static_cast<size_t>(count), 0);
    auto besides = [&](int a, int b) {
        if (index[size_t(a)] >= 0) {
            ++outline[size_t(index[size_t(a)])][b];
            ++outlineLength[size_t(index[size_t(a)])];
        }
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (hole.at<uchar>(y, x))
                continue;
            const int a = labels.at<int>(y, x);
            for (const cv::Point n : {cv::Point(x + 1, y), cv::Point(x, y + 1)}) {
                if (!inside(n) || hole.at<uchar>(n) || labels.at<int>(n) == a)
                    continue;
                besides(a, labels.at<int>(n));
                besides(labels.at<int>(n), a);
            }
        }
    // What the fill shows around each such piece, region by region.
    std::vector<std::map<int, int>> around(pieces.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = piece.at<int>(y, x);
            if (a < 0 || pieces[size_t(a)].meetsOwn || suspect[size_t(a)])
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const cv::Point n(x + dx, y + dy);
                    if (!inside(n) || piece.at<int>(n) == a)
                        continue;
                    const int r = hole.at<uchar>(n) ? from.at<int>(n) : labels.at<int>(n);
                    if (r >= 0)
                        ++around[size_t(a)][r];
                }
        }
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].meetsOwn || suspect[i] || around[i].empty())
            continue;
        const auto most = std::max_element(around[i].begin(), around[i].end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        const int k = index[size_t(pieces[i].region)];
        if (most->first == pieces[i].region || outlineLength[size_t(k)] == 0)
            continue;
        const auto beside = outline[size_t(k)].find(most->first);
        const int along = beside == outline[size_t(k)].end() ? 0 : beside->second;
        out[i] = double(along) < kPlaceShare * double(outlineLength[size_t(k)]);
    }
    return out;
}

}  // namespace

cv::Mat LooseFragments::find(const cv::Mat& sourceMap, const cv::Mat& hole, const cv::Mat& labels, const cv::Mat& lab,
                             double maxShare, double wholeArea, double minContrast, int* loosePixels,
                             bool wholesOnly)
{
    const int w = hole.cols, h = hole.rows;
    cv::Mat out(hole.size(), CV_32S, cv::Scalar(-1));
    // Which region each hole pixel was copied from, and what it looks like.
    cv::Mat from(hole.size(), CV_32S, cv::Scalar(-1));
    cv::Mat shown = lab.clone();
    for (int y = 0; y < h; ++y) {
        const uchar* hr = hole.ptr<uchar>(y);
        const cv::Vec2i* s = sourceMap.ptr<cv::Vec2i>(y);
        for (int x = 0; x < w; ++x) {
            if (!hr[x] || s[x][0] < 0)
                continue;
            from.at<int>(y, x) = labels.at<int>(s[x][1], s[x][0]);
            shown.at<cv::Vec3b>(y, x) = lab.at<cv::Vec3b>(s[x][1], s[x][0]);
        }
    }
    double maxLabel = 0;
    cv::minMaxLoc(labels, nullptr, &maxLabel);
    std::vector<int> area(size_t(maxLabel) + 1, 0);
    for (int y = 0; y < h; ++y) {
        const uchar* hr = hole.ptr<uchar>(y);
        const int* l = labels.ptr<int>(y);
        for (int x = 0; x < w; ++x)
            if (!hr[x])
                ++area[size_t(l[x])];
    }
    auto inside = [&](cv::Point n) { return n.x >= 0 && n.y >= 0 && n.x < w && n.y < h; };

    // Connected pieces of one source region (4-neighbours), flooded by hand:
    // the regions are too many for a pass of connectedComponents each.
    cv::Mat piece(hole.size(), CV_32S, cv::Scalar(-1));
    std::vector<Piece> pieces;
    std::vector<cv::Point> stack;
    static const int kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            const int r = from.at<int>(y0, x0);
            if (r < 0 || piece.at<int>(y0, x0) >= 0)
                continue;
            const int id = int(pieces.size());
            pieces.push_back({});
            Piece& p = pieces.back();
            p.region = r;
            stack.assign(1, cv::Point(x0, y0));
            piece.at<int>(y0, x0) = id;
            while (!stack.empty()) {
                const cv::Point q = stack.back();
                stack.pop_back();
                ++p.size;
                const cv::Vec3b c = shown.at<cv::Vec3b>(q);
                p.sum += cv::Vec3d(c[0], c[1], c[2]);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const cv::Point n(q.x + dx, q.y + dy);
                        if (inside(n) && !hole.at<uchar>(n) && labels.at<int>(n) == r)
                            p.meetsOwn = true;
                    }
                for (int k = 0; k < 4; ++k) {
                    const cv::Point n(q.x + kDx[k], q.y + kDy[k]);
                    if (!inside(n) || piece.at<int>(n) >= 0 || from.at<int>(n) != r)
                        continue;
                    piece.at<int>(n) = id;
                    stack.push_back(n);
                }
            }
        }
    }

    // Suspects: pieces that neither meet their region nor copy most of it,
    // unless that region is large beside the hole: a texture's element is
    // small, and most of a thing that big set down in the fill (the suit of a
    // person beside the hole, on the wall behind) is a transplant. A piece
    // larger than its whole region is that region stamped over and over (the
    // shadow beside a sweet spread across the table), no element either.
    // Suspects side by side (crumbs of a suit that fell apart into several
    // regions) are judged against what lies around the whole group, or each
    // would pass for the colour of its neighbours.
    const double largeArea = wholeArea * double(cv::countNonZero(hole));
    std::vector<uchar> suspect(pieces.size(), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const double regionArea = double(area[size_t(pieces[i].region)]);
        const double size = double(pieces[i].size);
        suspect[i] = !pieces[i].meetsOwn
                  && (size < maxShare * regionArea || regionArea > largeArea || size > regionArea);
    }
    if (wholesOnly)
        suspect = outOfPlace(pieces, suspect, piece, from, labels, hole, area);
    std::vector<int> group(pieces.size());
    for (size_t i = 0; i < group.size(); ++i)
        group[i] = int(i);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = piece.at<int>(y, x);
            if (a < 0 || !suspect[size_t(a)])
                continue;
            for (const cv::Point n : {cv::Point(x + 1, y), cv::Point(x, y + 1)}) {
                const int b = inside(n) ? piece.at<int>(n) : -1;
                if (b >= 0 && b != a && suspect[size_t(b)])
                    group[size_t(root(group, a))] = root(group, b);
            }
        }
    // What lies around each group, region by region: a piece is loose only
    // when it is unlike each of them. A crumb of grey between a white wall and
    // a black table is unlike both, though not unlike their mean; the bricks
    // inside a tower's outline are like the outline.
    struct Around {
        cv::Vec3d sum{0, 0, 0};
        int count = 0;
    };
    std::vector<std::map<int, Around>> around(pieces.size());
    std::vector<int> aroundCount(pieces.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = piece.at<int>(y, x);
            if (a < 0 || !suspect[size_t(a)])
                continue;
            const size_t g = size_t(root(group, a));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const cv::Point n(x + dx, y + dy);
                    if (!inside(n))
                        continue;
                    const int b = piece.at<int>(n);
                    if (hole.at<uchar>(n) && (b < 0 || suspect[size_t(b)]))
                        continue;
                    const cv::Vec3b c = shown.at<cv::Vec3b>(n);
                    Around& r = around[g][hole.at<uchar>(n) ? from.at<int>(n) : labels.at<int>(n)];
                    r.sum += cv::Vec3d(c[0], c[1], c[2]);
                    ++r.count;
                    ++aroundCount[g];
                }
        }

    std::vector<uchar> loose(pieces.size(), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const size_t g = size_t(root(group, int(i)));
        if (!suspect[i] || aroundCount[g] == 0)
            continue;
        const cv::Vec3d mean = pieces[i].sum / double(pieces[i].size);
        double nearest = -1;
        for (const auto& [region, r] : around[g]) {
            if (r.count < kMinAroundShare * aroundCount[g])
                continue;
            const cv::Vec3d d = mean - r.sum / double(r.count);
            const double distance = std::sqrt(d.dot(d));
            if (nearest < 0 || distance < nearest)
                nearest = distance;
        }
        loose[i] = nearest >= minContrast;
    }
    // The crumbs along a loose piece's edge were copied from its outline (the
    // seam where a suit meets the wall), and each is mostly like something
    // around it; left in place after the piece is filled again, they draw its
    // outline in dark and orange. Suspects touching a loose piece go with it.
    std::vector<uchar> taken = loose;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = piece.at<int>(y, x);
            if (a < 0 || !suspect[size_t(a)] || taken[size_t(a)])
                continue;
            for (int dy = -1; dy <= 1 && !taken[size_t(a)]; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const cv::Point n(x + dx, y + dy);
                    const int b = inside(n) ? piece.at<int>(n) : -1;
                    if (b >= 0 && loose[size_t(b)]) {
                        taken[size_t(a)] = 1;
                        break;
                    }
                }
        }
    int looseCount = 0;
    for (int y = 0; y < h; ++y) {
        const int* pr = piece.ptr<int>(y);
        const int* fr = from.ptr<int>(y);
        int* o = out.ptr<int>(y);
        for (int x = 0; x < w; ++x)
            if (pr[x] >= 0 && taken[size_t(pr[x])]) {
                o[x] = fr[x];
                looseCount += loose[size_t(pr[x])];
            }
    }
    if (loosePixels)
        *loosePixels = looseCount;
    return out;
}

cv::Mat LooseFragments::jumbled(const cv::Mat& sourceMap, const cv::Mat& hole, const cv::Mat& labels, double share)
{
    cv::Mat out(hole.size(), CV_32S, cv::Scalar(-1));
    const cv::Rect box = cv::boundingRect(hole);
    if (box.empty())
        return out;
    // The work stays within the hole's box grown by the windows' reach.
    const int reach = kJumbleReach + kMixReach;
    const cv::Rect view = cv::Rect(box.x - reach, box.y - reach, box.width + 2 * reach, box.height + 2 * reach)
                        & cv::Rect(cv::Point(0, 0), hole.size());
    const cv::Mat inHole = hole(view) != 0;
    cv::Mat from(view.size(), CV_32S, cv::Scalar(-1));
    struct Supply {
        int pixels = 0;
        cv::Rect box;
    };
    std::map<int, Supply> supplied;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const cv::Vec2i s = sourceMap.at<cv::Vec2i>(y + view.y, x + view.x);
            if (!inHole.at<uchar>(y, x) || s[0] < 0)
                continue;
            const int region = labels.at<int>(s[1], s[0]);
            from.at<int>(y, x) = region;
            Supply& supply = supplied[region];
            supply.box = supply.pixels++ ? supply.box | cv::Rect(x, y, 1, 1) : cv::Rect(x, y, 1, 1);
        }
    // Per pixel, how many regions hold at least kMixPixels of the copies
    // around it: one box sum per region that supplied that many at all, over
    // the part of the view its copies reach.
    const cv::Size mixWindow(2 * kMixReach + 1, 2 * kMixReach + 1);
    cv::Mat mixed(view.size(), CV_8U, cv::Scalar(0)), count;
    for (const auto& [region, supply] : supplied) {
        if (supply.pixels < kMixPixels)
            continue;
        const cv::Rect near = cv::Rect(supply.box.x - kMixReach, supply.box.y - kMixReach,
                                       supply.box.width + 2 * kMixReach, supply.box.height + 2 * kMixReach)
                            & cv::Rect(cv::Point(0, 0), view.size());
        // (from == region) is 255 where true; outside `near` the sums are 0.
        cv::boxFilter(from(near) == region, count, CV_32F, mixWindow, cv::Point(-1, -1), false,
                      cv::BORDER_CONSTANT);
        cv::Mat mixedNear = mixed(near);
        mixedNear += (count >= 255.f * kMixPixels) / 255;
    }
    const cv::Mat jumble = (mixed >= kMixRegions) & inHole;
    cv::Mat jumbleShare, holeShare;
    const cv::Size window(2 * kJumbleReach + 1, 2 * kJumbleReach + 1);
    cv::boxFilter(jumble, jumbleShare, CV_32F, window, cv::Point(-1, -1), false);
    cv::boxFilter(inHole, holeShare, CV_32F, window, cv::Point(-1, -1), false);
    const cv::Mat zone = (jumbleShare > share * holeShare) & inHole;
    cv::Mat outView = out(view);
    from.copyTo(outView, zone);
    return out;
}

int LooseFragments::refill(const FillLevel& finest, const cv::Mat& labels, const cv::Mat& pieces, cv::Mat& sourceMap,
                           const FillOptions& options, std::uint64_t seed, int counted)
{
    const cv::Mat loose = pieces >= 0;
    const int count = cv::countNonZero(loose);
    // Many loose pieces mean the regions do not describe what fills the hole
    // (a texture of many colours, a subject cut in pieces); refilling that
    // much on the finest level alone only makes a finer patchwork.
    if (counted < 0)
        counted = count;
    if (count == 0 || double(counted) > options.looseMost * double(cv::countNonZero(finest.hole)))
        return 0;
    // Per region: its pixels in pieces, and the pixels around pieces it supplied.
    std::map<int, std::pair<int, int>> tally;
    cv::Mat around;
    cv::dilate(loose, around, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    around.setTo(0, loose);
    for (int y = 0; y < pieces.rows; ++y)
        for (int x = 0; x < pieces.cols; ++x) {
            if (loose.at<uchar>(y, x)) {
                ++tally[pieces.at<int>(y, x)].first;
            } else if (around.at<uchar>(y, x)) {
                const cv::Vec2i s = sourceMap.at<cv::Vec2i>(y, x);
                const cv::Point at = (finest.hole.at<uchar>(y, x) && s[0] >= 0) ? cv::Point(s[0], s[1]) : cv::Point(x, y);
                ++tally[labels.at<int>(at)].second;
            }
        }
    // Sources from what lies around the pieces: the wall and the table a
    // crumb of suit fell between, not another part of the suit.
    int aroundTotal = 0;
    for (const auto& [region, counts] : tally)
        aroundTotal += counts.second;
    std::vector<int> kept;
    for (const auto& [region, counts] : tally)
        if (counts.second >= kAroundShare * aroundTotal && counts.first <= 2 * counts.second)
            kept.push_back(region);  // ascending: the tally is ordered
    cv::Mat allowed = finest.validSource.clone();
    for (int y = 0; y < allowed.rows; ++y) {
        uchar* a = allowed.ptr<uchar>(y);
        const int* l = labels.ptr<int>(y);
        for (int x = 0; x < allowed.cols; ++x)
            if (a[x] && !std::binary_search(kept.begin(), kept.end(), l[x]))
                a[x] = 0;
    }

    // Sources close by: what fills the pieces is what lies around them. A
    // piece deep inside a large hole has none of them near; it looks further
    // out, to where they are known.
    const cv::Rect box = cv::boundingRect(loose);
    const cv::Rect all(cv::Point(0, 0), pieces.size());
    cv::Mat filled = finest.lab.clone();
    PatchVoter::copySources(sourceMap, finest.lab, filled);
    FillLevel work;
    cv::Rect view;
    for (int margin = std::max(1, options.minMargin);; margin *= 2) {
        view = cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) & all;
        work.lab = filled(view);
        work.hole = loose(view);
        work.prepare(options.confidenceBase, allowed(view));
        if (!work.sources.empty() || view == all)
            break;
    }
    if (work.sources.empty())
        return 0;
    work.sizeRef = finest.sizeRef;
    work.updateTexture();
    const cv::Mat seeds = OnionPeel::fill(work, options.distancePenalty, seed);
    work.updateTexture();
    PatchField field(work, options.distancePenalty, options.textureWeight, options.reusePenalty,
                     options.textureSurplus);
    field.initFromMap(seeds, seed + 1);
    for (int round = 0; round < options.middleRounds; ++round) {
        field.search(options.searchSweeps, seed + 2 + std::uint64_t(round), false);
        PatchVoter::vote(field, PatchVoter::Mode::Best, work.hole, work.lab, work.lab);
        work.updateTexture();
        field.recomputeCosts();
    }
    field.search(options.searchSweeps, seed + 99, false);
    cv::Mat found = PatchVoter::bestSources(field, work.hole);
    found += cv::Scalar(view.x, view.y);
    found.copyTo(sourceMap(view), work.hole);
    return count;
}

