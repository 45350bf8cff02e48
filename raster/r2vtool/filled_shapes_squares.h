// Walk::Other for the pixel centres of one flood, looked up a small square of pixels at a time.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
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

  // A primitive that may take a pixel of the square, with its box, and a line's stroke made
  // ready once (Accounts would work it out from the words at every pixel).
  struct Candidate {
    int index;
    bool line;
    Places::Box box;
    LineStroke stroke;
  };

  // Walk::Other(centre, self) for a pixel centre (whole coordinates) inside the picture.
  int At(R2vPoint centre) {
    const Candidate* taking = Taking(centre);
    return taking != nullptr ? taking->index : -1;
  }

  // The candidate At answers with, or null.
  const Candidate* Taking(R2vPoint centre) {
    const auto x = std::int64_t(centre.x), y = std::int64_t(centre.y);
    const std::int64_t key = (y / kSquare) << 32 | (x / kSquare);
    if (key != lastKey_) {
      last_ = Find(key, centre, x - x % kSquare, y - y % kSquare);
      lastKey_ = key;
    }
    const Candidate* const candidates = pool_.data();
    for (std::uint32_t k = last_.first; k < last_.first + last_.count; ++k) {
      const Candidate& c = candidates[k];
      const Places::Box& b = c.box;
      if (!(centre.x >= b.left && centre.x <= b.right && centre.y >= b.top && centre.y <= b.bottom))
        continue;
      if (c.line ? c.stroke.Takes(centre) : Accounts(walk_.primitives[std::size_t(c.index)], centre))
        return &c;
    }
    return nullptr;
  }

 private:
  static constexpr std::int64_t kSquare = 8;
  static constexpr double kSquareReach = (kSquare - 1) / 2.0 * 1.4142135623730951 + 1e-3;
  // No square's key: squares of pixel centres inside a picture have none below zero.
  static constexpr std::int64_t kNoSquare = -1;

  // A square's candidates: a run of the pool.
  struct Run {
    std::uint32_t first = 0, count = 0;
  };
  struct Slot {
    std::int64_t key = kNoSquare;
    Run run;
  };

  // The square's run, filled on first asking. The squares are found through one open-addressing
  // table and their candidates kept in one pool: a flood meets hundreds of squares.
  Run Find(std::int64_t key, R2vPoint centre, std::int64_t left, std::int64_t top) {
    if (2 * (filled_ + 1) > slots_.size()) Grow();
    std::size_t i = Home(key);
    for (; slots_[i].key != kNoSquare; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == key) return slots_[i].run;
    }
    const Run run = Fill(centre, left, top);
    slots_[i] = {key, run};
    ++filled_;
    return run;
  }

  std::size_t Home(std::int64_t key) const {
    return std::size_t((std::uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
  }

  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.key == kNoSquare) continue;
      std::size_t i = Home(slot.key);
      while (slots_[i].key != kNoSquare) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
  }

  // Whether a line's stroke, or an arc's or a circle's ring, lies clear of every pixel centre of
  // the square about `middle`: its distance from a point moves no faster than the point, and no
  // centre lies farther from the middle than kSquareReach (a margin beyond the half diagonal,
  // far above any rounding of the distances).
  static bool Clear(const R2vPrimitive& p, const LineStroke& stroke, R2vPoint middle) {
    const std::int32_t* d = p.data;
    switch (p.kind & 15) {
      case 1:
        return DistanceToSegment(middle, stroke.a, stroke.b) > stroke.reach + kSquareReach;
      case 2:
      case 3: {
        const double reach = Width(p, PenWord(p)) / 2 + kStray;
        const double ring =
            std::fabs(Length(middle.x - d[0] / kR2vUnit, middle.y - d[1] / kR2vUnit) - d[2] / kR2vUnit);
        return ring > reach + kSquareReach;
      }
      default:
        return false;
    }
  }

  Run Fill(R2vPoint centre, std::int64_t left, std::int64_t top) {
    Run run{std::uint32_t(pool_.size()), 0};
    const double right = double(left + kSquare - 1), bottom = double(top + kSquare - 1);
    const R2vPoint middle{(double(left) + right) / 2, (double(top) + bottom) / 2};
    for (const int i : walk_.places.At(centre.x, centre.y)) {
      const Places::Box& box = walk_.places.boxes[std::size_t(i)];
      if (box.right < double(left) || box.left > right || box.bottom < double(top) ||
          box.top > bottom)
        continue;
      if (!walk_.CanBeOther(i, self_)) continue;
      const R2vPrimitive& p = walk_.primitives[std::size_t(i)];
      const bool line = (p.kind & 15) == 1;
      const LineStroke stroke = line ? LineStroke(p) : LineStroke{};
      if (Clear(p, stroke, middle)) continue;
      pool_.push_back({i, line, box, stroke});
      ++run.count;
    }
    return run;
  }

  const Walk& walk_;
  const int self_;
  std::vector<Slot> slots_;
  std::size_t filled_ = 0;
  std::vector<Candidate> pool_;
  std::int64_t lastKey_ = kNoSquare;
  Run last_;
};

}  // namespace filled_shapes
