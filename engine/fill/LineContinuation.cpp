#include "engine/fill/LineContinuation.h"

#include "engine/fill/SmoothFill.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int kRing = 20;              // facing pairs are looked for this far around the hole ...
constexpr int kSingleReach = 12;       // ... a line without a partner on the far side only this far
constexpr int kClear = 2;              // edges this near the hole may be the removed object's outline
constexpr int kHalfWidth = 3;          // the painted band: the line and 3 px either side
constexpr double kStep = 0.5;          // marching step along a line, in pixels
constexpr int kSupportLength = 8;      // the far side must carry the edge this far ...
constexpr int kSupportNeeded = 5;      // ... in at least this many pixels
constexpr double kMaxProfileDiff = 30; // mean level difference allowed between the two cross-sections
constexpr double kMinContrast = 45;    // a cross-section must span this many levels: a real line or edge, not grain
constexpr double kMaxCrossing = 400;   // longer gaps are not bridged; a large hole at 768 pixels spans 300
constexpr int kRunCheck = 6;           // the line must look the same this far back from each end ...
constexpr double kMaxRunDiff = 20;     // ... within this mean level difference
constexpr int kAlign = 3;              // the far cross-section may sit this many pixels to either side
constexpr double kMaxSingleDiffShare = 0.45; // a line carried on alone: its ends differ by at most this share of its contrast ...
constexpr double kSingleShareLength = 40;    // ... over a crossing this long; over a longer one, by less in proportion
// Two segments on opposite sides of the hole that face each other and lie on
// one line are stronger evidence than one segment carried on alone, so such a
// pair may change more along its length (a shadow that tapers under a ledge).
constexpr double kFacingCos = 0.985;   // the two directions within 10 degrees of opposite
constexpr double kAimCos = 0.99255;    // each aims within 7 degrees at the other's end (a hand-drawn side)
// The other edge of a strip one edge of which was drawn across as a pair: ...
constexpr double kCompanionCos = 0.98;  // ... each aims within 11 degrees at the other's end ...
constexpr double kParallelCos = 0.9986; // ... and the line between them is within 3 degrees of the drawn one ...
constexpr double kCompanionSlack = 5;   // ... whose distance to it changes by at most this much ...
constexpr double kCompanionReach = 30;  // ... and stays within this
constexpr double kPairRunShare = 0.3;  // a pair's run may differ by this share of its contrast ...
constexpr double kMaxPairRunDiff = 40; // ... up to this many levels
constexpr double kMinPairContrast = 80; // only a strong line: a faint one painted wrongly costs more than it gains
// Two strong segments that meet neither on one line may still be one curved
// edge (a cup's rim, a wing's outline): their directions must then make equal
// and opposite angles with the line between their ends, as two tangents of one
// circle do.
constexpr double kMinBendDeg = 4;      // straighter pairs are lines
constexpr double kMaxBendDeg = 40;     // each end turns at most this far off the line between them
constexpr double kCoCircularDeg = 8;   // the two angles may differ from mirror images by this much
constexpr double kMaxSideLab = 25;     // each side looks alike at both ends (Lab distance of its means)
// Two strong edges that run into the hole and meet inside it (a gable's peak,
// a table's corner) are carried on to the point where they meet, when they
// part the same two colours.
constexpr double kMinCornerSin = 0.5;  // a corner of 30 to 150 degrees; flatter is a line or a curve
constexpr double kMaxLeg = 200;        // each edge runs at most this far into the hole
constexpr double kMinCornerContrast = 60; // the colours either side differ this much, on both edges
// A strong straight edge carried on across the hole whose far side shows no
// edge but a third thing, unlike both its sides, runs on behind that thing (a
// table's edge behind an arm): it is drawn up to it with its own cross-section.
constexpr double kMinBehindLength = 12; // the edge runs straight this far outside the hole
constexpr double kMinBehind = 2 * kRing; // it is carried on this far at least (a brush stroke along a
                                         // boundary has a third thing on its far side by chance) ...
constexpr double kMaxBehind = 200;       // ... and at most this far
constexpr double kMaxBehindGrain = kMinContrast / 2; // the thing in front is plain where the edge meets it
constexpr double kMinBehindLab = 45;     // unlike: kMinCornerContrast levels apart, or this far apart in Lab
                                         // (an orange sleeve against a grey wall of like lightness) ...
constexpr double kMaxBehindSideChange = 40; // ... when each side looks the same 6 to 9 px out as beside
                                         // the edge: two broad areas, not one side of a thin outline
constexpr double kAxisSin = 0.0524;      // edges as traced within 3 degrees of a pixel row or column
constexpr double kMinRidgeContrast = 35; // a thin line on an even ground may be fainter than an edge
constexpr double kRidgeSides = 0.3;     // a line whose two sides differ by less than this share of its contrast ...
constexpr double kRidgeCore = 0.3;      // ... stands out where it differs from them by this share of it
constexpr double kMinSegment = 10;       // shorter straight pieces of an edge are not taken as lines
// Two long edges on one line either side of the hole that part the same two
// colours are one boundary (the top of a pitch behind a removed player), though
// each breaks up short of the hole (where feet and shadows meet it).
constexpr double kMinBoundaryLength = 40; // each edge runs straight this far outside the hole ...
constexpr int kBoundaryReach = 40;        // ... and, carried on, reaches it within this
constexpr double kBoundaryOffset = 3;     // one end lies this near the other edge's line, or
constexpr double kBoundaryOffsetSlope = 0.026; // within 1.5 degrees of it seen from its end ...
constexpr double kBoundaryCos = 0.9945;   // ... and the other edge runs within 6 degrees of it (an edge
                                          // broken up by what meets it may be traced a little askew)
constexpr double kBoundaryBack = 12;      // the two are compared this far back from where each breaks up
constexpr double kMinBoundaryContrast = 30; // long and straight on both sides, a soft edge is no grain
// An edge carried on behind something (see kMinBehindLength) that runs this
// far straight outside the hole, as traced, is a long boundary (the top of a
// pitch behind a player's legs): it may be fainter, as a boundary of two long
// edges may (kMinBoundaryContrast, here in Lab), and is carried on whatever
// the far side shows: the legs' own edges, or, where it reaches the hole
// beside them, one of its own two sides. Not so one side of a thin outline
// (a drawing's dark line), which is no boundary of two broad areas.
constexpr double kMinLongBehind = 2 * kMinBoundaryLength;
// A round outline (a ball, a coin, a sweet) that runs into the hole and out
// again is closed along the circle its visible edge follows.
constexpr int kArcReach[] = {30, 50};    // edge pixels this near the hole are fitted (nearer first) ...
constexpr int kArcMinPoints = 20;        // ... at least this many in one connected edge ...
constexpr double kArcMinSag = 2;         // ... which bends this far off a straight line ...
constexpr double kArcGentleSag = 1.5;    // ... or, partnering such an edge, this far (a cup's lip near the
                                         // flat end of its ellipse) ...
constexpr size_t kArcMostGentle = 4;     // ... the longest few of those
constexpr double kArcMaxRms = 0.8;       // ... and lies this close to its circle (RMS, pixels)
constexpr double kArcInlier = 3.0;       // other edge pixels this near the circle are fitted with it
constexpr double kArcSmooth = 1.5;       // blur (sigma) before its edges are found
constexpr size_t kArcMostEdges = 12;     // the longest bent edges only (fur has hundreds)
constexpr int kArcSupport = 10;          // the edge follows the circle this far outside both ends ...
constexpr double kArcSupportShare = 0.7; // ... in this share of its length
constexpr double kArcMaxHidden = 0.6;    // at most this share of the outline is hidden
constexpr double kArcEndNear = 2 * kHalfWidth + kClear + 2; // an edge whose end lies this near a closed arc's ...
constexpr double kArcEndCos = 0.866;    // ... and runs within 30 degrees of it is that arc's
constexpr double kArcGap = 3;            // shorter stretches of it between two hidden ones count as hidden
// Two bent edges that fit no circle together but one ellipse (a rim seen at a
// slant, an outline drawn by hand) are closed along that ellipse, as long as
// it is no flatter than this (its long axis over its short one).
constexpr double kOvalMaxAspect = 3;
// Round outlines whose edge fits no circle piece by piece (a worn coin's rim,
// joined by Canny to the relief inside it) are found by the circles the
// gradient votes for (Hough), in the nearer reach only, ...
constexpr double kHoughStep = 1.5;       // ... voting on a grid this coarse (pixels) ...
constexpr double kHoughVotes = 0.4;      // ... for circles at least this perfect (OpenCV's measure, 0..1) ...
constexpr double kHoughInlier = 2;       // ... refitted to the edge pixels this near them ...
constexpr double kHoughMaxRms = 1.5;     // ... which lie this close to the refitted circle (RMS, pixels) ...
constexpr int kHoughSlack = 2;           // ... and may stray this much further from it than a fitted one's ...
constexpr double kRoundSide = 3;         // ... when all round what shows, just inside and outside it ...
constexpr int kRoundContrast = 40;       // ... one side is this much lighter than the other ...
constexpr double kRoundShare = 0.8;      // ... over this share of it (clutter votes for arcs too)
constexpr double kSameCircle = 4;        // circles whose centres and radii differ by less are one

bool inImage(const cv::Mat& m, cv::Point2d p)
{
    return p.x >= 0 && p.y >= 0 && p.x <= m.cols - 1 && p.y <= m.rows - 1;
}

bool isHole(const cv::Mat& hole, cv::Point2d p)
{
    return hole.at<uchar>(cvRound(p.y), cvRound(p.x)) != 0;
}

