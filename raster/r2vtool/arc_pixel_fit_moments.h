// The moment sums of a straight piece's pixels, gathered a row at a time.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/regression_accumulators.h"

// The moments in x alone of one row's pixels; the row's y joins them once the row is read. Each
// field wraps at the width of the moments' own field, and a row's sum times a power of y is the
// sum of its pixels' products, so the moments come out as from the pixels one at a time.
struct ArcFitRowMoments {
  std::uint64_t n = 0, x = 0, xx = 0, xxx = 0;
  unsigned __int128 xxxx = 0;
  void Add(std::uint16_t px) {
    const std::uint64_t x1 = px, x2 = x1 * x1;
    n += 1, x += x1, xx += x2, xxx += x2 * x1, xxxx += x2 * x2;
  }
  void AddTo(RegresPoints* m, std::uint16_t py) const {
    const std::uint64_t y1 = py, y2 = y1 * y1;
    m->n += n;
    m->x += x, m->y += n * y1;
    m->xx += xx, m->yy += n * y2, m->xy += x * y1;
    m->xxx += xxx, m->yyy += n * (y2 * y1), m->xxy += xx * y1, m->xyy += x * y2;
    m->xxxx += xxxx;
    m->yyyy += static_cast<unsigned __int128>(n) * (y2 * y2);
    m->xxyy += static_cast<unsigned __int128>(xx) * y2;
  }
};
