#include "raster/r2vtool/halftone_areas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "raster/cr2vlib/resolution_guard.h"
#include "raster/picture/row_access.h"
#include "raster/rastedit/rast_images.h"

namespace {

constexpr double kUnit = 1024;
// A tiny piece lies within kTiny x kTiny pixels: a halftone's dot or hole.
constexpr std::int32_t kTiny = 3;
// Cells of the page per inch, and the cells either side of a cell that its window reaches.
constexpr double kCellsPerInch = 25;
constexpr std::int32_t kWindowReach = 4;
// A window is a halftone's when it holds more than one tiny piece per this many pixels. Line art
// keeps below one per 120 pixels even where it is densest on the pages we measure (ragged close
// strokes, small type at 200 dpi, dense waves of a thin pen); a halftone's mid-tones, where
// recognition finds its streaks, hold one per 20 to 65 on a scanned magazine page, and an ordered
// dither or error diffusion of a photograph far more.
constexpr double kPixelsPerPiece = 60;
// Rows a band of the page holds besides the rows it shares with its neighbours: the pieces are
// found band by band, so that a page full of dots never holds all of them at once.
constexpr std::int32_t kBandRows = 64;

struct Run {
  std::int32_t first, end, label;
};

struct Box {
  std::int32_t left, top, right, bottom;
};

// Pieces of one colour, joined run by run, with the box each spans.
class Pieces {
 public:
  std::int32_t Add(std::int32_t first, std::int32_t end, std::int32_t row) {
    const auto label = std::int32_t(parent_.size());
    parent_.push_back(label);
    boxes_.push_back({first, row, end - 1, row});
    return label;
  }
  void Join(std::int32_t a, std::int32_t b) {
    a = Find(a), b = Find(b);
    if (a == b) return;
    if (a > b) std::swap(a, b);
    parent_[std::size_t(b)] = a;
    Box& k = boxes_[std::size_t(a)];
    const Box& o = boxes_[std::size_t(b)];
    k = {std::min(k.left, o.left), std::min(k.top, o.top), std::max(k.right, o.right),
         std::max(k.bottom, o.bottom)};
  }
  // Calls found(box) for each piece.
  template <typename Found>
  void Each(Found found) const {
    for (std::size_t i = 0; i < parent_.size(); ++i) {
      if (parent_[i] == std::int32_t(i)) found(boxes_[i]);
    }
  }