// Bilinear sample of a BGR image; p must lie inside it.
cv::Vec3d sample(const cv::Mat& bgr, cv::Point2d p)
{
    const int x0 = std::clamp(int(p.x), 0, std::max(0, bgr.cols - 2));
    const int y0 = std::clamp(int(p.y), 0, std::max(0, bgr.rows - 2));
    const int x1 = std::min(x0 + 1, bgr.cols - 1), y1 = std::min(y0 + 1, bgr.rows - 1);
    const double fx = std::clamp(p.x - x0, 0.0, 1.0), fy = std::clamp(p.y - y0, 0.0, 1.0);
    const cv::Vec3d a = bgr.at<cv::Vec3b>(y0, x0), b = bgr.at<cv::Vec3b>(y0, x1);
    const cv::Vec3d c = bgr.at<cv::Vec3b>(y1, x0), d = bgr.at<cv::Vec3b>(y1, x1);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// Edge pixels within a pixel of the line from `from` along `u`, over `length` pixels.
int edgeSupport(const cv::Mat& edges, cv::Point2d from, cv::Point2d u, int length)
{
    const cv::Point2d n(-u.y, u.x);
    int count = 0;
    for (int t = 0; t < length; ++t) {
        bool hit = false;
        for (int d = -1; d <= 1 && !hit; ++d) {
            const cv::Point2d p = from + u * double(t) + n * double(d);
            hit = inImage(edges, p) && edges.at<uchar>(cvRound(p.y), cvRound(p.x));
        }
        count += hit;
    }
    return count;
}

struct Crossing {
    cv::Point2d entry;  // last known point before the hole
    cv::Point2d exit;   // first known point after it
    cv::Point2d u;      // unit direction from entry to exit
};

// Carries the segment on from `end` along `u`: it must reach the hole within
// the ring and leave it again inside the image.
bool cross(const cv::Mat& hole, cv::Point2d end, cv::Point2d u, Crossing* out, int reach = kRing)
{
    double t = kStep;
    for (; t <= reach + kClear + 2; t += kStep) {
        const cv::Point2d p = end + u * t;
        if (!inImage(hole, p))
            return false;
        if (isHole(hole, p))
            break;
    }
    if (t > reach + kClear + 2)
        return false;
    const cv::Point2d entry = end + u * (t - kStep);
    for (double s = t; s <= t + kMaxCrossing; s += kStep) {
        const cv::Point2d p = end + u * s;
        if (!inImage(hole, p))
            return false;
        if (!isHole(hole, p)) {
            *out = Crossing{entry, p, u};
            return true;
        }
    }
    return false;
}

struct Section {
    bool readable = false;
    cv::Point2d to;
    double diff = 0;  // mean level difference between the two cross-sections
    double contrastFrom = 0, contrastTo = 0;
};

// Compares the cross-sections (kHalfWidth either side along the normals
// nFrom and nTo) at from and to: the difference over the offsets low..high
// along the normals only, the contrast over the whole width.
Section compare(const cv::Mat& bgr, const cv::Mat& hole, cv::Point2d from, cv::Point2d to, cv::Point2d nFrom,
                cv::Point2d nTo, int low = -kHalfWidth, int high = kHalfWidth)
{
    Section s;
    s.to = to;
    double lowFrom = 1e9, highFrom = -1e9, lowTo = 1e9, highTo = -1e9;
    for (int d = -kHalfWidth; d <= kHalfWidth; ++d) {
        const cv::Point2d p = from + nFrom * double(d), q = to + nTo * double(d);
        if (!inImage(bgr, p) || !inImage(bgr, q) || isHole(hole, p) || isHole(hole, q))
            return s;
        const cv::Vec3d sp = sample(bgr, p), sq = sample(bgr, q);
        if (d >= low && d <= high)
            s.diff += cv::norm(sp - sq, cv::NORM_L1) / 3.0;
        const double lp = (sp[0] + sp[1] + sp[2]) / 3, lq = (sq[0] + sq[1] + sq[2]) / 3;
        lowFrom = std::min(lowFrom, lp);
        highFrom = std::max(highFrom, lp);
        lowTo = std::min(lowTo, lq);
        highTo = std::max(highTo, lq);
    }
    s.readable = true;
    s.diff /= high - low + 1;
    s.contrastFrom = highFrom - lowFrom;
    s.contrastTo = highTo - lowTo;
    return s;
}

// How much a strong pair's cross-section may change along its length near
// each end: a share of its contrast (a tapering shadow under a ledge), within
// bounds.
double pairRunAllowed(const Section& s)
{
    return std::clamp(kPairRunShare * std::min(s.contrastFrom, s.contrastTo), kMaxRunDiff, kMaxPairRunDiff);
}

// Whether the cross-section at `at` (across n) shows a thin line on an even
// ground: read a little wider than a band, as a line found along one of its
// two edges lies off the section's middle; its two ends alike, the line
// standing out between them. core: the offsets along n where it stands out.
bool ridge(const cv::Mat& bgr, cv::Point2d at, cv::Point2d n, double* coreLow, double* coreHigh)
{
    constexpr int reach = kHalfWidth + 2;
    double level[2 * reach + 1];
    for (int d = -reach; d <= reach; ++d) {
        const cv::Vec3d v = sample(bgr, at + n * double(d));
        level[d + reach] = (v[0] + v[1] + v[2]) / 3;
    }
    const double left = level[0], right = level[2 * reach], ground = (left + right) / 2;
    double contrast = 0;
    for (const double l : level)
        contrast = std::max(contrast, std::abs(l - ground));
    *coreLow = reach + 1.0;
    *coreHigh = -reach - 1.0;
    for (int d = -reach; d <= reach; ++d)
        if (std::abs(level[d + reach] - ground) >= kRidgeCore * contrast) {
            *coreLow = std::min(*coreLow, double(d));
            *coreHigh = std::max(*coreHigh, double(d));
        }
    return contrast > 0 && std::abs(left - right) < kRidgeSides * contrast && *coreLow > -reach && *coreHigh < reach;
}

// The first point from `start` on along `u` (from `first` to kSingleReach pixels out)
// whose whole cross-section lies in the image and outside the hole.
bool clearSection(const cv::Mat& bgr, const cv::Mat& hole, cv::Point2d start, cv::Point2d u, cv::Point2d* out,
                  int first = kClear)
{
    const cv::Point2d n(-u.y, u.x);
    for (int t = first; t <= kSingleReach; ++t) {
        const cv::Point2d p = start + u * double(t);
        bool clear = true;
        for (int d = -kHalfWidth; d <= kHalfWidth && clear; ++d) {
            const cv::Point2d q = p + n * double(d);
            clear = inImage(bgr, q) && !isHole(hole, q);
        }
        if (clear) {
            *out = p;
            return true;
        }
    }
    return false;
}

// Whether the cross-section at `from` (the line running along uFrom there) and
// s (read at s.to, the line running along uTo) show one line or edge that
// stays the same along its length near both ends.
bool sameLine(const cv::Mat& bgr, const cv::Mat& hole, cv::Point2d from, cv::Point2d uFrom, const Section& best,
              cv::Point2d uTo, bool paired)
{
    const cv::Point2d nFrom(-uFrom.y, uFrom.x), nTo(-uTo.y, uTo.x);
    if (!best.readable || best.diff > kMaxProfileDiff)
        return false;
    // A thin line on an even ground, seen so at both ends, is a pattern grain
    // rarely makes: it may be fainter than an edge.
    double low = 0, high = 0;
    const double least = !paired && ridge(bgr, from, nFrom, &low, &high) && ridge(bgr, best.to, nTo, &low, &high)
                             ? kMinRidgeContrast
                             : kMinContrast;
    // Such a line may fade right beside the hole (in the removed thing's
    // shadow): its contrast counts as read there or where the run check
    // reads it, a little further out, whichever is the more.
    const Section nearRun = compare(bgr, hole, from, from - uFrom * double(kRunCheck), nFrom, nFrom);
    const Section farRun = compare(bgr, hole, best.to, best.to + uTo * double(kRunCheck), nTo, nTo);
    const bool thinLine = least == kMinRidgeContrast;
    const double contrastFrom =
        thinLine && nearRun.readable ? std::max(best.contrastFrom, nearRun.contrastTo) : best.contrastFrom;
    const double contrastTo = thinLine && farRun.readable ? std::max(best.contrastTo, farRun.contrastTo) : best.contrastTo;
    if (contrastFrom < least || contrastTo < least)
        return false;
    // Painting blends the two ends, which is right only for a structure that
    // stays the same along its length: the pattern of a texture crossing the
    // line changes along it. A facing pair may change by a share of its
    // contrast (a tapering shadow under a ledge); fur's strands, which pair
    // up too, change by as much as they stand out.
    if (paired && std::min(best.contrastFrom, best.contrastTo) < kMinPairContrast)
        return false;
    const double allowed = paired ? pairRunAllowed(best) : kMaxRunDiff;
    // A faint edge whose far end differs by half of what it spans is a
    // texture's grain that lines up by chance across a stroke (the arcs of a
    // printed cloth); painted, it shows as a straight streak through the fill.
    // A long crossing gives the grain more edges on the far side to line up
    // with, so the ends must agree the closer.
    const double crossing = std::max(cv::norm(best.to - from), kSingleShareLength);
    if (!paired
        && best.diff > kMaxSingleDiffShare * kSingleShareLength / crossing
                           * std::min(contrastFrom, contrastTo))
        return false;
    return nearRun.readable && farRun.readable && nearRun.diff <= allowed && farRun.diff <= allowed;
}

// The cross-sections at `from` (the line leaving along uFrom) and near `to`
// (arriving along uTo) as one line: the far one is taken where it matches the
// near one best within kAlign pixels, as a short segment's direction is a
// little off and over a long crossing misses a thin line by a pixel or two.
// The cross-section near `to` (moved up to `play` pixels along nTo) that
// matches the one at `from` best (over the offsets low..high, see compare),
// among those where both ends span at least minContrast; not readable when
// none can be read.
Section closestSection(const cv::Mat& bgr, const cv::Mat& hole, cv::Point2d from, cv::Point2d nFrom, cv::Point2d to,
                       cv::Point2d nTo, int play, int low = -kHalfWidth, int high = kHalfWidth,
                       double minContrast = 0)
{
    Section best;
    for (int shift = -play; shift <= play; ++shift) {
        const Section sec = compare(bgr, hole, from, to + nTo * double(shift), nFrom, nTo, low, high);
        if (sec.readable && std::min(sec.contrastFrom, sec.contrastTo) >= minContrast
            && (!best.readable || sec.diff < best.diff))
            best = sec;
    }
    return best;
}

bool matchEnds(const cv::Mat& bgr, const cv::Mat& hole, cv::Point2d from, cv::Point2d uFrom, cv::Point2d to,
               cv::Point2d uTo, bool paired, cv::Point2d* fromOut, cv::Point2d* toOut, double* diffOut)
{
    const cv::Point2d nFrom(-uFrom.y, uFrom.x), nTo(-uTo.y, uTo.x);
    const Section best = closestSection(bgr, hole, from, nFrom, to, nTo, kAlign);
    if (!sameLine(bgr, hole, from, uFrom, best, uTo, paired))
        return false;
    *fromOut = from;
    *toOut = best.to;
    *diffOut = best.diff;
    return true;
}

// Where a line crossing the hole as c is read: a clear cross-section before
// the hole and one after it, the latter where it matches the former best.
// Returns false when the two do not show the same line or edge. A line carried
// on alone (not paired) must find the same edge on the far side.
bool readEnds(const cv::Mat& bgr, const cv::Mat& hole, const cv::Mat& edges, const Crossing& c, bool paired,
              cv::Point2d* fromOut, cv::Point2d* toOut, double* diffOut)
{
    const cv::Point2d u = c.u;
    // Cross-sections read a little outside the hole at both ends, and further
    // out where the line leaves the hole at a slant and a cross-section there
    // would still reach into it.
    cv::Point2d from, to;
    if (!clearSection(bgr, hole, c.entry, -u, &from) || !clearSection(bgr, hole, c.exit, u, &to))
        return false;
    if (!paired && edgeSupport(edges, to, u, kSupportLength) < kSupportNeeded)
        return false;
    return matchEnds(bgr, hole, from, u, to, u, paired, fromOut, toOut, diffOut);
}

// Paints the band from `from` to `to`: each hole pixel in it blends the two
// cross-sections by how far along the crossing it lies, and leaves the hole.
// oneSided: every pixel takes the cross-section at `from` (the far end shows
// something else).
bool paint(cv::Mat& bgr, cv::Mat& hole, cv::Point2d from, cv::Point2d to, bool oneSided = false, bool thin = false)
{
    const cv::Point2d along = to - from;
    const double span = cv::norm(along);
    if (span < 1e-6)
        return false;
    const cv::Point2d u2 = along / span;
    const cv::Point2d n2(-u2.y, u2.x);
    // A thin line on an even ground (a pitch marking on grass): only the line
    // itself is painted. The ground beside it, blended from two
    // cross-sections, would be a smooth stripe through the texture; the patch
    // fill does it better.
    double lowD = -kHalfWidth, highD = kHalfWidth;
    double lowFrom = 0, highFrom = 0, lowTo = 0, highTo = 0;
    if (thin && ridge(bgr, from, n2, &lowFrom, &highFrom) && ridge(bgr, to, n2, &lowTo, &highTo)) {
        lowD = std::min(lowFrom, lowTo) - 0.5;
        highD = std::max(highFrom, highTo) + 0.5;
    }
    const int reach = int(std::ceil(std::max(-lowD, highD)));
    const cv::Rect box = cv::Rect(cv::Point(int(std::floor(std::min(from.x, to.x))) - reach - 1,
                                            int(std::floor(std::min(from.y, to.y))) - reach - 1),
                                  cv::Point(int(std::ceil(std::max(from.x, to.x))) + reach + 2,
                                            int(std::ceil(std::max(from.y, to.y))) + reach + 2))
                       & cv::Rect(0, 0, bgr.cols, bgr.rows);
    std::vector<cv::Point> painted;
    for (int y = box.y; y < box.br().y; ++y) {
        for (int x = box.x; x < box.br().x; ++x) {
            if (!hole.at<uchar>(y, x))
                continue;
            const cv::Point2d v = cv::Point2d(x, y) - from;
            const double t = v.dot(u2) / span, d = v.dot(n2);
            if (t < 0 || t > 1 || d < lowD || d > highD)
                continue;
            const cv::Vec3d value = oneSided ? sample(bgr, from + n2 * d)
                                             : sample(bgr, from + n2 * d) * (1 - t) + sample(bgr, to + n2 * d) * t;
            bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(value[0]), cv::saturate_cast<uchar>(value[1]),
                                                cv::saturate_cast<uchar>(value[2]));
            painted.emplace_back(x, y);
        }
    }
    for (const cv::Point& p : painted)
        hole.at<uchar>(p) = 0;
    return !painted.empty();
}

