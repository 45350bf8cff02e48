// Beams, clefs and braces: filled shapes longer than any stroke's ragged bridge, which the
// erasing keeps whole only when the entities either take all of them or none. A beam lying along
// a staff line or crossing it at a slant looks, from the line, like a strip beside it; a stroke
// the conversion missed or the ragged bridge between two close strokes looks the same, but holds
// no ink kFilledDepth pixels from white paper over more than kLargestShape pixels.
#pragma once

#include <utility>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_point.h"

// Whether some of `pixels` (pixel centres of a piece of ink no primitive takes) lie in the core
// of a filled shape of `picture` more than kLargestShape pixels across: ink at least
// kFilledDepth from white paper, joined 8-wise, as the erasing sees a filled shape.
bool r2vHoldsLargeFilledShape(const TPicture* picture, const std::vector<R2vPoint>& pixels);

// Whether the pixel (x, y) lies kFilledDepth or more from white paper (chessboard distance): the
// square of ink about it reaching kFilledDepth - 1 each way is whole.
bool r2vInFilledCore(const TPicture* picture, int x, int y);

// Whether the pixel (x, y) lies in a filled shape as erasing sees it: within kFilledDepth - 1 of
// a pixel of a filled core (chessboard distance), in the square of ink about that pixel.
bool r2vInFilledShape(const TPicture* picture, int x, int y);

// Walks the filled core holding (x, y), joined 8-wise, over the pixels `meet` lets in (it answers
// true the first time it sees a pixel); `visit` sees each core pixel and ends the walk by
// answering false. Answers false where `visit` ended the walk. `stack` is working room, kept by
// the caller across walks.
template <class Meet, class Visit>
bool r2vWalkFilledCore(const TPicture* picture, int x, int y, std::vector<std::pair<int, int>>& stack, Meet&& meet,
                       Visit&& visit) {
  if (!meet(x, y) || !r2vInFilledCore(picture, x, y)) return true;
  stack.assign(1, {x, y});
  while (!stack.empty()) {
    const auto [px, py] = stack.back();
    stack.pop_back();
    if (!visit(px, py)) return false;
    for (int ny = py - 1; ny <= py + 1; ++ny) {
      for (int nx = px - 1; nx <= px + 1; ++nx) {
        if (meet(nx, ny) && r2vInFilledCore(picture, nx, ny)) stack.emplace_back(nx, ny);
      }
    }
  }
  return true;
}
