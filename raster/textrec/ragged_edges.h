// Ragged edges smoothed before the characters are found: text whose edge pixels were flipped at
// random (a poor scan, a copy of a copy) falls apart into pieces and grows into its neighbours.
// Where mending a cut could as well join two letters, how the pieces read decides.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/textrec/text_characters.h"

// A white pixel the smoothing left unfilled because filling it would join two letters, or a
// black pixel it cleared because it alone joined two letters.
struct TextBridge {
  std::int32_t x, y;
};

// Smooths the black edges of the picture in place when they are plainly ragged: a white pixel
// with at least three black pixels beside it (of four), or with black on both sides of it along
// a row or a column (a stroke cut by one pixel), is filled; then a black pixel with at most one
// black pixel beside it is cleared. A fill that would join two black components of a letter's
// size whose boxes lie apart is left out: it bridges two letters standing close, not a stroke
// cut in two (a stem cut off where it meets an arch looks the same and stays cut). A black pixel
// alone in a white column between two letters a pixel apart (white above and below it, between
// edges that run along the column), the only pixel or one of two joining them, is a pixel flipped
// black in their gap and is cleared, before the fills and again after them. Clean edges
// are left alone: they have next to no such notches, while flipped edges have one for about
// every eight edge pixels.
// 1, or 0 when memory runs out (the picture may then be partly smoothed); smoothed, when given,
// tells whether the edges measured ragged and were smoothed; bridges, when given, receives the
// fills left out and the pixels cleared between letters.
int textSmoothRaggedEdges(TPicture* picture, bool* smoothed = nullptr,
                         std::vector<TextBridge>* bridges = nullptr);

// Joins the two characters on either side of each bridge, with the bridge, when together they
// match the open font sets about as well as they do apart on average (a few points worse at most)
// and are at most 1.8 times as wide as high: the halves of a letter cut where a stem meets an arch
// (n, m, h) or across its crossbar (H) read better as the letter, two letters worse as one.
// Characters outside the size range are not joined. 1, or 0 after reporting when memory runs
// out (the list then holds every pixel still, some characters perhaps joined).
int textJoinAcrossBridges(TextChar** list, const std::vector<TextBridge>& bridges, int minSize,
                          int maxSize);

// Joins two characters side by side a pixel or two apart over part of their height (at most half
// the smaller one's), with the gap's first narrow row filled, when together they match the open
// font sets at least as well as they do apart on average and are at most 1.8 times as wide as
// high: an n whose arch broke off its stem a pixel from it. Letters stand as close, so the reading
// decides; stems side by side (l l, n i) are close all along and never tried. Characters outside
// the size range are not joined. 1, or 0 after reporting when memory runs out.
int textJoinAcrossGaps(TextChar** list, int minSize, int maxSize);
