#pragma once
// Lines and edges that run into a hole and come out again on its far
// side (a pitch marking under a removed ball, a horizon, the edge of a wall)
// are drawn across the hole before the patch fill, which does not continue
// them by itself: it rebuilds the layout from a coarse level where a thin line
// has already vanished.
//
// Straight edges are found twice: as segments on Canny's edges in a ring around
// the hole, and traced along the gradient's direction (which also finds a soft
// or grainy edge that Canny breaks into a staircase, and fits it more closely);
// the traced ones serve the long boundaries, the corners and the single lines
// carried on below (and, along a row or column of pixels, edges carried on
// behind something).
// A pair is taken only when a straight edge found in a ring around the hole,
// carried on along its own direction, meets an edge with the same direction on
// the far side (within a few pixels, as a short segment's direction is a
// little off), the colours across the line agree there (for a faint line
// carried on alone, the closer the further it runs across), and the line looks the
// same along its length near both ends (a texture's pattern does not). Two
// strong segments further out that face each other on one line across the
// hole are joined first; such a pair may change more along its length (the
// shadow under a ledge between windows). Beside such a pair, the other edge of
// a strip (a notebook's pages under its cover) is joined too, though its two
// ends, short and found askew, aim at each other only roughly. Then two long edges (as traced) on one
// line either side of the hole that part the same two colours, though each
// breaks up short of it (the top of a pitch behind a removed player, broken
// by feet and shadows), unless the outline bends off that line just before the
// hole. Then two strong segments that make mirror angles with the line between
// their ends, as two tangents of one circle do, are joined by a smooth curve (a
// cup's rim, the outline of a round thing), when each side of the edge shows
// one colour at both ends (in hue too: two drawn outlines, green and orange,
// are two things); where only one side does, and it is a broad thing's, not
// a thin stripe's (a saucer's rim, the table beyond it at one end and a
// shadow at the other), that side alone is drawn. Then a round outline (a sweet, a
// ball, a coin) whose edge runs into the hole and out again along one circle is
// closed along that circle (before corners: the two tangents where it enters
// would meet in a point); one whose edges either side fit no circle but one
// ellipse (a rim seen at a slant, an outline drawn by hand) along that
// ellipse. Where only the round thing's own side looks alike at both ends (a
// cup's lip, with the table beyond it at one end and the cup's own wall at
// the other), only that side of the outline is drawn, and an edge entering
// the hole there is not carried on straight as well. The circles come from
// the bent edges near the hole (of two taken together, one may bend only
// gently) and, where those fit none (a worn coin's rim that runs into the
// relief inside it), from the circles the gradient votes for, taken only when all
// round what shows of them one side is lighter than the other (such an outline
// need not look the same along its length near the hole: a worn coin's relief
// may reach its rim there). Then two strong edges whose lines meet inside the
// hole (a gable's peak, a table's corner) and part the same two colours are
// carried on to that corner. Last, a strong straight edge that reaches the hole
// on one side only, where carried on it meets a plain third thing unlike both
// of its sides (a table's edge running on behind an arm at the hole's far
// side; unlike in lightness, or in hue where both sides are broad areas), is
// drawn up to that thing with its own cross-section; across a gap of less than
// 40 pixels (a brush stroke along a boundary) it is not. A long boundary (the
// top of a pitch behind a player's legs, straight for 80 pixels or more
// outside the hole) is carried on so though it is fainter, whatever the far
// side shows, unless it is one side of a thin outline.
// The band a few pixels either side of the line or curve is then painted by
// blending the two ends' cross-sections (for a thin line on an even ground,
// which may be fainter than an edge, only the line itself), and those pixels
// leave the hole, so the patch fill works around them. Nothing is drawn when
// no such pair is found.
//
// In: an 8-bit BGR image and its hole mask (non-zero = unknown) of the same
// size. Out: both changed in place, inside the hole only. No failure modes.

#include <opencv2/core.hpp>

class LineContinuation {
public:
    // Returns how many lines were drawn. parting, if given: the pixels drawn
    // along round outlines and edges carried on behind something, bands that
    // part the hole into sides each filled from its own side (empty or all
    // zero when there are none).
    static int apply(cv::Mat& bgr, cv::Mat& hole, cv::Mat* parting = nullptr);
};