 private:
  std::int32_t Find(std::int32_t a) {
    while (parent_[std::size_t(a)] != a) {
      parent_[std::size_t(a)] = parent_[std::size_t(parent_[std::size_t(a)])];
      a = parent_[std::size_t(a)];
    }
    return a;
  }
  std::vector<std::int32_t> parent_;
  std::vector<Box> boxes_;
};

// Joins each run of a row to the runs of the row above that touch it: at a pixel's corner too
// when `corners`.
void Link(const std::vector<Run>& above, const std::vector<Run>& here, bool corners,
          Pieces& pieces) {
  const std::int32_t slack = corners ? 1 : 0;
  std::size_t j = 0;
  for (const Run& r : here) {
    while (j < above.size() && above[j].end + slack <= r.first) ++j;
    for (std::size_t k = j; k < above.size() && above[k].first < r.end + slack; ++k)
      pieces.Join(r.label, above[k].label);
  }
}

// Counts into `count` (a cell's tally by the middle of each piece's box) the tiny pieces whose top
// row lies among rows own .. own + kBandRows - 1. The band read reaches a row above those rows
// and beyond the lowest a tiny piece starting there can reach, so that a piece touching the
// band's first or last row may run on outside it and is left to its own band or is no tiny one.
void CountBand(TPicture* picture, std::int32_t own, std::int32_t cell, std::int32_t cellColumns,
               std::vector<std::int32_t>& list, std::vector<std::int32_t>& count) {
  const std::int32_t columns = std::int32_t(picture->columns), rows = std::int32_t(picture->rows);
  const std::int32_t first = std::max(0, own - 1);
  const std::int32_t last = std::min(rows, own + kBandRows + kTiny + 1);
  Pieces black, white;
  std::vector<Run> blackAbove, whiteAbove, blackHere, whiteHere;
  for (std::int32_t y = first; y < last; ++y) {
    GetSlineTPicture(picture, std::uint32_t(y), list.data(), 0, std::uint32_t(columns - 1),
                     nullptr);
    blackHere.clear();
    whiteHere.clear();
    std::int32_t x = 0;
    for (std::size_t i = 0; list[i] >= 0; i += 2) {
      if (list[i] > x) whiteHere.push_back({x, list[i], white.Add(x, list[i], y)});
      blackHere.push_back({list[i], list[i + 1], black.Add(list[i], list[i + 1], y)});
      x = list[i + 1];
    }
    if (x < columns) whiteHere.push_back({x, columns, white.Add(x, columns, y)});
    // Ink joins at a pixel's corner, paper only side by side: a thin slanting stroke is one
    // piece, and the paper either side of it two.
    Link(blackAbove, blackHere, true, black);
    Link(whiteAbove, whiteHere, false, white);
    std::swap(blackAbove, blackHere);
    std::swap(whiteAbove, whiteHere);
  }
  const auto tally = [&](const Box& b) {
    if (b.top < own || b.top >= own + kBandRows || (b.bottom == last - 1 && last < rows)) return;
    if (b.right - b.left >= kTiny || b.bottom - b.top >= kTiny) return;
    const std::size_t cx = std::size_t((b.left + b.right) / 2 / cell);
    const std::size_t cy = std::size_t((b.top + b.bottom) / 2 / cell);
    ++count[cy * std::size_t(cellColumns) + cx];
  };
  black.Each(tally);
  white.Each(tally);
}

// Whether most of the samples at(0) .. at(n - 1) lie in a halftone area.
template <typename At>
bool Mostly(const HalftoneAreas& areas, int n, At at) {
  int inside = 0;
  for (int i = 0; i < n; ++i) {
    const auto [x, y] = at(i);
    inside += areas.At(x, y);
  }
  return 2 * inside > n;
}

double UpAngle(double cx, double cy, double x, double y) { return std::atan2(cy - y, x - cx); }

bool InHalftone(const HalftoneAreas& areas, const R2vPrimitive& p) {
  const std::int32_t* w = p.data;
  struct Point {
    double x, y;
  };
  switch (p.kind & 15) {
    case 1: {
      const double x0 = w[0] / kUnit, y0 = w[1] / kUnit, x1 = w[2] / kUnit, y1 = w[3] / kUnit;
      const int n = std::max(1, int(std::ceil(std::hypot(x1 - x0, y1 - y0))));
      return Mostly(areas, n, [&](int i) {
        const double t = (i + 0.5) / n;
        return Point{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t};
      });
    }
    case 2:
    case 3: {
      const double cx = w[0] / kUnit, cy = w[1] / kUnit, r = w[2] / kUnit;
      double a0 = 0, sweep = 2 * std::numbers::pi;
      if ((p.kind & 15) == 2) {
        a0 = UpAngle(cx, cy, w[3] / kUnit, w[4] / kUnit);
        sweep = std::fmod(UpAngle(cx, cy, w[5] / kUnit, w[6] / kUnit) - a0 + 4 * std::numbers::pi,
                          2 * std::numbers::pi);
      }
      const double length = r * sweep;
      if (!(length > 0) || !std::isfinite(length)) return false;
      const int n = std::max(1, int(std::ceil(std::min(length, 1e6))));
      return Mostly(areas, n, [&](int i) {
        const double a = a0 + sweep * (i + 0.5) / n;
        return Point{cx + r * std::cos(a), cy - r * std::sin(a)};
      });
    }
    case 4:
      return areas.At((w[0] + w[2] + w[4]) / (3 * kUnit), (w[1] + w[3] + w[5]) / (3 * kUnit));
    default:
      return false;
  }
}

// Whether a polyline {pen, count, x0, y0, ...} (pixels) runs more than half its length in a
// halftone area.
bool PolylineInHalftone(const HalftoneAreas& areas, const double* d) {
  const double count = d[1];
  if (!(count >= 1 && count < 1e8)) return false;
  const std::size_t points = std::size_t(count);
  long inside = 0, samples = 0;
  for (std::size_t i = 0; i < points; ++i) {
    const double x0 = d[2 + 2 * i], y0 = d[3 + 2 * i];
    const double x1 = i + 1 < points ? d[4 + 2 * i] : x0, y1 = i + 1 < points ? d[5 + 2 * i] : y0;
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (i + 1 < points && !(length > 0 && length < 1e7)) continue;
    const int n = i + 1 < points ? std::max(1, int(std::ceil(length))) : 1;
    for (int k = 0; k < n; ++k) {
      const double t = i + 1 < points ? (k + 0.5) / n : 0;
      inside += areas.At(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
      ++samples;
    }
  }
  return 2 * inside > samples;
}

const HalftoneAreas* filtering = nullptr;
R2vEntityCallback filtered = nullptr;

}  // namespace

bool HalftoneAreas::At(double x, double y) const {
  if (!(x >= 0 && y >= 0)) return false;
  const double cx = std::floor(x / cell), cy = std::floor(y / cell);
  if (!(cx < columns && cy < rows)) return false;
  return halftone[std::size_t(cy) * std::size_t(columns) + std::size_t(cx)] != 0;
}

HalftoneAreas r2vFindHalftoneAreas(TPicture* picture) {
  HalftoneAreas areas;
  if (picture == nullptr || picture->columns == 0 || picture->rows == 0) return areas;
  // The resolution the run itself assumes.
  const double dpi = GuardedResolution(rastGetImageRowDPI(picture));
  const std::int32_t cell = std::max(2, int(std::lround(dpi / kCellsPerInch)));
  const std::int32_t columns = (std::int32_t(picture->columns) + cell - 1) / cell;
  const std::int32_t rows = (std::int32_t(picture->rows) + cell - 1) / cell;
  std::vector<std::int32_t> count(std::size_t(columns) * std::size_t(rows), 0);
  std::vector<std::int32_t> list(std::size_t(picture->columns) + 5);
  for (std::int32_t own = 0; own < std::int32_t(picture->rows); own += kBandRows)
    CountBand(picture, own, cell, columns, list, count);
  // Sums over the cells above and left of each corner, for the windows' tallies.
  const std::size_t stride = std::size_t(columns) + 1;
  std::vector<std::int64_t> sums(stride * (std::size_t(rows) + 1), 0);
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < columns; ++x) {
      const std::size_t at = (std::size_t(y) + 1) * stride + std::size_t(x) + 1;
      sums[at] = count[std::size_t(y) * std::size_t(columns) + std::size_t(x)] + sums[at - 1] +
                 sums[at - stride] - sums[at - stride - 1];
    }
  }
  areas.cell = cell;
  areas.columns = columns;
  areas.rows = rows;
  areas.halftone.assign(count.size(), 0);
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::size_t top = std::size_t(std::max(0, y - kWindowReach));
    const std::size_t bottom = std::size_t(std::min(rows, y + kWindowReach + 1));
    for (std::int32_t x = 0; x < columns; ++x) {
      const std::size_t left = std::size_t(std::max(0, x - kWindowReach));
      const std::size_t right = std::size_t(std::min(columns, x + kWindowReach + 1));
      const std::int64_t pieces = sums[bottom * stride + right] - sums[top * stride + right] -
                                  sums[bottom * stride + left] + sums[top * stride + left];
      const double pixels = double((bottom - top) * (right - left)) * cell * cell;
      areas.halftone[std::size_t(y) * std::size_t(columns) + std::size_t(x)] =
          double(pieces) * kPixelsPerPiece > pixels;
    }
  }
  return areas;
}