// A segment's end that, carried on along its own direction, runs into the hole.
struct End {
    cv::Point2d at, u;
    int segment;
    double length;  // the segment's
    bool traced;    // found by the gradient tracer, not on the Canny edges (see tracedSegments)
};

// A straight crossing from a's end to b's end when the two segments face each
// other (their directions within facingCos of opposite) and each aims at the
// other's end (within aimCos); w: the crossing's direction.
bool facingCrossing(const cv::Mat& hole, const End& a, const End& b, double facingCos, double aimCos, Crossing* out,
                    cv::Point2d* w)
{
    if (a.segment == b.segment || a.u.dot(b.u) > -facingCos)
        return false;
    const cv::Point2d v = b.at - a.at;
    const double length = cv::norm(v);
    if (length < 1)
        return false;
    *w = v / length;
    if (w->dot(a.u) < aimCos || -w->dot(b.u) < aimCos)
        return false;
    // The line must be clear of the hole again before it reaches b's segment.
    return cross(hole, a.at, *w, out) && (out->exit - a.at).dot(*w) <= length + 1;
}

// A straight crossing from a's end to b's end when the two segments face each
// other on one line across the hole.
bool pairCrossing(const cv::Mat& hole, const End& a, const End& b, Crossing* out)
{
    cv::Point2d w;
    return facingCrossing(hole, a, b, kFacingCos, kAimCos, out, &w);
}

// A crossing from a's end to b's end beside a line drawn before, as the other
// edge of a strip: the two face each other roughly (a short edge's direction
// is a little off), and the line between them runs parallel to a drawn one, a
// band's width or more beside it, on one side.
bool companionCrossing(const cv::Mat& hole, const End& a, const End& b,
                       const std::vector<std::pair<cv::Point2d, cv::Point2d>>& drawn, Crossing* out)
{
    cv::Point2d w;
    if (!facingCrossing(hole, a, b, kCompanionCos, kCompanionCos, out, &w))
        return false;
    for (const auto& [p, q] : drawn) {
        const cv::Point2d s = (q - p) / std::max(cv::norm(q - p), 1e-6);
        if (std::abs(w.dot(s)) < kParallelCos)
            continue;
        const cv::Point2d n(-s.y, s.x);
        const double offA = (a.at - p).dot(n), offB = (b.at - p).dot(n);
        if (offA * offB > 0 && std::abs(offA - offB) <= kCompanionSlack
            && std::min(std::abs(offA), std::abs(offB)) >= 2 * kHalfWidth + 1
            && std::max(std::abs(offA), std::abs(offB)) <= kCompanionReach)
            return true;
    }
    return false;
}

// A curve sampled every half pixel or so, with its unit tangents and the
// length run up to each sample.
struct Curve {
    std::vector<cv::Point2d> at, u;
    std::vector<double> run;
};

// The smooth curve (a cubic) from p0 leaving along u0 to p1 arriving along u1.
Curve cubic(cv::Point2d p0, cv::Point2d u0, cv::Point2d p1, cv::Point2d u1)
{
    const double chord = cv::norm(p1 - p0);
    const cv::Point2d m0 = u0 * chord, m1 = u1 * chord;
    const int n = std::max(2, int(std::ceil(chord * 3)));
    Curve c;
    double run = 0;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n, t2 = t * t, t3 = t2 * t;
        const cv::Point2d p = p0 * (2 * t3 - 3 * t2 + 1) + m0 * (t3 - 2 * t2 + t) + p1 * (3 * t2 - 2 * t3)
                            + m1 * (t3 - t2);
        const cv::Point2d d = p0 * (6 * t2 - 6 * t) + m0 * (3 * t2 - 4 * t + 1) + p1 * (6 * t - 6 * t2)
                            + m1 * (3 * t2 - 2 * t);
        if (!c.at.empty())
            run += cv::norm(p - c.at.back());
        const double dl = cv::norm(d);
        c.at.push_back(p);
        c.u.push_back(dl > 1e-9 ? d / dl : u0);
        c.run.push_back(run);
    }
    return c;
}

double signedAngle(cv::Point2d from, cv::Point2d to)
{
    return std::atan2(from.x * to.y - from.y * to.x, from.dot(to));
}

// How far apart two BGR colours (0..255) lie in Lab (CIE76).
double labDistance(const cv::Vec3d& a, const cv::Vec3d& b)
{
    cv::Mat3f both(1, 2);
    both(0, 0) = cv::Vec3f(float(a[0] / 255), float(a[1] / 255), float(a[2] / 255));
    both(0, 1) = cv::Vec3f(float(b[0] / 255), float(b[1] / 255), float(b[2] / 255));
    cv::cvtColor(both, both, cv::COLOR_BGR2Lab);
    return cv::norm(both(0, 0) - both(0, 1));
}

// Whether each side of the edge shows one colour at both ends: the mean of
// the cross-section's half on that side, at `from` (across nFrom) and at `to`
// (across nTo), within kMaxSideLab in Lab. The cross-sections' mean level
// difference is nearly blind to hue: the outlines of two different things (a
// green square's and an orange triangle's, each on white) passed for one.
// sign: the side (-1 or +1 along the normals).
bool sideAlike(const cv::Mat& bgr, cv::Point2d from, cv::Point2d nFrom, cv::Point2d to, cv::Point2d nTo, int sign)
{
    cv::Vec3d sumFrom(0, 0, 0), sumTo(0, 0, 0);
    for (int d = 1; d <= kHalfWidth; ++d) {
        const cv::Point2d p = from + nFrom * double(sign * d), q = to + nTo * double(sign * d);
        if (!inImage(bgr, p) || !inImage(bgr, q))
            return false;
        sumFrom += sample(bgr, p);
        sumTo += sample(bgr, q);
    }
    return labDistance(sumFrom / kHalfWidth, sumTo / kHalfWidth) <= kMaxSideLab;
}

bool sidesAlike(const cv::Mat& bgr, cv::Point2d from, cv::Point2d nFrom, cv::Point2d to, cv::Point2d nTo)
{
    return sideAlike(bgr, from, nFrom, to, nTo, -1) && sideAlike(bgr, from, nFrom, to, nTo, 1);
}

// Whether a's and b's ends, which do not face each other on one line, are the
// two sides of one curved edge across the hole: mirror angles with the chord,
// and a curve that runs through the hole once and is clear of it at both ends.
bool curvePair(const cv::Mat& hole, const End& a, const End& b)
{
    if (a.segment == b.segment)
        return false;
    const cv::Point2d v = b.at - a.at;
    const double length = cv::norm(v);
    if (length < 4 || length > kMaxCrossing + 2 * kRing)
        return false;
    const cv::Point2d w = v / length;
    const double alpha = signedAngle(w, a.u) * 180 / CV_PI, beta = signedAngle(w, -b.u) * 180 / CV_PI;
    if (std::abs(alpha) < kMinBendDeg || std::abs(alpha) > kMaxBendDeg || std::abs(alpha + beta) > kCoCircularDeg)
        return false;
    const Curve c = cubic(a.at, a.u, b.at, -b.u);
    int runs = 0;
    bool inside = false;
    for (const cv::Point2d& p : c.at) {
        if (!inImage(hole, p))
            return false;
        const bool h = isHole(hole, p);
        runs += h && !inside;
        inside = h;
    }
    return runs == 1 && !inside;
}

// Where a curved edge from a's end to b's end is read: clear cross-sections
// at both ends, the far one where it matches the near one best.
bool readCurveEnds(const cv::Mat& bgr, const cv::Mat& hole, const End& a, const End& b, cv::Point2d* fromOut,
                   cv::Point2d* toOut, double* diffOut)
{
    cv::Point2d from, to;
    const cv::Point2d uFrom = a.u, uTo = -b.u;
    if (!clearSection(bgr, hole, a.at, -uFrom, &from, 0) || !clearSection(bgr, hole, b.at, uTo, &to, 0))
        return false;
    return matchEnds(bgr, hole, from, uFrom, to, uTo, true, fromOut, toOut, diffOut)
        && sidesAlike(bgr, *fromOut, cv::Point2d(-uFrom.y, uFrom.x), *toOut, cv::Point2d(-uTo.y, uTo.x));
}

