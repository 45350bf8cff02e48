// Walk::Other for the pixel centres of one flood, looked up a small square of pixels at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "raster/r2vtool/filled_shapes_walk.h"

namespace filled_shapes {

// Of a cell of Places, the primitives that may take a pixel of one square of kSquare pixels a
// side (their boxes reach it, and Walk::CanBeOther), in the cell's order, so that the first of
// them that takes a pixel is the one Walk::Other answers.
// A large shape at a high resolution spans many squares of cells whose other primitives lie
// clear of it, and every pixel of it was asked about each of them. Only while the walk holds
// still: a flood changes nothing.
class OthersBySquare {
 public:
  OthersBySquare(const Walk& walk, int self) : walk_(walk), self_(self) {}

  // Walk::Other(centre, self) for a pixel centre (whole coordinates) inside the picture.
  int At(R2vPoint centre) {
    const auto x = std::int64_t(centre.x), y = std::int64_t(centre.y);
    const std::int64_t key = (y / kSquare) << 32 | (x / kSquare);
    if (last_ == nullptr || key != lastKey_) {
      auto [square, fresh] = squares_.try_emplace(key);
      if (fresh) Fill(square->second, centre, x - x % kSquare, y - y % kSquare);
      lastKey_ = key;
      last_ = &square->second;
    }
    for (const int i : *last_) {
      if (walk_.places.Near(i, centre) && Accounts(walk_.primitives[std::size_t(i)], centre))
        return i;
    }
    return -1;
  }

 private:
  static constexpr std::int64_t kSquare = 8;

  void Fill(std::vector<int>& list, R2vPoint centre, std::int64_t left, std::int64_t top) const {
    const double right = double(left + kSquare - 1), bottom = double(top + kSquare - 1);
    for (const int i : walk_.places.At(centre.x, centre.y)) {
      const Places::Box& box = walk_.places.boxes[std::size_t(i)];
      if (box.right < double(left) || box.left > right || box.bottom < double(top) ||
          box.top > bottom)
        continue;
      if (walk_.CanBeOther(i, self_)) list.push_back(i);
    }
  }

  const Walk& walk_;
  const int self_;
  std::unordered_map<std::int64_t, std::vector<int>> squares_;
  std::int64_t lastKey_ = 0;
  const std::vector<int>* last_ = nullptr;
};

}  // namespace filled_shapes
