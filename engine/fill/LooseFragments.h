#pragma once
// Pieces of a thing cut loose in a finished fill. Every hole pixel names the
// known pixel it copies (a source map), and the regions of like colour tell
// which thing that is. A connected piece of the fill copied from one region
// that nowhere meets that same region across the hole's edge, and holds only a
// small part of it, is a piece cut out of something and set down elsewhere: a
// crumb of a suit on the wall beside it, a patch of roof in the sky. A small
// region copied (nearly) whole is texture (a brick, a bird) and stays; most of
// a region that is large beside the hole, set down loose, is a transplant, and
// a piece larger than its whole region is that region stamped over and over.
// A piece that meets its own region at the edge continues it and stays.
// A piece is judged against each region that lies around it (and around the
// pieces it touches): it is loose only when it is unlike all of them, so a
// grey crumb where a white wall meets a black table is, and the bricks inside
// a tower's outline are not.
// find: in, a source map (CV_32SC2, x < 0 = none), the hole (CV_8UC1), the
// region labels (CV_32S) and the image in Lab (CV_8UC3), all of one size;
// out, a CV_32S map holding, on the pixels of each loose piece and of the
// crumbs along its edge (suspects that touch it), the region it was copied
// from, and -1 elsewhere; *loosePixels, when asked for, counts the loose
// pieces' own pixels. wholesOnly: the suspects are instead the small regions
// copied whole that are set down out of place, where the fill around them
// shows what lies along (almost) none of their outline in the picture (a
// window copied into the sky; a brick among mortar stays).
// refill: fills those pixels again on the finest level, the fill around them
// counted as known, from the regions that lie around them (the wall and the
// table a crumb of suit fell between, not another part of the suit), known
// within FillOptions::minMargin of the pieces or, for pieces deep inside a
// large hole, the nearest margin twice, four times ... as wide that holds
// some, and writes the new sources into the source map; returns how many
// pixels it refilled. It leaves the fill alone when the pieces (or the `counted` pixels
// of them, when given: the crumbs along a piece's edge only follow it) are
// more than FillOptions::looseMost of the hole: the regions do not describe
// what fills it then, and a fill on the finest level alone would only make a
// finer patchwork.
// jumbled: parts of the fill made of scraps of many regions (see below),
// refilled the same way.
// No failure modes: where nothing is loose, the map is all -1 and refill
// changes nothing.

#include "engine/fill/FillLevel.h"
#include "engine/fill/FillOptions.h"

#include <opencv2/core.hpp>

#include <cstdint>

class LooseFragments {
public:
    // maxShare: the largest part of its region a piece may hold and still be
    // loose, unless the region's area is more than wholeArea times the hole's
    // or the piece is larger than the region; minContrast: how far (Lab
    // distance of mean colours) a piece must stand out from every region
    // around it to matter.
    static cv::Mat find(const cv::Mat& sourceMap, const cv::Mat& hole, const cv::Mat& labels, const cv::Mat& lab,
                        double maxShare, double wholeArea, double minContrast, int* loosePixels = nullptr,
                        bool wholesOnly = false);
    // Parts of the fill pieced together from many things at once: where more
    // than `share` of the hole pixels within 10 pixels have copies of four or
    // more regions within 5. Where three things meet in the hole (a wall, a
    // table and the arm in front) and no source shows them meeting, the search
    // settles on scraps of everything near; a texture or a boundary between
    // two things draws on one or two regions. Out: a map like find's (each
    // such pixel holds the region it was copied from).
    static cv::Mat jumbled(const cv::Mat& sourceMap, const cv::Mat& hole, const cv::Mat& labels, double share);
    // finest: the finest level (lab holds the known pixels, validSource the
    // allowed sources); pieces: find's or jumbled's map; sourceMap: the fill's;
    // counted: the pixels held against looseMost (-1 = all of pieces).
    static int refill(const FillLevel& finest, const cv::Mat& labels, const cv::Mat& pieces, cv::Mat& sourceMap,
                      const FillOptions& options, std::uint64_t seed, int counted = -1);
};