// One side of a curved edge from a's end to b's end, read as readCurveEnds
// reads both: the side that looks alike at both ends where the other does
// not (a saucer's red, with the table beyond its rim at one end and a shadow
// at the other). low..high: that side's offsets along the normal.
bool readCurveSide(const cv::Mat& bgr, const cv::Mat& hole, const End& a, const End& b, cv::Point2d* fromOut,
                   cv::Point2d* toOut, double* diffOut, int* lowOut, int* highOut)
{
    cv::Point2d from, to;
    const cv::Point2d uFrom = a.u, uTo = -b.u;
    if (!clearSection(bgr, hole, a.at, -uFrom, &from, 0) || !clearSection(bgr, hole, b.at, uTo, &to, 0))
        return false;
    const cv::Point2d nFrom(-uFrom.y, uFrom.x), nTo(-uTo.y, uTo.x);
    bool found = false;
    for (const int sign : {-1, 1}) {
        const int low = sign < 0 ? -kHalfWidth : 0, high = sign < 0 ? 0 : kHalfWidth;
        // The far cross-section is moved along its normal to match this side
        // best while the edge stays in it: moved further, the side alone
        // matches anywhere inside the thing.
        const Section best =
            closestSection(bgr, hole, from, nFrom, to, nTo, kAlign, low, high, kMinPairContrast);
        if (!best.readable || best.diff > kMaxProfileDiff || (found && best.diff >= *diffOut))
            continue;
        const double allowed = pairRunAllowed(best);
        const Section nearRun = compare(bgr, hole, from, from - uFrom * double(kRunCheck), nFrom, nFrom, low, high);
        const Section farRun = compare(bgr, hole, best.to, best.to + uTo * double(kRunCheck), nTo, nTo, low, high);
        if (!nearRun.readable || !farRun.readable || nearRun.diff > allowed || farRun.diff > allowed)
            continue;
        // The side is one colour at both ends, and a broad thing's, alike
        // further in too: a thin stripe's one side (the white band between a
        // logo's two colours) is alike anywhere along it. Further in is read
        // a little back along the edge, where the hole is further off.
        if (!sideAlike(bgr, from, nFrom, best.to, nTo, sign))
            continue;
        cv::Vec3d farFrom(0, 0, 0), farTo(0, 0, 0);
        const cv::Point2d backFrom = from - uFrom * double(kRunCheck), backTo = best.to + uTo * double(kRunCheck);
        int farFromCount = 0, farToCount = 0;
        for (int d = kHalfWidth + 1; d <= 3 * kHalfWidth; ++d) {
            const cv::Point2d p = backFrom + nFrom * double(sign * d), q = backTo + nTo * double(sign * d);
            if (inImage(bgr, p) && !isHole(hole, p)) {
                farFrom += sample(bgr, p);
                ++farFromCount;
            }
            if (inImage(bgr, q) && !isHole(hole, q)) {
                farTo += sample(bgr, q);
                ++farToCount;
            }
        }
        if (farFromCount < kHalfWidth || farToCount < kHalfWidth
            || labDistance(farFrom / farFromCount, farTo / farToCount) > kMaxSideLab)
            continue;
        found = true;
        *fromOut = from;
        *toOut = best.to;
        *diffOut = best.diff;
        *lowOut = low;
        *highOut = high;
    }
    return found;
}

// Paints the band along the curve c: each hole pixel in it blends the
// cross-sections at the curve's two ends by how far along it lies, and leaves
// the hole. low..high: the band's offsets along the normal (one of them 0:
// on one side only).
bool paintCurve(cv::Mat& bgr, cv::Mat& hole, const Curve& c, int low = -kHalfWidth, int high = kHalfWidth)
{
    const cv::Point2d from = c.at.front(), to = c.at.back(), uFrom = c.u.front(), uTo = c.u.back();
    const double total = c.run.back();
    if (total < 1e-6)
        return false;
    const cv::Point2d nFrom(-uFrom.y, uFrom.x), nTo(-uTo.y, uTo.x);
    // Each pixel near the curve takes its nearest sample.
    const int reach = kHalfWidth + 1;
    cv::Rect box = cv::boundingRect(std::vector<cv::Point>{cv::Point(cvRound(from.x), cvRound(from.y)),
                                                           cv::Point(cvRound(to.x), cvRound(to.y))});
    for (const cv::Point2d& p : c.at)
        box |= cv::Rect(cvRound(p.x) - reach, cvRound(p.y) - reach, 2 * reach + 1, 2 * reach + 1);
    box &= cv::Rect(0, 0, bgr.cols, bgr.rows);
    cv::Mat nearest(box.size(), CV_32S, cv::Scalar(-1));
    cv::Mat distance(box.size(), CV_64F, cv::Scalar(1e9));
    std::vector<cv::Point> touched;
    for (int i = 0; i < int(c.at.size()); ++i) {
        const cv::Point2d p = c.at[i];
        for (int y = cvRound(p.y) - reach; y <= cvRound(p.y) + reach; ++y)
            for (int x = cvRound(p.x) - reach; x <= cvRound(p.x) + reach; ++x) {
                if (!box.contains(cv::Point(x, y)) || !hole.at<uchar>(y, x))
                    continue;
                const cv::Point local(x - box.x, y - box.y);
                const double d = cv::norm(cv::Point2d(x, y) - p);
                if (d < distance.at<double>(local)) {
                    if (nearest.at<int>(local) < 0)
                        touched.emplace_back(x, y);
                    distance.at<double>(local) = d;
                    nearest.at<int>(local) = i;
                }
            }
    }
    std::vector<cv::Point> painted;
    for (const cv::Point& q : touched) {
        const int i = nearest.at<int>(q - box.tl());
        const cv::Point2d n(-c.u[i].y, c.u[i].x);
        const cv::Point2d v = cv::Point2d(q) - c.at[i];
        const double d = v.dot(n);
        if (d < low || d > high || std::abs(v.dot(c.u[i])) > 1)
            continue;
        const double t = c.run[i] / total;
        const cv::Vec3d value = sample(bgr, from + nFrom * d) * (1 - t) + sample(bgr, to + nTo * d) * t;
        bgr.at<cv::Vec3b>(q) = cv::Vec3b(cv::saturate_cast<uchar>(value[0]), cv::saturate_cast<uchar>(value[1]),
                                         cv::saturate_cast<uchar>(value[2]));
        painted.push_back(q);
    }
    for (const cv::Point& p : painted)
        hole.at<uchar>(p) = 0;
    return !painted.empty();
}

// Two edges carried on to the point where they meet: each runs from a clear
// cross-section outside the hole (from) to the corner.
struct Corner {
    cv::Point2d from[2], u[2];
    cv::Point2d at;
    int inside[2];  // which side of each edge (+1 or -1 along its normal) faces the other
    double diff = 0;
};

double cross2(cv::Point2d a, cv::Point2d b)
{
    return a.x * b.y - a.y * b.x;
}

// Mean colour of the cross-section at p on the `side` of the line (normal n):
// the pixels 1 to kHalfWidth away.
cv::Vec3d sideColour(const cv::Mat& bgr, cv::Point2d p, cv::Point2d n, int side)
{
    cv::Vec3d sum(0, 0, 0);
    for (int d = 1; d <= kHalfWidth; ++d)
        sum += sample(bgr, p + n * double(side * d));
    return sum / double(kHalfWidth);
}

double levelDiff(const cv::Vec3d& a, const cv::Vec3d& b)
{
    return cv::norm(a - b, cv::NORM_L1) / 3.0;
}

// Whether a's and b's ends, carried on, meet inside the hole at a corner, and
// the two edges part the same two colours (the same inside, the same outside)
// and stay the same along their length near the hole.
bool cornerPair(const cv::Mat& bgr, const cv::Mat& hole, const End& a, const End& b, Corner* out)
{
    if (a.segment == b.segment)
        return false;
    const double det = cross2(a.u, b.u);
    if (std::abs(det) < kMinCornerSin)
        return false;
    const cv::Point2d v = b.at - a.at;
    const double s = cross2(v, b.u) / det, t = cross2(v, a.u) / det;
    if (s <= 0 || t <= 0)
        return false;
    const cv::Point2d at = a.at + a.u * s;
    if (!inImage(hole, at) || !isHole(hole, at))
        return false;
    Corner c;
    c.at = at;
    const End* e[2] = {&a, &b};
    cv::Vec3d in[2], outside[2];
    for (int k = 0; k < 2; ++k) {
        const End& end = *e[k];
        const double length = k == 0 ? s : t;
        // The edge reaches the hole within the ring and runs inside it up to the corner.
        const cv::Point2d n(-end.u.y, end.u.x);
        double entered = -1;
        for (double r = kStep; r < length; r += kStep) {
            const bool h = isHole(hole, end.at + end.u * r);
            if (entered < 0 && h)
                entered = r;
            else if (entered < 0 && r > kRing + kClear + 2)
                return false;
            else if (entered >= 0 && !h)
                return false;
        }
        if (entered < 0 || length - entered > kMaxLeg)
            return false;
        cv::Point2d from;
        if (!clearSection(bgr, hole, end.at + end.u * (entered - kStep), -end.u, &from))
            return false;
        const End& other = *e[1 - k];
        c.from[k] = from;
        c.u[k] = end.u;
        c.inside[k] = n.dot(other.at - at) > 0 ? 1 : -1;
        in[k] = sideColour(bgr, from, n, c.inside[k]);
        outside[k] = sideColour(bgr, from, n, -c.inside[k]);
        if (levelDiff(in[k], outside[k]) < kMinCornerContrast)
            return false;
        const Section run = compare(bgr, hole, from, from - end.u * double(kRunCheck), n, n);
        if (!run.readable || run.diff > kMaxRunDiff)
            return false;
    }
    const double inDiff = levelDiff(in[0], in[1]), outDiff = levelDiff(outside[0], outside[1]);
    if (inDiff > kMaxProfileDiff || outDiff > kMaxProfileDiff)
        return false;
    c.diff = (inDiff + outDiff) / 2;
    *out = c;
    return true;
}

