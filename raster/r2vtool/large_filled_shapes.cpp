#include "raster/r2vtool/large_filled_shapes.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "raster/picture/mask_tables.h"
#include "raster/r2vtool/ink_at.h"

namespace {

// Whether the pixels of `run` (a mask of one tile's row) are all black in the slot's row.
bool Covers(TileSlot slot, std::uint32_t row, std::uint32_t run) {
  if (SlotIsWhite(slot) || SlotIsBlack(slot)) return SlotIsBlack(slot);
  return (SlotTile(slot)->words[row % kTileSide] & run) == run;
}

std::int64_t Key(int x, int y) { return (std::int64_t(y) << 32) + std::uint32_t(x); }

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
