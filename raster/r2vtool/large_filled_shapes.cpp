#include "raster/r2vtool/large_filled_shapes.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <unordered_set>

#include "raster/picture/mask_tables.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/rastedit/filled_shapes_whole.h"

namespace {

// Whether the pixels of `run` (a mask of one tile's row) are all black in the slot's row.
bool Covers(TileSlot slot, std::uint32_t row, std::uint32_t run) {
  if (SlotIsWhite(slot) || SlotIsBlack(slot)) return SlotIsBlack(slot);
  return (SlotTile(slot)->words[row % kTileSide] & run) == run;
}

// The white pixels of a tile's row (ink as bits, column c at bit 31 - c) lying in a run of white
// of more than kPinHolePixels within the tile.
std::uint32_t InLongWhiteRuns(std::uint32_t ink) {
  constexpr int kLong = int(kPinHolePixels) + 1;
  static_assert(kLong == 9, "the runs are found by doubling to 8, then one more");
  const std::uint32_t white = ~ink;
  // Where kLong white pixels start (runs of 2, 4, 8, then 9), then every pixel of those kLong.
  std::uint32_t starts = white & (white << 1);
  starts &= starts << 2;
  starts &= starts << 4;
  starts &= white << 8;
  std::uint32_t covered = starts | (starts >> 1);
  covered |= covered >> 2;
  covered |= covered >> 4;
  return covered | (starts >> 8);
}

std::int64_t Key(int x, int y) { return (std::int64_t(y) << 32) + std::uint32_t(x); }

// The white pixels of row y from column x on, `way` (-1 or 1) at a time, up to the first ink,
// counted a tile word at a time; more than `limit` where they reach the picture's edge.
std::size_t WhiteAlongRow(const TPicture* p, std::int64_t x, std::uint32_t y, int way, std::size_t limit) {
  std::size_t white = 0;
  while (white <= limit) {
    if (x < 0 || x >= std::int64_t(p->columns)) return limit + 1;
    const TileSlot slot = p->rowDirectory[y / kTileSide][std::uint64_t(x) / kTileSide];
    if (SlotIsBlack(slot)) return white;
    const auto k = std::uint32_t(std::uint64_t(x) % kTileSide);
    // The pixels of this tile from k on, the way asked, inside the picture.
    const std::uint32_t span =
        way < 0 ? k + 1 : std::min<std::uint32_t>(kTileSide - k, std::uint32_t(p->columns - std::uint64_t(x)));
    std::uint32_t ahead = span;
    if (!SlotIsWhite(slot)) {
      // Column c of the tile at bit 31 - c.
      const std::uint32_t bits = __builtin_bswap32(SlotTile(slot)->words[y % kTileSide]);
      const std::uint32_t from = way < 0 ? bits >> (31 - k) : bits << k;
      if (from != 0) ahead = std::min<std::uint32_t>(span, std::uint32_t(way < 0 ? __builtin_ctz(from) : __builtin_clz(from)));
    }
    white += ahead;
    if (ahead < span) return white;
    x += way * std::int64_t(span);
  }
  return white;
}

// Whether the white pixels in line with the white (x, y) along its row, then its column, run into
// the picture's edge or number more than a pin-hole holds: then (x, y) lies in none. Most white
// beside a stroke is paper, which its row tells.
bool WhiteRunBeyondPinHole(const TPicture* p, int x, int y) {
  if (1 + WhiteAlongRow(p, x - 1, std::uint32_t(y), -1, kPinHolePixels) +
          WhiteAlongRow(p, x + 1, std::uint32_t(y), 1, kPinHolePixels) >
      kPinHolePixels)
    return true;
  std::size_t run = 1;
  for (const int way : {-1, 1}) {
    for (int py = y + way;; py += way) {
      if (py < 0 || std::uint32_t(py) >= p->rows) return true;
      if (r2vInkAtPixel(p, std::uint32_t(x), std::uint32_t(py))) break;
      if (++run > kPinHolePixels) return true;
    }
  }
  return false;
}

// Whether columns left to right of the row are ink or lie in pin-holes, the row read a tile word
// at a time and only its white pixels looked at further.
bool RowInkOrPinHoles(const TPicture* p, std::uint32_t row, std::uint32_t left, std::uint32_t right,
                      std::vector<std::pair<int, int>>& hole) {
  const std::uint32_t first = left / kTileSide, last = right / kTileSide;
  const TileSlot* slots = p->rowDirectory[row / kTileSide];
  for (std::uint32_t t = first; t <= last; ++t) {
    const TileSlot slot = slots[t];
    if (SlotIsBlack(slot)) continue;
    const std::uint32_t from = t == first ? left % kTileSide : 0;
    const std::uint32_t to = t == last ? right % kTileSide : kTileSide - 1;
    // Column c of the tile at bit 31 - c.
    const std::uint32_t ink = SlotIsWhite(slot) ? 0 : __builtin_bswap32(SlotTile(slot)->words[row % kTileSide]);
    std::uint32_t white = ~ink & (~std::uint32_t(0) >> from) & (~std::uint32_t(0) << (kTileSide - 1 - to));
    // White in a run of the tile's row longer than a pin-hole holds is paper (a stroke's side,
    // mostly): told from the word, with no white followed.
    if (white != 0 && (white & InLongWhiteRuns(ink)) != 0) return false;
    while (white != 0) {
      const auto column = std::uint32_t(__builtin_clz(white));
      if (!r2vInPinHole(p, int(t * kTileSide + column), int(row), hole)) return false;
      white &= ~(std::uint32_t(1) << (kTileSide - 1 - column));
    }
  }
  return true;
}

// Whether rows top to bottom of the column are ink or lie in pin-holes, the column's pixels read
// from each tile's words once its slot is known.
bool ColumnInkOrPinHoles(const TPicture* p, std::uint32_t column, std::uint32_t top, std::uint32_t bottom,
                         std::vector<std::pair<int, int>>& hole) {
  const std::uint32_t bit = RunMask(column % kTileSide, 1);
  for (std::uint32_t row = top; row <= bottom;) {
    const TileSlot slot = p->rowDirectory[row / kTileSide][column / kTileSide];
    const std::uint32_t end = std::min(bottom, row | (kTileSide - 1));
    if (SlotIsBlack(slot)) {
      row = end + 1;
      continue;
    }
    for (; row <= end; ++row) {
      if (SlotIsWhite(slot) || (SlotTile(slot)->words[row % kTileSide] & bit) == 0) {
        if (!RowInkOrPinHoles(p, row, column, column, hole)) return false;
      }
    }
  }
  return true;
}

// Whether the square of `reach` each way about (x, y) lies inside the picture.
bool SquareInside(const TPicture* p, int x, int y, int reach) {
  return x >= reach && y >= reach && std::uint32_t(x + reach) < p->columns && std::uint32_t(y + reach) < p->rows;
}

}  // namespace