// Paints the two edges from their clear cross-sections to the corner: each
// hole pixel near either takes the cross-section of the nearer one, so that
// at the corner the inside and the outside meet along the bisector.
bool paintCorner(cv::Mat& bgr, cv::Mat& hole, const Corner& c)
{
    cv::Rect box(cv::Point(cvRound(c.at.x), cvRound(c.at.y)), cv::Size(1, 1));
    for (const cv::Point2d& f : c.from)
        box |= cv::Rect(cvRound(f.x), cvRound(f.y), 1, 1);
    box = cv::Rect(box.x - kHalfWidth - 1, box.y - kHalfWidth - 1, box.width + 2 * kHalfWidth + 2,
                   box.height + 2 * kHalfWidth + 2)
        & cv::Rect(0, 0, bgr.cols, bgr.rows);
    // The inside, up to where it is wide enough for whole patches beside the
    // two bands: 2 * kNarrow across, which it is kNarrow / sin(half the
    // corner's angle) from the corner.
    constexpr double kNarrow = kHalfWidth + 7;
    const double halfAngle = std::acos(std::clamp(c.u[0].dot(c.u[1]), -1.0, 1.0)) / 2;
    const double reach = kNarrow / std::max(0.1, std::sin(halfAngle));
    auto inCorner = [&](cv::Point2d p, int* best, double* offset) {
        if (cv::norm(p - c.at) > reach)
            return false;
        double nearest = 1e9;
        for (int k = 0; k < 2; ++k) {
            const cv::Point2d n(-c.u[k].y, c.u[k].x);
            const double d = (p - c.at).dot(n) * c.inside[k];
            if (d < 0)
                return false;
            if (d < nearest) {
                nearest = d;
                *best = k;
            }
        }
        *offset = kHalfWidth * c.inside[*best];
        return true;
    };
    box |= cv::Rect(cvRound(c.at.x - reach), cvRound(c.at.y - reach), cvRound(2 * reach) + 1, cvRound(2 * reach) + 1);
    box &= cv::Rect(0, 0, bgr.cols, bgr.rows);
    const double span[2] = {cv::norm(c.at - c.from[0]), cv::norm(c.at - c.from[1])};
    std::vector<std::pair<cv::Point, cv::Vec3b>> painted;
    for (int y = box.y; y < box.br().y; ++y) {
        for (int x = box.x; x < box.br().x; ++x) {
            if (!hole.at<uchar>(y, x))
                continue;
            int best = -1;
            double bestDistance = kHalfWidth, offset = 0;
            for (int k = 0; k < 2; ++k) {
                const cv::Point2d n(-c.u[k].y, c.u[k].x);
                const cv::Point2d w = cv::Point2d(x, y) - c.from[k];
                const double t = w.dot(c.u[k]) / span[k], d = w.dot(n);
                if (t < 0 || t > 1 || std::abs(d) > bestDistance)
                    continue;
                best = k;
                bestDistance = std::abs(d);
                offset = d;
            }
            if (best < 0) {
                // Close to the corner the inside is too narrow for a patch
                // that does not reach across the outline into the outside:
                // it takes the inside colour of the nearer edge.
                if (!inCorner(cv::Point2d(x, y), &best, &offset))
                    continue;
            }
            const cv::Point2d n(-c.u[best].y, c.u[best].x);
            const cv::Vec3d value = sample(bgr, c.from[best] + n * offset);
            painted.emplace_back(cv::Point(x, y), cv::Vec3b(cv::saturate_cast<uchar>(value[0]),
                                                            cv::saturate_cast<uchar>(value[1]),
                                                            cv::saturate_cast<uchar>(value[2])));
        }
    }
    for (const auto& [p, value] : painted) {
        bgr.at<cv::Vec3b>(p) = value;
        hole.at<uchar>(p) = 0;
    }
    return !painted.empty();
}

// Whether a's and b's edges, both long, are one boundary across the hole (see
// kMinBoundaryLength): on one line (see kBoundaryOffset), the line clear of the
// hole again before b, still open all along where it crosses (no band drawn
// beside it already: the lit and the shaded edge of one ledge would make two),
// the same edge at both ends, each looking the same along its length there (a
// texture's stripes do not), and where the line meets the hole neither side
// shows the other side's colour (the edge bends off the line there: a leg's
// outline at the knee). diff: how much the two ends differ; from and to: the
// ends of the band to draw, at the hole where the edge runs on unchanged up to
// it, else where it was read.
bool boundaryPair(const cv::Mat& bgr, const cv::Mat& hole, const cv::Mat& original, const End& a, const End& b,
                  double* diff, cv::Point2d* fromOut, cv::Point2d* toOut)
{
    if (a.segment == b.segment || a.length < kMinBoundaryLength || b.length < kMinBoundaryLength)
        return false;
    const cv::Point2d v = b.at - a.at;
    const double length = cv::norm(v);
    const double offset = std::max(kBoundaryOffset, kBoundaryOffsetSlope * length);
    if (length < 1 || (std::abs(cross2(a.u, v)) > offset && std::abs(cross2(b.u, v)) > offset))
        return false;
    const cv::Point2d w = v / length, n(-w.y, w.x);
    if (w.dot(a.u) < kBoundaryCos || -w.dot(b.u) < kBoundaryCos)
        return false;
    Crossing c;
    if (!cross(hole, a.at, w, &c, kBoundaryReach) || (c.exit - a.at).dot(w) > length + 1)
        return false;
    for (double t = 0; t <= length; t += kStep)
        for (int d = -kHalfWidth - 1; d <= kHalfWidth + 1; ++d) {
            const cv::Point2d p = a.at + w * t + n * double(d);
            if (inImage(hole, p) && isHole(original, p) && !isHole(hole, p))
                return false;
        }
    const cv::Point2d from = a.at - a.u * kBoundaryBack, to = b.at - b.u * kBoundaryBack;
    const Section s = compare(bgr, hole, from, to, n, n);
    if (!s.readable || s.diff > kMaxProfileDiff || s.contrastFrom < kMinBoundaryContrast
        || s.contrastTo < kMinBoundaryContrast)
        return false;
    const Section runFrom = compare(bgr, hole, from, from - a.u * double(kRunCheck), n, n);
    const Section runTo = compare(bgr, hole, to, to - b.u * double(kRunCheck), n, n);
    if (!runFrom.readable || !runTo.readable || runFrom.diff > kMaxRunDiff || runTo.diff > kMaxRunDiff)
        return false;
    cv::Point2d rimFrom, rimTo;
    if (!clearSection(bgr, hole, c.entry, -w, &rimFrom) || !clearSection(bgr, hole, c.exit, w, &rimTo))
        return false;
    for (const auto& [at, rim] : {std::pair{from, rimFrom}, std::pair{to, rimTo}})
        for (const int side : {1, -1}) {
            const cv::Vec3d shown = sideColour(bgr, rim, n, side);
            const double own = levelDiff(shown, sideColour(bgr, at, n, side));
            const double other = levelDiff(shown, sideColour(bgr, at, n, -side));
            if (other < own && other <= kMaxRunDiff)
                return false;
        }
    *diff = s.diff;
    *fromOut = compare(bgr, hole, from, rimFrom, n, n).diff <= kMaxRunDiff ? rimFrom : from;
    *toOut = compare(bgr, hole, to, rimTo, n, n).diff <= kMaxRunDiff ? rimTo : to;
    return true;
}

// The ends of `segments` (those from firstTraced on found by the tracer) at
// least minLength long that, carried on, run into the hole within reach.
void endsNear(const cv::Mat& hole, const std::vector<cv::Vec4f>& segments, int firstTraced, int reach,
              double minLength, std::vector<End>& ends)
{
    for (int i = 0; i < int(segments.size()); ++i) {
        const cv::Vec4f& s = segments[size_t(i)];
        const cv::Point2d a(s[0], s[1]), b(s[2], s[3]);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length < 1 || length < minLength)
            continue;
        const cv::Point2d ab = (b - a) / length;
        for (const auto& [end, u] : {std::pair{b, ab}, std::pair{a, -ab}}) {
            Crossing c;
            if (cross(hole, end, u, &c, reach))
                ends.push_back(End{end, u, i, length, i >= firstTraced});
        }
    }
}

// Joins ends two by two, the best-matching pair first, each end at most once.
// read(i, j, &diff) says whether ends i and j make a pair as the hole is now;
// lines drawn before may have closed part of it, so a pair is read again right
// before it is drawn, and draw() then draws the pair read last.
template <class Read, class Draw>
int joinBestFirst(std::vector<bool>& used, const Read& read, const Draw& draw)
{
    struct Bridge {
        double diff;
        int a, b;
    };
    std::vector<Bridge> bridges;
    const int n = int(used.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            double diff = 0;
            if (!used[i] && !used[j] && read(i, j, &diff))
                bridges.push_back(Bridge{diff, i, j});
        }
    std::stable_sort(bridges.begin(), bridges.end(), [](const Bridge& x, const Bridge& y) { return x.diff < y.diff; });
    int drawn = 0;
    for (const Bridge& b : bridges) {
        double diff = 0;
        if (used[b.a] || used[b.b] || !read(b.a, b.b, &diff))
            continue;
        used[b.a] = used[b.b] = true;
        drawn += draw() ? 1 : 0;
    }
    return drawn;
}

// Whether e's edge, carried on across the hole, runs on behind a third thing
// at the far side: a strong edge that stays the same along its length, and at
// the far side no edge but a colour unlike both of its sides. A colour unlike
// them in hue only, and any edge as traced, must part two broad areas: a thin
// outline's side (a cartoon's black line) carried on runs off across the hole.
// Nor is an edge that runs into a band drawn before (original: the hole before
// any was drawn): that is the same edge found twice, a few degrees off. from
// and to: the band to draw, from a clear cross-section before the hole to the
// far side.
bool behind(const cv::Mat& bgr, const cv::Mat& hole, const cv::Mat& original, const End& e, cv::Point2d* fromOut,
            cv::Point2d* toOut)
{
    Crossing c;
    if (e.length < kMinBehindLength || !cross(hole, e.at, e.u, &c) || cv::norm(c.exit - c.entry) < kMinBehind
        || cv::norm(c.exit - c.entry) > kMaxBehind)
        return false;
    for (double t = 0; t < cv::norm(c.entry - e.at); t += kStep)
        if (isHole(original, e.at + e.u * t))
            return false;
    cv::Point2d from, to;
    if (!clearSection(bgr, hole, c.entry, -e.u, &from) || !clearSection(bgr, hole, c.exit, e.u, &to))
        return false;
    const cv::Point2d n(-e.u.y, e.u.x);
    const cv::Vec3d one = sideColour(bgr, from, n, 1), other = sideColour(bgr, from, n, -1);
    const bool longBoundary = e.traced && e.length >= kMinLongBehind;
    if (levelDiff(one, other) < kMinPairContrast && !(longBoundary && labDistance(one, other) >= kMinBoundaryContrast))
        return false;
    const Section run = compare(bgr, hole, from, from - e.u * double(2 * kRunCheck), n, n);
    if (!run.readable || run.diff > kMaxRunDiff)
        return false;
    if (longBoundary) {
        // But not one side of a thin outline: a few pixels further out on one
        // side, the other side's colour comes back (a dark line 5 px wide
        // on a wall).
        for (const int side : {1, -1}) {
            cv::Vec3d out(0, 0, 0);
            for (int d = kHalfWidth + 3; d <= kHalfWidth + 6; ++d)
                out += sample(bgr, from + n * double(side * d));
            out /= 4.0;
            if (levelDiff(out, side == 1 ? one : other) > kMaxBehindSideChange
                && levelDiff(out, side == 1 ? other : one) <= kMaxRunDiff)
                return false;
        }
        *fromOut = from;
        *toOut = c.exit;
        return true;
    }
    const Section far = compare(bgr, hole, to, to, n, n);
    if (!far.readable || far.contrastFrom > kMaxBehindGrain)
        return false;
    cv::Vec3d farColour(0, 0, 0);
    for (int d = -kHalfWidth; d <= kHalfWidth; ++d)
        farColour += sample(bgr, to + n * double(d));
    farColour /= double(2 * kHalfWidth + 1);
    const bool unlike
        = levelDiff(farColour, one) >= kMinCornerContrast && levelDiff(farColour, other) >= kMinCornerContrast;
    if (!unlike && (labDistance(farColour, one) < kMinBehindLab || labDistance(farColour, other) < kMinBehindLab))
        return false;
    if (!unlike || e.traced) {
        for (const int side : {1, -1}) {
            cv::Vec3d out(0, 0, 0);
            for (int d = kHalfWidth + 3; d <= kHalfWidth + 6; ++d)
                out += sample(bgr, from + n * double(side * d));
            if (levelDiff(out / 4.0, side == 1 ? one : other) > kMaxBehindSideChange)
                return false;
        }
    }
    *fromOut = from;
    *toOut = c.exit;
    return true;
}

