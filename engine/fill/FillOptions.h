#pragma once
// Tuning knobs of the built-in fill model. The defaults are what the quality
// benchmark settled on; tests and the benchmark may override them. Plain
// values only, no failure modes.

#include "engine/fill/LowFrequencyBlend.h"

#include <cstdint>

struct FillOptions {
    // The pyramid stops once the hole is at most coarsestHoleDepth pixels from
    // its edge, or before the region's short side would drop below
    // coarsestSide (smaller, and too few whole patches are left to copy from).
    double coarsestHoleDepth = 3.0;
    int coarsestSide = 32;
    // Expectation-maximisation rounds (search, then vote) per pyramid level.
    int coarsestRounds = 4;
    // The coarsest level's first guess: 0 grows it inward patch by patch
    // (onion peel); 1 diffuses the edge's colours across it, so the layout
    // follows the whole boundary and the search then finds patches to match.
    int coarseInit = 1;
    int middleRounds = 2;
    int finestRounds = 1;
    // PatchMatch sweeps (propagation and random search) per round.
    int searchSweeps = 2;
    // Cost added to a source one hole-size away from its target, in the same
    // units as a patch's summed squared Lab difference.
    float distancePenalty = 2000.f;
    // Weight of the difference in local gradient energy between a target and
    // its source. Plain colour distance prefers a smooth patch of the right
    // mean to a textured one whose detail is not aligned, which washes fills out.
    float textureWeight = 7.f;
    // The same difference counts this much where the source has more detail
    // than the target: inside the hole the target is an estimate blended from
    // the coarser level and shows less detail than the picture will, so the
    // full weight there would favour smooth sources and wash fills out.
    float textureSurplus = 0.8f;
    // Cost of each further copy of the same piece of the picture in the fill.
    float reusePenalty = 3000.f;
    // How sharply weighted votes favour good matches: a vote weighs
    // exp(-cost * voteSharpness / (2 * median cost)).
    float voteSharpness = 4.f;
    // Votes take each pixel from its best patch (crisper, a little noisier)
    // instead of a weighted average: below the coarsest level, and on it.
    bool bestPatchFine = true;
    bool bestPatchCoarsest = true;
    // Votes from patches deep inside the hole count less: weight base^-distance.
    float confidenceBase = 1.3f;
    // The last vote takes each pixel from its single best patch instead of an
    // average, which keeps texture crisp.
    bool bestPatchFinal = true;
    // Draws straight lines and edges that cross the hole before the patch fill.
    bool continueLines = true;
    // Keeps those lines in the coarser levels' estimates too.
    bool pinLines = true;
    // Removes the colour step at the hole's edge with a smooth correction.
    bool seamCorrection = true;
    // Rebuilds the finished fill from its sources' gradients (screened
    // Poisson), so steps between neighbouring patches from different places
    // are spread out instead of standing as seams. gradientScreen is the
    // weight of the fill's own colours; 0 turns the step off.
    float gradientScreen = 0.05f;
    int gradientIterations = 60;
    // Share of the fill's low frequencies taken from a smooth interpolation of
    // the hole's rim instead: the patches keep the detail, the rim keeps the
    // colours in line with the surroundings. How: lowFrequency.
    float lowBlend = 1.f;
    LowFrequencyBlend::Params lowFrequency;
    // A patch match whose RMS Lab difference is this large takes half of
    // lowBlend; better matches take less.
    float lowTrustRms = 1.f;
    // Sources come from the hole's bounding box grown by its own size, but by at
    // least this many pixels, so that tiny holes still have material.
    int minMargin = 24;
    // Sources only from the parts of the picture that reach the hole's rim
    // (regions of like colour, see RimRegions): rimRegions is the
    // segmentation's threshold (0 = sources from anywhere), rimRegionsLike how
    // close in hue (degrees) a neighbouring region must be to count with them.
    float rimRegions = 1000.f;
    float rimRegionsLike = 15.f;
    // A piece of the finished fill copied from one of those regions that does
    // not meet it at the hole's edge, holds less than looseShare of it and
    // stands out from the fill around it by looseContrast (Lab distance) is
    // filled again from the regions around it (see LooseFragments); 0 = never.
    float looseShare = 0.5f;
    // ... or holds more, from a region larger than looseWhole times the hole.
    float looseWhole = 0.1f;
    float looseContrast = 20.f;
    // ... as long as such pieces make up at most this share of the hole.
    float looseMost = 0.15f;
    // Looked for and filled again this many times at most: the regions a
    // refill copies from may themselves hold something that comes out loose
    // (a scrap of roof tiles set down in the sky beside a gable).
    int looseRounds = 2;
    // ... and once more after the final copy has kept each pixel to its
    // region (see sliverContrast), which may set a crumb of something loose
    // beside a piece filled again.
    bool looseFinal = true;
    // ... and once more for small things copied whole where nothing around
    // them lies around them in the picture (see LooseFragments::find).
    bool looseOutOfPlace = true;
    // Parts of the fill where more than this share of the pixels around are
    // scraps of four or more regions are filled again the same way (see
    // LooseFragments::jumbled); 0 = never.
    float jumbleShare = 0.5f;
    // The final copy keeps each pixel to a patch whose pixel there lies in the
    // same region as its centre, where the two regions differ by more than
    // this (Lab distance of their mean colours): no sliver of the thing beside
    // a source comes along. 0 = off.
    float sliverContrast = 40.f;
    // Where a round outline closed across the hole parts it into sides (the
    // round thing's and the rest), or an edge carried on behind something does
    // (a table's top), each side is filled on its own, from the regions its own
    // stretch of the rim meets (see RimRegions::bySide).
    bool sideWise = true;
    std::uint64_t seed = 0x5eed1e55u;
};