bool r2vInFilledCore(const TPicture* p, int x, int y, int filledDepth) {
  const int reach = filledDepth - 1;
  const std::uint32_t side = 2 * std::uint32_t(reach) + 1;
  if (x < reach || y < reach || std::uint32_t(x + reach) >= p->columns || std::uint32_t(y + reach) >= p->rows)
    return false;
  // Most squares lie inside one tile: its slot is read once and its rows' words tested with one
  // mask. The walks over filled cores ask this of every pixel beside a core.
  const std::uint32_t left = std::uint32_t(x - reach), top = std::uint32_t(y - reach);
  if (left % kTileSide + side <= kTileSide && top % kTileSide + side <= kTileSide) {
    const TileSlot slot = p->rowDirectory[top / kTileSide][left / kTileSide];
    if (SlotIsWhite(slot) || SlotIsBlack(slot)) return SlotIsBlack(slot);
    const std::uint32_t run = RunMask(left % kTileSide, side);
    const std::uint32_t* words = SlotTile(slot)->words + top % kTileSide;
    for (std::uint32_t row = 0; row < side; ++row) {
      if ((words[row] & run) != run) return false;
    }
    return true;
  }
  // Else each row of the square is read from the tiles it crosses (two or more at a fine
  // resolution's depth), their slots looked up once a row.
  const std::uint32_t right = left + side - 1;
  const std::uint32_t first = left / kTileSide, last = right / kTileSide;
  for (std::uint32_t row = top; row < top + side; ++row) {
    const TileSlot* slots = p->rowDirectory[row / kTileSide];
    for (std::uint32_t t = first; t <= last; ++t) {
      const std::uint32_t from = t == first ? left % kTileSide : 0;
      const std::uint32_t to = t == last ? right % kTileSide : kTileSide - 1;
      if (!Covers(slots[t], row, RunMask(from, to - from + 1))) return false;
    }
  }
  return true;
}