// The grey picture with the hole and its clear margin filled smoothly from
// around them, so that the removed object shapes no edge found on it. The
// smooth fill reads only a few pixels around the hole and runs on the hole's
// box with a margin (the same result, less work).
cv::Mat withoutHole(const cv::Mat& gray, const cv::Mat& inner)
{
    constexpr int kSmoothRadius = 3, kSmoothMargin = 8;
    cv::Rect box = cv::boundingRect(inner);
    box = cv::Rect(box.x - kSmoothMargin, box.y - kSmoothMargin, box.width + 2 * kSmoothMargin,
                   box.height + 2 * kSmoothMargin)
        & cv::Rect(0, 0, gray.cols, gray.rows);
    cv::Mat plain = gray.clone();
    const cv::Mat around = SmoothFill::fill(gray(box), inner(box), kSmoothRadius);
    around.copyTo(plain(box));
    return plain;
}

// Straight edges traced along the picture's gradient directions (OpenCV's line
// segment detector). Canny's one-pixel edges break a soft or slanted edge into
// a staircase that the Hough search finds only in short pieces, a few degrees
// off (a gable's roof line, a wooden table's edge); the tracer fits the whole
// edge to a fraction of a pixel. It reads the picture without the hole
// (withoutHole) and sees the whole of it: its threshold for what counts as a
// line depends on the picture's size, so a crop would find other lines. In the
// image's coordinates.
std::vector<cv::Vec4f> tracedSegments(const cv::Mat& plain)
{
    std::vector<cv::Vec4f> segments;
    cv::createLineSegmentDetector(cv::LSD_REFINE_STD)->detect(plain, segments);
    return segments;
}

// The pieces of the segment from a to b that lie where `allowed` is set, each
// at least kMinSegment long.
std::vector<cv::Vec4f> clip(const cv::Mat& allowed, cv::Point2d a, cv::Point2d b)
{
    std::vector<cv::Vec4f> pieces;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length < kMinSegment)
        return pieces;
    const int steps = int(length / kStep);
    auto at = [&](int k) { return a + (b - a) * (double(k) / steps); };
    int runStart = -1;
    for (int k = 0; k <= steps + 1; ++k) {
        bool in = false;
        if (k <= steps) {
            const cv::Point2d p = at(k);
            in = inImage(allowed, p) && allowed.at<uchar>(cv::Point(int(std::lround(p.x)), int(std::lround(p.y))));
        }
        if (in && runStart < 0)
            runStart = k;
        if (!in && runStart >= 0) {
            if ((k - 1 - runStart) * kStep >= kMinSegment) {
                const cv::Point2d p0 = at(runStart), p1 = at(k - 1);
                pieces.emplace_back(float(p0.x), float(p0.y), float(p1.x), float(p1.y));
            }
            runStart = -1;
        }
    }
    return pieces;
}

struct Circle {
    cv::Point2d centre;
    double radius = 0;
};

double circleDistance(const Circle& c, cv::Point2d p)
{
    return std::abs(cv::norm(p - c.centre) - c.radius);
}

// The circle through points, least squares on x^2 + y^2 + Dx + Ey + F = 0 (a
// short arc pins a circle far better than a general ellipse). A radius of 0
// when there is none.
Circle fitCircle(const std::vector<cv::Point>& points)
{
    cv::Mat A(int(points.size()), 3, CV_64F), rhs(int(points.size()), 1, CV_64F), x;
    for (int i = 0; i < int(points.size()); ++i) {
        const double px = points[size_t(i)].x, py = points[size_t(i)].y;
        A.at<double>(i, 0) = px;
        A.at<double>(i, 1) = py;
        A.at<double>(i, 2) = 1;
        rhs.at<double>(i) = -(px * px + py * py);
    }
    if (!cv::solve(A, rhs, x, cv::DECOMP_SVD))
        return {};
    const cv::Point2d centre(-x.at<double>(0) / 2, -x.at<double>(1) / 2);
    const double r2 = centre.dot(centre) - x.at<double>(2);
    return r2 > 0 ? Circle{centre, std::sqrt(r2)} : Circle{};
}

// Neither a dot nor a line: a radius of 4 pixels up to twice the picture's size.
bool circleUsable(const Circle& c, cv::Size image)
{
    return std::isfinite(c.centre.x) && std::isfinite(c.centre.y) && std::isfinite(c.radius) && c.radius >= 4
        && c.radius <= 2.0 * std::max(image.width, image.height);
}

// RMS distance of points from the circle.
double circleRms(const Circle& c, const std::vector<cv::Point>& points)
{
    double squares = 0;
    for (const cv::Point& p : points)
        squares += circleDistance(c, p) * circleDistance(c, p);
    return std::sqrt(squares / double(points.size()));
}

// The points within `within` pixels of the circle.
std::vector<cv::Point> pointsNear(const Circle& c, const std::vector<cv::Point>& points, double within)
{
    std::vector<cv::Point> near;
    for (const cv::Point& p : points)
        if (circleDistance(c, p) <= within)
            near.push_back(p);
    return near;
}

// An ellipse: half axes a (along angle, radians) and b; a circle has a == b.
struct Oval {
    cv::Point2d centre;
    double a = 0, b = 0, angle = 0;
};

Oval ovalOf(const Circle& c)
{
    return {c.centre, c.radius, c.radius, 0};
}

// The ellipse through points (OpenCV's direct least-squares fit, which always
// returns an ellipse); half axes of 0 when there are too few points.
Oval fitOval(const std::vector<cv::Point>& points)
{
    if (points.size() < 5)
        return {};
    const cv::RotatedRect r = cv::fitEllipseDirect(points);
    return {cv::Point2d(r.center.x, r.center.y), r.size.width / 2.0, r.size.height / 2.0, r.angle * CV_PI / 180};
}

// Neither a dot, a line nor a sliver, and not larger than a usable circle.
bool ovalUsable(const Oval& o, cv::Size image)
{
    const double small = std::min(o.a, o.b), large = std::max(o.a, o.b);
    return std::isfinite(o.centre.x) && std::isfinite(o.centre.y) && std::isfinite(small) && std::isfinite(large)
        && small >= 4 && large <= 2.0 * std::max(image.width, image.height) && large <= kOvalMaxAspect * small;
}

// RMS distance of points from the ellipse: each point's distance along its ray
// from the centre, close to the true one for an ellipse no flatter than
// kOvalMaxAspect and points near it.
double ovalRms(const Oval& o, const std::vector<cv::Point>& points)
{
    const cv::Point2d e1(std::cos(o.angle), std::sin(o.angle)), e2(-std::sin(o.angle), std::cos(o.angle));
    double squares = 0;
    for (const cv::Point& p : points) {
        const cv::Point2d q = cv::Point2d(p) - o.centre;
        const double rho = std::hypot(q.dot(e1) / o.a, q.dot(e2) / o.b);
        const double d = rho > 1e-9 ? (rho - 1) * cv::norm(q) / rho : std::min(o.a, o.b);
        squares += d * d;
    }
    return std::sqrt(squares / double(points.size()));
}

// Of what shows of the circle outside the hole's clear margin, the share
// where one side is lighter than the other just inside and outside it (a coin
// on a dark cloth): a round thing's outline, not an arc picked out of clutter.
double lighterSide(const Circle& c, const cv::Mat& hole, const cv::Mat& inner, const cv::Mat& plain)
{
    int shown = 0, lighter = 0, darker = 0;
    const int steps = std::max(64, int(std::ceil(2 * CV_PI * c.radius / kStep)));
    for (int i = 0; i < steps; ++i) {
        const double t = 2 * CV_PI * i / steps;
        const cv::Point2d dir(std::cos(t), std::sin(t));
        const cv::Point2d in = c.centre + (c.radius - kRoundSide) * dir;
        const cv::Point2d out = c.centre + (c.radius + kRoundSide) * dir;
        if (!inImage(hole, in) || !inImage(hole, out) || isHole(inner, in) || isHole(inner, out))
            continue;
        ++shown;
        const int d = int(plain.at<uchar>(cvRound(in.y), cvRound(in.x)))
                    - int(plain.at<uchar>(cvRound(out.y), cvRound(out.x)));
        lighter += d >= kRoundContrast;
        darker += d <= -kRoundContrast;
    }
    return shown > 0 ? double(std::max(lighter, darker)) / double(shown) : 0.0;
}

