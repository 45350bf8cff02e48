// Thick plain lines run on to the round ends of their ink before the walks along lines.
#include "raster/r2vtool/filled_shapes_walk.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace filled_shapes {

// How far beyond the end at e, outwards along u, the ink of a thick line's round end reaches
// (pixels from e), counting only ink that no other primitive takes; a wire crossing there, a
// plain line no wider than half the pen, takes its band, and the end goes on beyond it. -1
// when the ink there is no round end of the line's stroke: it spreads wider than the stroke on
// two samples in a row (a wire's ragged edge beside its band spreads on one), or runs on
// beyond kCapReach pens.
double Walk::CapReach(int self, R2vPoint e, R2vPoint u, double half) const {
  const R2vPoint n{-u.y, u.x};
  const double inner = half - kStray, outer = std::floor(half + kStray) + 1;
  auto lone = [&](R2vPoint q) { return Black(q) && Other(q, self) < 0; };
  double reach = 0;
  bool spread = false;
  for (int t = 1; t <= kCapReach * 2 * half; ++t) {
    const R2vPoint c{e.x + u.x * t, e.y + u.y * t};
    bool ink = false, mine = false, thin = true;
    for (double s = -std::floor(inner); s <= inner && !mine; ++s) {
      const R2vPoint q{c.x + n.x * s, c.y + n.y * s};
      if (!Black(q)) continue;
      ink = true;
      const int other = Other(q, self);
      mine = other < 0;
      if (mine) break;
      const R2vPrimitive& p = primitives[std::size_t(other)];
      thin = thin && (p.kind & 15) == 1 && Width(p, 4) <= half;
    }
    if (!ink) return reach;
    if (!mine) {
      if (!thin) return reach;
      continue;
    }
    const bool spreads = lone({c.x + n.x * outer, c.y + n.y * outer}) ||
                         lone({c.x - n.x * outer, c.y - n.y * outer});
    if (spreads && spread) return -1;
    spread = spreads;
    reach = t;
  }
  return -1;
}

// Recognition may end a thick stroke short of its ink, or set it aside along its length (a
// capacitor's plate, a bar with round ends): the erasing then takes the plate but for a round
// end, which stays in the picture. Each end of a plain line roundEndPen wide or wider runs on to
// where the round end of its ink reaches, when that lies more than a stray pixel beyond its
// own.
void Walk::RunThickEndsOnToInk() {
  for (int i = 0; i < int(primitives.size()); ++i) {
    R2vPrimitive& line = primitives[std::size_t(i)];
    if ((line.kind & 15) != 1 || (line.kind & 16) != 0 || Width(line, 4) < roundEndPen) continue;
    const R2vPoint a = Corner(line, 0), b = Corner(line, 1);
    const double length = Length(b.x - a.x, b.y - a.y), half = Width(line, 4) / 2;
    if (!(length >= 1 && length < 1e6)) continue;
    const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
    const double before = CapReach(i, a, {-u.x, -u.y}, half), after = CapReach(i, b, u, half);
    bool moved = false;
    if (before > half + kStray) {
      line.data[0] = std::int32_t(std::lround((a.x - u.x * (before - half)) * kUnit));
      line.data[1] = std::int32_t(std::lround((a.y - u.y * (before - half)) * kUnit));
      moved = true;
    }
    if (after > half + kStray) {
      line.data[2] = std::int32_t(std::lround((b.x + u.x * (after - half)) * kUnit));
      line.data[3] = std::int32_t(std::lround((b.y + u.y * (after - half)) * kUnit));
      moved = true;
    }
    if (moved) places.Add(primitives, i, true);
  }
}

}  // namespace filled_shapes