void r2vDeclineHalftoneStrokes(std::vector<R2vPrimitive>& primitives, TPicture* picture) {
  const HalftoneAreas areas = r2vFindHalftoneAreas(picture);
  if (std::none_of(areas.halftone.begin(), areas.halftone.end(), [](char c) { return c != 0; }))
    return;
  std::erase_if(primitives, [&](const R2vPrimitive& p) { return InHalftone(areas, p); });
}

HalftoneFilter::HalftoneFilter(TPicture* picture, R2vEntityCallback callback)
    : areas_(r2vFindHalftoneAreas(picture)), callback_(callback) {
  filtering = &areas_;
  filtered = callback_;
}

HalftoneFilter::~HalftoneFilter() {
  if (filtering == &areas_) filtering = nullptr, filtered = nullptr;
}

R2vEntityCallback HalftoneFilter::Callback() const {
  const bool any =
      std::any_of(areas_.halftone.begin(), areas_.halftone.end(), [](char c) { return c != 0; });
  return any && callback_ != nullptr ? Pass : callback_;
}

int HalftoneFilter::Pass(int kind, void* data) {
  if (filtering == nullptr || filtered == nullptr) return 1;
  if (data != nullptr && (kind & 15) == 5 &&
      PolylineInHalftone(*filtering, static_cast<const double*>(data)))
    return 0;
  if (data != nullptr && (kind & 15) >= 1 && (kind & 15) <= 4) {
    R2vPrimitive p{kind, {}};
    static constexpr int kWords[] = {0, 5, 8, 4, 6};
    std::copy_n(static_cast<const std::int32_t*>(data), kWords[kind & 15], p.data);
    if (InHalftone(*filtering, p)) return 0;
  }
  return filtered(kind, data);
}
