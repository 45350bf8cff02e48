// Beams, clefs and braces: filled shapes longer than any stroke's ragged bridge, which the
// erasing keeps whole only when the entities either take all of them or none. A beam lying along
// a staff line or crossing it at a slant looks, from the line, like a strip beside it; a stroke
// the conversion missed or the ragged bridge between two close strokes looks the same, but holds
// no ink a filled core's depth from white paper over more than a largest shape's pixels
// (DrawingMeasures, drawing_measures.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/rastedit/drawing_measures.h"

// Whether some of `pixels` (pixel centres of a piece of ink no primitive takes) lie in the core
// of a filled shape of `picture` more than largestShape pixels across: ink at least
// filledDepth from white paper, joined 8-wise, as the erasing sees a filled shape (the measures
// of `picture`, as everywhere below), and at least `depth` where that is deeper.
bool r2vHoldsLargeFilledShape(const TPicture* picture, const std::vector<R2vPoint>& pixels,
                              int depth = 0);

// Whether more of `pixels` than the square of half a pen (pen / 2 x pen / 2) lie at
// r2vDepthBeyondPen(pen) or deeper (and at least filledDepth): a filled shape thicker than the
// stroke of that pen (a blob at a stroke's end, a plate), not the corners where such strokes
// meet at a slant (a zig-zag's tips, a junction), each of which reaches that deep over a spot a
// fraction of the pen across.
bool r2vHoldsCoreBeyondPen(const TPicture* picture, const std::vector<R2vPoint>& pixels, double pen);

// The least depth (chessboard distance to white paper) no stroke `pen` pixels wide reaches, a
// ragged pixel beyond the pen each side included: one more than that of the widest square of ink
// such a stroke holds.
inline int r2vDepthBeyondPen(double pen) {
  constexpr double kRaggedEachSide = 1;
  const double across = std::floor(std::max(pen, 0.0) + 2 * kRaggedEachSide);
  return int(std::floor((across + 1) / 2)) + 1;
}

// Whether the pixel (x, y) lies `filledDepth` or more from white paper (chessboard distance): the
// square of ink about it reaching filledDepth - 1 each way is whole.
bool r2vInFilledCore(const TPicture* picture, int x, int y, int filledDepth);
inline bool r2vInFilledCore(const TPicture* picture, int x, int y) {
  return r2vInFilledCore(picture, x, y, DrawingMeasuresOf(picture).filledDepth);
}

// Whether the white pixel (x, y) lies in a pin-hole (white enclosed by ink, 4-connected, of no
// more than kPinHolePixels, none of it on the picture's edge), which erasing reads as ink. `hole`
// is working room.
bool r2vInPinHole(const TPicture* picture, int x, int y, std::vector<std::pair<int, int>>& hole);

// Whether (x, y) lies `depth` or more from white paper with the pin-holes filled, as erasing reads
// a filled shape's core: the square of ink about it reaching depth - 1 each way is whole but for
// pin-holes. `hole` is working room.
bool r2vInCoreHolesFilled(const TPicture* picture, int x, int y, int depth, std::vector<std::pair<int, int>>& hole);

// The same for (x, y), one step (8-wise) from (fromX, fromY), which lies so deep: only the row and
// the column of its square beyond the other's are read, as a walk over a core asks.
bool r2vBesideCoreInCore(const TPicture* picture, int x, int y, int fromX, int fromY, int depth,
                         std::vector<std::pair<int, int>>& hole);

// Whether the pixel (x, y) lies in a filled shape as erasing sees it: within filledDepth - 1 of
// a pixel of a filled core (chessboard distance), in the square of ink about that pixel.
bool r2vInFilledShape(const TPicture* picture, int x, int y);

// Walks the filled core holding (x, y), joined 8-wise, over the pixels `meet` lets in (it answers
// true the first time it sees a pixel); `visit` sees each core pixel and ends the walk by
// answering false. Answers false where `visit` ended the walk. `stack` is working room, kept by
// the caller across walks.
// `depth` is the core's least depth, filledDepth where not given.
template <class Meet, class Visit>
bool r2vWalkFilledCore(const TPicture* picture, int x, int y, std::vector<std::pair<int, int>>& stack, Meet&& meet,
                       Visit&& visit, int depth) {
  if (!meet(x, y) || !r2vInFilledCore(picture, x, y, depth)) return true;
  stack.assign(1, {x, y});
  while (!stack.empty()) {
    const auto [px, py] = stack.back();
    stack.pop_back();
    if (!visit(px, py)) return false;
    for (int ny = py - 1; ny <= py + 1; ++ny) {
      for (int nx = px - 1; nx <= px + 1; ++nx) {
        if (meet(nx, ny) && r2vInFilledCore(picture, nx, ny, depth)) stack.emplace_back(nx, ny);
      }
    }
  }
  return true;
}

template <class Meet, class Visit>
bool r2vWalkFilledCore(const TPicture* picture, int x, int y, std::vector<std::pair<int, int>>& stack, Meet&& meet,
                       Visit&& visit) {
  return r2vWalkFilledCore(picture, x, y, stack, meet, visit, DrawingMeasuresOf(picture).filledDepth);
}