// Round outlines whose edge breaks up into pieces that fit no circle alone (a
// worn coin's rim, joined by Canny to the relief inside it): the circles the
// gradient votes for in `smooth` (the picture within roi) that the hole cuts,
// refitted to the edge pixels near them, one side lighter all round; the
// clearest first.
std::vector<Circle> votedCircles(const cv::Mat& smooth, cv::Rect roi, const std::vector<cv::Point>& edgePixels,
                                 const cv::Mat& hole, const cv::Mat& inner, const cv::Mat& plain)
{
    std::vector<cv::Vec3f> circles;
    cv::HoughCircles(smooth, circles, cv::HOUGH_GRADIENT_ALT, kHoughStep, 10, 100, kHoughVotes, 8, 0);
    std::vector<std::pair<double, Circle>> found;  // lighter-side share, circle
    for (const cv::Vec3f& v : circles) {
        Circle c{cv::Point2d(v[0] + roi.x, v[1] + roi.y), double(v[2])};
        bool cut = false;
        for (int i = 0; i < 64 && !cut; ++i) {
            const double t = 2 * CV_PI * i / 64;
            const cv::Point2d q = c.centre + c.radius * cv::Point2d(std::cos(t), std::sin(t));
            cut = inImage(hole, q) && isHole(hole, q);
        }
        if (!cut)
            continue;
        std::vector<cv::Point> fitted;
        for (int round = 0; round < 2; ++round) {
            std::vector<cv::Point> near = pointsNear(c, edgePixels, kHoughInlier);
            if (near.size() < size_t(kArcMinPoints))
                break;
            const Circle refit = fitCircle(near);
            if (!circleUsable(refit, hole.size()))
                break;
            c = refit;
            fitted = std::move(near);
        }
        if (fitted.empty() || circleRms(c, fitted) > kHoughMaxRms)
            continue;
        const double share = lighterSide(c, hole, inner, plain);
        if (share >= kRoundShare)
            found.emplace_back(share, c);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Circle> out;
    for (const auto& f : found)
        out.push_back(f.second);
    return out;
}

// Round outlines that run into the hole and out again, closed along the
// circle their visible edge follows (fitted to each bent Canny edge near the
// hole and to each two of them). The circle is taken only when its edge is
// seen on both sides of the hidden arc and both ends part the same two colours.
// Each closed arc's two ends are added to arcEnds: where it leaves the known
// picture, and its direction into the hole there.
int closeRoundOutlines(cv::Mat& bgr, cv::Mat& hole, const cv::Mat& plain, const cv::Mat& inner, int reachOut,
                       std::vector<std::pair<cv::Point2d, cv::Point2d>>& arcEnds)
{
    // Everything is read within reach of the hole: edges there, and the
    // outline followed a few pixels past the clear margin.
    const cv::Rect hull = cv::boundingRect(hole);
    if (hull.empty())
        return 0;  // lines drawn before closed all of it
    const int margin = reachOut + 2 * kHalfWidth + 2;
    const cv::Rect roi = cv::Rect(hull.x - margin, hull.y - margin, hull.width + 2 * margin, hull.height + 2 * margin)
                       & cv::Rect(0, 0, bgr.cols, bgr.rows);
    // Edges of the picture without the hole, a little smoothed first: grain
    // breaks a soft round outline into pieces too short to fit.
    cv::Mat smooth, allEdges, reach;
    cv::GaussianBlur(plain(roi), smooth, cv::Size(), kArcSmooth);
    cv::Canny(smooth, allEdges, 20, 60);
    cv::distanceTransform(hole(roi) == 0, reach, cv::DIST_L2, 3);
    const cv::Mat edges = allEdges & (reach <= float(reachOut)) & ~inner(roi);
    cv::Mat labels;
    const int count = cv::connectedComponents(edges, labels, 8, CV_32S);
    std::vector<std::vector<cv::Point>> chains(size_t(std::max(count, 1)));
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x)
            if (const int l = labels.at<int>(y, x); l > 0)
                chains[size_t(l)].emplace_back(x + roi.x, y + roi.y);
    std::stable_sort(chains.begin(), chains.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::vector<cv::Point> edgePixels;
    cv::findNonZero(edges, edgePixels);
    for (cv::Point& p : edgePixels)
        p += roi.tl();
    auto edgeNear = [&](cv::Point2d p, int within) {
        for (int dy = -within; dy <= within; ++dy)
            for (int dx = -within; dx <= within; ++dx) {
                const cv::Point q(cvRound(p.x) + dx, cvRound(p.y) + dy);
                if (roi.contains(q) && allEdges.at<uchar>(q - roi.tl()))
                    return true;
            }
        return false;
    };
    // Edges that reach the hole and bend; each alone, and each two together
    // (the outline's two sides, where the part between them lies beyond the
    // ring), the pairs first.
    std::vector<const std::vector<cv::Point>*> bent, gentle;
    for (const auto& chain : chains) {
        if (int(chain.size()) < kArcMinPoints)
            break;
        float nearest = 1e9f;
        for (const cv::Point& p : chain)
            nearest = std::min(nearest, reach.at<float>(p - roi.tl()));
        if (nearest > kClear + 2.5f)
            continue;
        cv::Vec4f line;
        cv::fitLine(chain, line, cv::DIST_L2, 0, 0.01, 0.01);
        double sag = 0;
        for (const cv::Point& p : chain)
            sag = std::max(sag, std::abs((double(p.x) - line[2]) * line[1] - (double(p.y) - line[3]) * line[0]));
        if (sag >= kArcMinSag && bent.size() < kArcMostEdges)
            bent.push_back(&chain);
        else if (sag >= kArcGentleSag && sag < kArcMinSag && gentle.size() < kArcMostGentle)
            gentle.push_back(&chain);
    }
    // A gently bent edge joins a bent one only: alone it says too little of
    // a circle, and taken alone such edges broke sweets' outlines.
    const size_t bentCount = bent.size();
    bent.insert(bent.end(), gentle.begin(), gentle.end());
    std::vector<std::pair<size_t, size_t>> candidates;  // indices into bent; a single one twice
    for (size_t i = 0; i < bentCount; ++i)
        for (size_t j = i + 1; j < bent.size(); ++j)
            candidates.emplace_back(i, j);
    for (size_t i = 0; i < bentCount; ++i)
        candidates.emplace_back(i, i);
    std::vector<bool> closed(bent.size(), false);  // edges of an outline already closed
    std::vector<Circle> closedCircles;
    int drawn = 0;
    // Closes each hidden arc of the circle or ellipse that passes the checks;
    // whether any was. slack: how many pixels further the outline may stray
    // from it (a worn coin's rim is no true circle). voted: the gradient votes
    // for the circle and one side is lighter all round what shows of it (see
    // votedCircles); the outline need not look the same along its length then.
    auto closeAlong = [&](const Oval& e, int slack, bool voted) {
        bool any = false;
        // Sampled at most every half pixel (Ramanujan's perimeter), with the
        // direction of travel.
        const double perimeter = CV_PI * (3 * (e.a + e.b) - std::sqrt((3 * e.a + e.b) * (e.a + 3 * e.b)));
        const int n = std::max(64, int(std::ceil(2 * CV_PI * std::max(e.a, e.b) / kStep)));
        const double step = perimeter / n;
        const size_t samples = size_t(n);
        std::vector<cv::Point2d> at(samples), u(samples);
        std::vector<char> hidden(samples), outside(samples);
        const cv::Point2d e1(std::cos(e.angle), std::sin(e.angle)), e2(-std::sin(e.angle), std::cos(e.angle));
        for (int i = 0; i < n; ++i) {
            const double t = 2 * CV_PI * i / n;
            const cv::Point2d travel = -e.a * std::sin(t) * e1 + e.b * std::cos(t) * e2;
            u[size_t(i)] = travel / cv::norm(travel);
            at[size_t(i)] = e.centre + e.a * std::cos(t) * e1 + e.b * std::sin(t) * e2;
            outside[size_t(i)] = !inImage(hole, at[size_t(i)]);
            hidden[size_t(i)] = !outside[size_t(i)] && isHole(hole, at[size_t(i)]);
        }
        auto wrap = [n](int i) { return ((i % n) + n) % n; };
        // Where the outline grazes the hole's ragged edge, a gap of a pixel or
        // two does not end the hidden arc.
        std::vector<char> bridged = hidden;
        const int gap = int(kArcGap / kStep);
        for (int i = 0; i < n; ++i) {
            if (hidden[size_t(i)] || outside[size_t(i)])
                continue;
            bool before = false, after = false;
            for (int d = 1; d <= gap; ++d) {
                before = before || hidden[size_t(wrap(i - d))];
                after = after || hidden[size_t(wrap(i + d))];
            }
            bridged[size_t(i)] = before && after;
        }
        hidden.swap(bridged);
        int start = -1;
        for (int i = 0; i < n && start < 0; ++i)
            if (!hidden[size_t(i)] && hidden[size_t(wrap(i + 1))])
                start = wrap(i + 1);
        if (start < 0)
            return false;
        // Each hidden arc in turn: i0 .. i1 inside the hole.
        for (int k = 0; k < n;) {
            const int i0 = wrap(start + k);
            if (!hidden[size_t(i0)]) {
                ++k;
                continue;
            }
            int len = 0;
            while (len < n && hidden[size_t(wrap(i0 + len))])
                ++len;
            k += len;
            const int i1 = wrap(i0 + len - 1);
            if (len >= n || len * step > kArcMaxHidden * perimeter || len * step > kMaxCrossing)
                continue;
            // Beyond each end: past the clear margin, the edge follows the
            // circle, and the first clear cross-section there.
            auto side = [&](int end, int dir, int* clearAt) {
                int i = end, steps = 0;
                while (steps < n / 4) {
                    i = wrap(i + dir);
                    ++steps;
                    if (outside[size_t(i)] || hidden[size_t(i)])
                        return false;
                    const cv::Point p(cvRound(at[size_t(i)].x), cvRound(at[size_t(i)].y));
                    if (!inner.at<uchar>(p))
                        break;
                }
                *clearAt = -1;
                int hits = 0;
                const int along = int(kArcSupport / kStep);
                for (int j = 0; j < along; ++j, i = wrap(i + dir)) {
                    if (outside[size_t(i)] || hidden[size_t(i)])
                        return false;
                    hits += edgeNear(at[size_t(i)], 1 + slack);
                    if (*clearAt < 0) {
                        const cv::Point2d nrm(-u[size_t(i)].y, u[size_t(i)].x);
                        bool clear = true;
                        for (int d = -kHalfWidth; d <= kHalfWidth && clear; ++d) {
                            const cv::Point2d q = at[size_t(i)] + nrm * double(d);
                            clear = inImage(bgr, q) && !isHole(hole, q);
                        }
                        if (clear)
                            *clearAt = i;
                    }
                }
                return *clearAt >= 0 && hits >= kArcSupportShare * along;
            };
            int from = -1, to = -1;
            if (!side(i0, -1, &from) || !side(i1, 1, &to))
                continue;
            // Both ends part the same two colours, and the outline looks the
            // same a little further along it (read along the circle: over a
            // tangent a sharp round edge drifts off by a pixel). The normals
            // point inward. A round thing's own side may look alike at both
            // ends where what lies beyond it does not (a cup's lip, the table
            // beyond it where it runs into the hole, the cup's own red wall
            // where it comes out): that side alone is drawn then, and the fill
            // does the rest. A voted circle's ends must agree on both sides.
            auto normal = [&](int i) { return cv::Point2d(-u[size_t(i)].y, u[size_t(i)].x); };
            Section best = closestSection(bgr, hole, at[size_t(from)], normal(from), at[size_t(to)], normal(to),
                                          kAlign);
            int low = -kHalfWidth;
            if (!voted && best.readable && best.diff > kMaxProfileDiff) {
                const Section own = closestSection(bgr, hole, at[size_t(from)], normal(from), at[size_t(to)],
                                                   normal(to), kAlign, 0, kHalfWidth);
                if (own.readable && own.diff <= kMaxProfileDiff) {
                    best = own;
                    low = 0;
                }
            }
            if (!best.readable || best.diff > kMaxProfileDiff
                || std::min(best.contrastFrom, best.contrastTo) < kMinPairContrast)
                continue;
            const int runBack = int(kRunCheck / kStep);
            const double allowed = pairRunAllowed(best);
            // The fitted circle may run a pixel off the edge at one of the two
            // places; the closer of the three readings counts.
            auto looksAlike = [&](int end, int further) {
                const Section closest = closestSection(bgr, hole, at[size_t(end)], normal(end), at[size_t(further)],
                                                       normal(further), 1 + slack, low);
                return closest.readable && closest.diff <= allowed;
            };
            // That check keeps a texture's grain that lines up with a circle by
            // chance from being drawn. A voted circle is a round thing's
            // outline, whose look may change just past the hole (a worn coin's
            // relief reaching its rim): its arc was left open there and the
            // fill broke the rim into a jagged edge.
            if (!voted && (!looksAlike(from, wrap(from - runBack)) || !looksAlike(to, wrap(to + runBack))))
                continue;
            Curve arc;
            double run = 0;
            for (int i = from;; i = wrap(i + 1)) {
                if (!arc.at.empty())
                    run += cv::norm(at[size_t(i)] - arc.at.back());
                arc.at.push_back(at[size_t(i)]);
                arc.u.push_back(u[size_t(i)]);
                arc.run.push_back(run);
                if (i == to)
                    break;
            }
            if (paintCurve(bgr, hole, arc, low)) {
                ++drawn;
                any = true;
                arcEnds.emplace_back(arc.at.front(), arc.u.front());
                arcEnds.emplace_back(arc.at.back(), -arc.u.back());
                for (int i = from;; i = wrap(i + 1)) {
                    hidden[size_t(i)] = !outside[size_t(i)] && isHole(hole, at[size_t(i)]);
                    if (i == to)
                        break;
                }
            }
        }
        return any;
    };
    for (const auto& [first, second] : candidates) {
        if (closed[first] || closed[second])
            continue;
        std::vector<cv::Point> chain = *bent[first];
        if (second != first)
            chain.insert(chain.end(), bent[second]->begin(), bent[second]->end());
        // A short arc says little about the rest of the circle: it is fitted
        // again to every edge pixel near the hole that lies close to it, so
        // that the outline's other side, where it shows, shapes it too.
        Circle e = fitCircle(chain);
        std::vector<cv::Point> fitted = chain;
        // Most edges near a hole are not round; those are let go before the
        // costlier second fit. Two edges that fit no circle may fit an ellipse
        // (a single short arc would fit too many).
        if (!circleUsable(e, bgr.size()) || circleRms(e, fitted) > kArcMaxRms) {
            if (second == first)
                continue;
            const Oval oval = fitOval(chain);
            if (ovalUsable(oval, bgr.size()) && ovalRms(oval, chain) <= kArcMaxRms && closeAlong(oval, 0, false))
                closed[first] = closed[second] = true;
            continue;
        }
        // A second fit that takes in other edges nearby and fits them worse
        // (a shadow beside the rim) is let go for the first.
        for (int round = 0; round < 2; ++round) {
            std::vector<cv::Point> close = pointsNear(e, edgePixels, kArcInlier);
            if (close.size() <= fitted.size())
                break;
            const Circle before = e;
            std::vector<cv::Point> previous = std::move(fitted);
            fitted = std::move(close);
            e = fitCircle(fitted);
            if (!circleUsable(e, bgr.size()) || circleRms(e, fitted) > kArcMaxRms) {
                e = before;
                fitted = std::move(previous);
                break;
            }
        }
        if (closeAlong(ovalOf(e), 0, false)) {
            closed[first] = closed[second] = true;
            closedCircles.push_back(e);
        }
    }
    // Outlines that fit no circle piece by piece: the circles the gradient
    // votes for, in the nearer reach; one found again a few pixels off a
    // circle closed before is not drawn twice.
    if (reachOut == kArcReach[0])
        for (const Circle& c : votedCircles(smooth, roi, edgePixels, hole, inner, plain)) {
            bool seen = false;
            for (const Circle& d : closedCircles)
                seen |= cv::norm(d.centre - c.centre) < kSameCircle && std::abs(d.radius - c.radius) < kSameCircle;
            if (!seen && closeAlong(ovalOf(c), kHoughSlack, true))
                closedCircles.push_back(c);
        }
    return drawn;
}

}  // namespace

