#include "raster/r2vtool/large_filled_shapes.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "raster/r2vtool/ink_at.h"
#include "raster/rastedit/filled_shapes_whole.h"

namespace {

bool InkAt(const TPicture* p, int x, int y) {
  return x >= 0 && y >= 0 && std::uint32_t(x) < p->columns && std::uint32_t(y) < p->rows &&
         r2vInkAtPixel(p, std::uint32_t(x), std::uint32_t(y));
}

// Whether the pixel lies kFilledDepth or more from white paper (chessboard distance): the square
// of ink about it reaching kFilledDepth - 1 each way is whole.
bool InCore(const TPicture* p, int x, int y) {
  constexpr int reach = kFilledDepth - 1;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (!InkAt(p, x + dx, y + dy)) return false;
    }
  }
  return true;
}

std::int64_t Key(int x, int y) { return (std::int64_t(y) << 32) + std::uint32_t(x); }

}  // namespace

bool r2vHoldsLargeFilledShape(const TPicture* picture, const std::vector<R2vPoint>& pixels) {
  if (picture == nullptr) return false;
  std::unordered_set<std::int64_t> seen;
  std::vector<std::pair<int, int>> stack;
  for (const R2vPoint& q : pixels) {
    const int x = int(q.x), y = int(q.y);
    if (seen.count(Key(x, y)) != 0 || !InCore(picture, x, y)) continue;
    // The core this pixel lies in, followed only until it spans more than kLargestShape.
    int left = x, right = x, top = y, bottom = y;
    seen.insert(Key(x, y));
    stack.assign(1, {x, y});
    while (!stack.empty()) {
      const auto [px, py] = stack.back();
      stack.pop_back();
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, py), bottom = std::max(bottom, py);
      if (right - left > kLargestShape || bottom - top > kLargestShape) return true;
      for (int ny = py - 1; ny <= py + 1; ++ny) {
        for (int nx = px - 1; nx <= px + 1; ++nx) {
          if (seen.count(Key(nx, ny)) != 0 || !InCore(picture, nx, ny)) continue;
          seen.insert(Key(nx, ny));
          stack.emplace_back(nx, ny);
        }
      }
    }
  }
  return false;
}