bool r2vInPinHole(const TPicture* p, int x, int y, std::vector<std::pair<int, int>>& hole) {
  // A white run of the row or the column through (x, y) is part of its white, 4-connected.
  if (WhiteRunBeyondPinHole(p, x, y)) return false;
  hole.assign(1, {x, y});
  for (std::size_t k = 0; k < hole.size(); ++k) {
    const auto [px, py] = hole[k];
    if (px == 0 || py == 0 || std::uint32_t(px) + 1 >= p->columns || std::uint32_t(py) + 1 >= p->rows) return false;
    const std::pair<int, int> next[4] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (const auto& q : next) {
      if (r2vInkAtPixel(p, std::uint32_t(q.first), std::uint32_t(q.second)) ||
          std::find(hole.begin(), hole.end(), q) != hole.end())
        continue;
      hole.push_back(q);
      if (hole.size() > kPinHolePixels) return false;
    }
  }
  return true;
}

bool r2vInCoreHolesFilled(const TPicture* p, int x, int y, int depth, std::vector<std::pair<int, int>>& hole) {
  const int reach = depth - 1;
  if (!SquareInside(p, x, y, reach)) return false;
  // Most squares asked about lie on a stroke, with paper in their first row.
  const auto left = std::uint32_t(x - reach), right = std::uint32_t(x + reach);
  for (auto row = std::uint32_t(y - reach); row <= std::uint32_t(y + reach); ++row) {
    if (!RowInkOrPinHoles(p, row, left, right, hole)) return false;
  }
  return true;
}

bool r2vBesideCoreInCore(const TPicture* p, int x, int y, int fromX, int fromY, int depth,
                         std::vector<std::pair<int, int>>& hole) {
  const int reach = depth - 1;
  if (!SquareInside(p, x, y, reach)) return false;
  // The square of (fromX, fromY) holds the rest of this one, ink or pin-holes all.
  if (y != fromY && !RowInkOrPinHoles(p, std::uint32_t(y + (y - fromY) * reach), std::uint32_t(x - reach),
                                      std::uint32_t(x + reach), hole))
    return false;
  return x == fromX || ColumnInkOrPinHoles(p, std::uint32_t(x + (x - fromX) * reach), std::uint32_t(y - reach),
                                            std::uint32_t(y + reach), hole);
}

bool r2vHoldsLargeFilledShape(const TPicture* picture, const std::vector<R2vPoint>& pixels,
                              int depth) {
  if (picture == nullptr) return false;
  const DrawingMeasures measures = DrawingMeasuresOf(picture);
  const int largest = measures.largestShape;
  depth = std::max(depth, measures.filledDepth);
  std::unordered_set<std::int64_t> seen;
  std::vector<std::pair<int, int>> stack;
  const auto meet = [&](int x, int y) { return seen.insert(Key(x, y)).second; };
  for (const R2vPoint& q : pixels) {
    const int x = int(q.x), y = int(q.y);
    // The core this pixel lies in, followed only until it spans more than the largest shape.
    int left = x, right = x, top = y, bottom = y;
    const bool small = r2vWalkFilledCore(picture, x, y, stack, meet, [&](int px, int py) {
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, py), bottom = std::max(bottom, py);
      return right - left <= largest && bottom - top <= largest;
    }, depth);
    if (!small) return true;
  }
  return false;
}

bool r2vHoldsCoreBeyondPen(const TPicture* picture, const std::vector<R2vPoint>& pixels, double pen) {
  if (picture == nullptr) return false;
  const int depth = std::max(DrawingMeasuresOf(picture).filledDepth, r2vDepthBeyondPen(pen));
  const double square = pen * pen / 4;
  std::size_t deep = 0;
  for (const R2vPoint& q : pixels) {
    if (r2vInFilledCore(picture, int(q.x), int(q.y), depth) && double(++deep) > square) return true;
  }
  return false;
}

bool r2vInFilledShape(const TPicture* picture, int x, int y) {
  const int depth = DrawingMeasuresOf(picture).filledDepth, reach = depth - 1;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (r2vInFilledCore(picture, x + dx, y + dy, depth)) return true;
    }
  }
  return false;
}