int LineContinuation::apply(cv::Mat& bgr, cv::Mat& hole, cv::Mat* parting)
{
    if (parting)
        parting->release();
    if (bgr.empty() || hole.size() != bgr.size() || cv::countNonZero(hole) == 0)
        return 0;

    const cv::Mat original = hole.clone();
    cv::Mat gray, allEdges;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    cv::Canny(gray, allEdges, 30, 90);
    cv::Mat inner;
    cv::dilate(hole, inner, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * kClear + 1, 2 * kClear + 1)));
    // Each traced segment is kept in full outside the hole's clear margin (a
    // long edge is the surer); its ends are then taken like the Hough ones.
    std::vector<cv::Vec4f> traced;
    const cv::Mat clear = ~inner;
    const cv::Mat plain = withoutHole(gray, inner);
    for (const cv::Vec4f& t : tracedSegments(plain))
        for (const cv::Vec4f& piece : clip(clear, {t[0], t[1]}, {t[2], t[3]}))
            traced.push_back(piece);
    // Edges in a ring `reach` wide around the hole, but not right at its edge
    // (there the gradient still sees the removed object), and the straight
    // segments among them whose ends, carried on, run into the hole within reach.
    auto detect = [&](int reach, cv::Mat& edges, std::vector<End>& ends) {
        cv::Mat outer;
        cv::dilate(hole, outer, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
        edges = allEdges.clone();
        edges.setTo(0, (outer & ~inner) == 0);
        std::vector<cv::Vec4i> found;
        cv::HoughLinesP(edges, found, 1, CV_PI / 180, 12, int(kMinSegment), 2);
        std::vector<cv::Vec4f> segments(found.begin(), found.end());
        segments.insert(segments.end(), traced.begin(), traced.end());
        endsNear(hole, segments, int(found.size()), reach, 0, ends);
    };
    cv::Mat edges;
    std::vector<End> ends;
    detect(kRing, edges, ends);

    // Facing pairs first, then curved edges, then corners, each time the
    // best-matching first; each end joins one line. The traced segments serve
    // corners and single lines, where a segment's own direction decides where
    // the line runs; as partners of a pair or a curve they also paired the lit
    // and the shaded side of one ledge into a second, doubled band, and carried
    // on behind something they ran a building's cornice on into the sky.
    std::vector<bool> used(ends.size(), false);
    cv::Point2d from, to;
    std::vector<std::pair<cv::Point2d, cv::Point2d>> pairs;
    int drawn = joinBestFirst(
        used,
        [&](int i, int j, double* diff) {
            Crossing c;
            return !ends[i].traced && !ends[j].traced && pairCrossing(hole, ends[i], ends[j], &c)
                && readEnds(bgr, hole, edges, c, true, &from, &to, diff);
        },
        [&] {
            if (!paint(bgr, hole, from, to))
                return false;
            pairs.emplace_back(from, to);
            return true;
        });
    // The other edge of a strip whose one edge was drawn (the pages of a
    // notebook under its cover): short and found askew, its two ends do not
    // aim at each other closely, but they lie on a line beside the drawn one.
    if (!pairs.empty())
        drawn += joinBestFirst(
            used,
            [&](int i, int j, double* diff) {
                Crossing c;
                return companionCrossing(hole, ends[i], ends[j], pairs, &c)
                    && readEnds(bgr, hole, edges, c, true, &from, &to, diff);
            },
            [&] { return paint(bgr, hole, from, to); });
    // Long edges that break up short of the hole, on one boundary.
    {
        std::vector<End> longEnds;
        endsNear(hole, traced, 0, kBoundaryReach, kMinBoundaryLength, longEnds);
        std::vector<bool> joined(longEnds.size(), false);
        drawn += joinBestFirst(
            joined,
            [&](int i, int j, double* diff) {
                return boundaryPair(bgr, hole, original, longEnds[i], longEnds[j], diff, &from, &to);
            },
            [&] { return paint(bgr, hole, from, to, false, true); });
    }
    // A curve whose one side only looks alike at both ends is drawn on that
    // side (see readCurveSide).
    cv::Point2d uFrom, uTo;
    int curveLow = -kHalfWidth, curveHigh = kHalfWidth;
    drawn += joinBestFirst(
        used,
        [&](int i, int j, double* diff) {
            uFrom = ends[i].u;
            uTo = -ends[j].u;
            curveLow = -kHalfWidth;
            curveHigh = kHalfWidth;
            if (ends[i].traced || ends[j].traced || !curvePair(hole, ends[i], ends[j]))
                return false;
            return readCurveEnds(bgr, hole, ends[i], ends[j], &from, &to, diff)
                || readCurveSide(bgr, hole, ends[i], ends[j], &from, &to, diff, &curveLow, &curveHigh);
        },
        [&] { return paintCurve(bgr, hole, cubic(from, uFrom, to, uTo), curveLow, curveHigh); });
    // Round outlines before corners: the two tangents where a round thing's
    // edge enters the hole would otherwise meet in a point.
    // Edges near the hole first: further out, an outline that is not quite a
    // circle (a cup's rim seen at a slant) fits one less well; further out,
    // the rest of a round thing whose outline shows little near the hole.
    const cv::Mat open = hole.clone();
    std::vector<std::pair<cv::Point2d, cv::Point2d>> arcEnds;
    for (const int reachOut : kArcReach)
        drawn += closeRoundOutlines(bgr, hole, plain, inner, reachOut, arcEnds);
    if (parting)
        *parting = open & ~hole;
    // An edge that enters the hole where a round outline was closed, along
    // it, runs on along that outline, not straight on as well (the lower edge
    // of a cup's lip ran on past the lip's end as a white streak). Another
    // edge that meets the outline there (a grid line beside a digit) is still
    // carried on.
    for (size_t i = 0; i < ends.size(); ++i)
        for (const auto& [at, into] : arcEnds)
            used[i] = used[i]
                   || (cv::norm(ends[i].at - at) <= kArcEndNear && ends[i].u.dot(into) >= kArcEndCos);
    Corner corner;
    drawn += joinBestFirst(
        used,
        [&](int i, int j, double* diff) {
            if (!cornerPair(bgr, hole, ends[i], ends[j], &corner))
                return false;
            *diff = corner.diff;
            return true;
        },
        [&] { return paintCorner(bgr, hole, corner); });

    // Then single segments carried on along their own direction, where the far
    // side shows the same edge; these are looked for nearer the hole.
    cv::Mat nearEdges;
    std::vector<End> singles;
    detect(kSingleReach, nearEdges, singles);
    for (const End& e : singles) {
        Crossing c;
        double diff = 0;
        if (cross(hole, e.at, e.u, &c, kSingleReach)
            && readEnds(bgr, hole, nearEdges, c, false, &from, &to, &diff))
            drawn += paint(bgr, hole, from, to, false, true);
    }
    // Last, strong edges that run on behind something at the far side, the
    // longest first. Of the edges as traced only those that run along a row or
    // a column of pixels (a table's top): Canny's edge there jumps between two
    // rows, and the Hough search, which counts a line's pixels one pixel wide,
    // misses a short piece of it. Slanted ones it finds; as traced they ran a
    // building's cornice on into the sky. Such a band parts the hole: each
    // side is then filled from its own side (the wall above a table's edge
    // from the wall, not from the table).
    std::vector<size_t> order(ends.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ends[a].length > ends[b].length; });
    for (const size_t i : order)
        if (!used[i] && (!ends[i].traced || std::min(std::abs(ends[i].u.x), std::abs(ends[i].u.y)) <= kAxisSin)
            && behind(bgr, hole, original, ends[i], &from, &to)) {
            const cv::Mat before = hole.clone();
            if (paint(bgr, hole, from, to, true)) {
                ++drawn;
                if (parting)
                    *parting |= before & ~hole;
            }
        }
    return drawn;
}
