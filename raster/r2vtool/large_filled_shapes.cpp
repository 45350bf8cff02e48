#include "raster/r2vtool/large_filled_shapes.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "raster/picture/mask_tables.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/rastedit/filled_shapes_whole.h"

namespace {

// Whether pixels first .. last of the row all lie in the picture and are black, read a tile's word
// at a time.
bool RunOfInk(const TPicture* p, int row, int first, int last) {
  if (first < 0 || row < 0 || std::uint32_t(last) >= p->columns || std::uint32_t(row) >= p->rows)
    return false;
  for (int x = first; x <= last;) {
    const std::uint32_t offset = std::uint32_t(x) % kTileSide;
    const std::uint32_t length = std::min(kTileSide - offset, std::uint32_t(last - x + 1));
    const TileSlot slot = p->rowDirectory[std::uint32_t(row) / kTileSide][std::uint32_t(x) / kTileSide];
    if (SlotIsWhite(slot)) return false;
    if (!SlotIsBlack(slot)) {
      const std::uint32_t run = RunMask(offset, length);
      if ((SlotTile(slot)->words[std::uint32_t(row) % kTileSide] & run) != run) return false;
    }
    x += int(length);
  }
  return true;
}

std::int64_t Key(int x, int y) { return (std::int64_t(y) << 32) + std::uint32_t(x); }

}  // namespace

bool r2vInFilledCore(const TPicture* p, int x, int y) {
  constexpr int reach = kFilledDepth - 1;
  constexpr std::uint32_t side = 2 * reach + 1;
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
  for (int dy = -reach; dy <= reach; ++dy) {
    if (!RunOfInk(p, y + dy, x - reach, x + reach)) return false;
  }
  return true;
}

bool r2vHoldsLargeFilledShape(const TPicture* picture, const std::vector<R2vPoint>& pixels) {
  if (picture == nullptr) return false;
  std::unordered_set<std::int64_t> seen;
  std::vector<std::pair<int, int>> stack;
  const auto meet = [&](int x, int y) { return seen.insert(Key(x, y)).second; };
  for (const R2vPoint& q : pixels) {
    const int x = int(q.x), y = int(q.y);
    // The core this pixel lies in, followed only until it spans more than kLargestShape.
    int left = x, right = x, top = y, bottom = y;
    const bool small = r2vWalkFilledCore(picture, x, y, stack, meet, [&](int px, int py) {
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, py), bottom = std::max(bottom, py);
      return right - left <= kLargestShape && bottom - top <= kLargestShape;
    });
    if (!small) return true;
  }
  return false;
}

bool r2vInFilledShape(const TPicture* picture, int x, int y) {
  constexpr int reach = kFilledDepth - 1;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (r2vInFilledCore(picture, x + dx, y + dy)) return true;
    }
  }
  return false;
}
