#include "raster/r2vtool/halftone_areas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "raster/cr2vlib/resolution_guard.h"
#include "raster/picture/row_access.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/rastedit/rast_images.h"

namespace {

// A tiny piece lies within a square kTinyInches across: a halftone's dot or hole, which a screen
// of a hundred lines and more to the inch prints smaller. Where the scan makes that fewer than
// kTiny pixels (under 300 dpi), a dot is a pixel or two and a ragged pixel makes it kTiny.
constexpr double kTinyInches = 0.01;
constexpr std::int32_t kTiny = 3;
// A print's dots and holes are kSmallestDotInches across or more. Where the scan's pixel is finer
// (above 300 dpi), a piece of a single pixel is a pixel the scan left ragged on a stroke's edge,
// as many to the pixel of edge at every resolution, and no dot.
constexpr double kSmallestDotInches = 1.0 / 300;
// Cells of the page per inch, and the cells either side of a cell that its window reaches.
constexpr double kCellsPerInch = 12.5;
constexpr std::int32_t kWindowReach = 2;
// A window is a halftone's when it holds more than one tiny piece per this many pixels. Line art
// keeps below one per 120 pixels even where it is densest on the pages we measure (ragged close
// strokes, small type at 200 dpi, dense waves of a thin pen); a halftone's mid-tones, where
// recognition finds its streaks, hold one per 20 to 65 on a scanned magazine page, and an ordered
// dither or error diffusion of a photograph far more.
// A screen prints a dot per cell of its own whatever the scan's resolution: where the scan resolves
// the dots (above 300 dpi) they are counted per square inch, more than one per
// kSquareInchesPerPiece (kPixelsPerPiece at 300 dpi); below, dots merge and a scan holds at most a
// piece per few pixels.
constexpr double kPixelsPerPiece = 60;
constexpr double kSquareInchesPerPiece = kPixelsPerPiece / (300.0 * 300.0);
// The cells beside a cell.
constexpr std::pair<std::int32_t, std::int32_t> kSides[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// Rows a band of the page holds besides the rows it shares with its neighbours: the pieces are
// found band by band, so that a page full of dots never holds all of them at once.
constexpr std::int32_t kBandRows = 64;

// Tiny pieces, and black pixels, of a cell.
struct Tally {
  std::uint32_t pieces = 0, black = 0;
};

struct Run {
  std::int32_t first, end, label;
};

struct Box {
  std::int32_t left, top, right, bottom;
};

// Pieces of one colour, joined run by run, with the box each spans. Only tiny pieces are
// counted, and a piece whose box has grown beyond tiny never shrinks back: every such piece is
// one, label kLarge (a run too long to be tiny is born in it), which spares the paper's long runs
// and the strokes of a drawing their boxes and most of their joining.
class Pieces {
 public:
  static constexpr std::int32_t kLarge = 0;
  // Forgets every piece and keeps the room they took, for the next band; a piece as wide or high
  // as `tiny` (pixels between its outer pixels) is large.
  void Clear(std::int32_t tiny) {
    tiny_ = tiny;
    parent_.assign(1, kLarge);
    boxes_.assign(1, Box{});
  }
  std::int32_t Add(std::int32_t first, std::int32_t end, std::int32_t row) {
    if (end - 1 - first >= tiny_) return kLarge;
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
    if (a == kLarge) return;
    Box& k = boxes_[std::size_t(a)];
    const Box& o = boxes_[std::size_t(b)];
    k = {std::min(k.left, o.left), std::min(k.top, o.top), std::max(k.right, o.right),
         std::max(k.bottom, o.bottom)};
    if (k.right - k.left >= tiny_ || k.bottom - k.top >= tiny_) parent_[std::size_t(a)] = kLarge;
  }
  // Calls found(box) for each piece that is not large.
  template <typename Found>
  void Each(Found found) const {
    for (std::size_t i = 1; i < parent_.size(); ++i) {
      if (parent_[i] == std::int32_t(i)) found(boxes_[i]);
    }
  }
  // The piece the one labelled a is part of.
  std::int32_t Find(std::int32_t a) {
    while (parent_[std::size_t(a)] != a) {
      parent_[std::size_t(a)] = parent_[std::size_t(parent_[std::size_t(a)])];
      a = parent_[std::size_t(a)];
    }
    return a;
  }

 private:
  std::int32_t tiny_ = 0;
  std::vector<std::int32_t> parent_;
  std::vector<Box> boxes_;
};

// Reads rows of a picture as black runs {first, end exclusive}, ended by -1: a word of 32 pixels
// at a time, white tiles passed over whole.
class RowRuns {
 public:
  explicit RowRuns(TPicture* picture)
      : picture_(picture),
        words_((picture->columns + kTileSide - 1) / kTileSide, 0),
        offsets_(words_.size() + 1),
        runs_(std::size_t(picture->columns) + 3) {}

  const std::vector<std::int32_t>& Read(std::uint32_t row) {
    GetRowWordsTPicture(picture_, row, 0, picture_->columns - 1, offsets_.data(), words_.data());
    std::size_t n = 0;
    std::int64_t start = -1, reached = 0;
    for (std::size_t i = 0; offsets_[i] >= 0; ++i) {
      const std::size_t k = std::size_t(offsets_[i]) / 4;
      const std::uint32_t bits = PixelOrder(words_[k]);
      words_[k] = 0;
      const std::int64_t base = std::int64_t(k) * kTileSide;
      if (start >= 0 && base != reached) {
        runs_[n++] = std::int32_t(start), runs_[n++] = std::int32_t(reached);
        start = -1;
      }
      for (int x = 0; x < int(kTileSide);) {
        const std::uint32_t rest = (start < 0 ? bits : ~bits) >> x;
        if (rest == 0) break;
        x += std::countr_zero(rest);
        if (start < 0) {
          start = base + x;
        } else {
          runs_[n++] = std::int32_t(start), runs_[n++] = std::int32_t(base + x);
          start = -1;
        }
      }
      reached = base + kTileSide;
    }
    if (start >= 0)
      runs_[n++] = std::int32_t(start),
      runs_[n++] = std::int32_t(std::min<std::int64_t>(reached, picture_->columns));
    runs_[n] = -1;
    return runs_;
  }

 private:
  // The word's pixel k (byte k / 8 of its memory, bit 7 - k mod 8 there) as bit k: each byte's
  // bits reversed, all four bytes at once.
  static std::uint32_t PixelOrder(std::uint32_t word) {
    unsigned char bytes[4];
    std::memcpy(bytes, &word, 4);
    std::uint32_t v = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                      std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    return ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  }
  TPicture* picture_;
  std::vector<std::uint32_t> words_;
  std::vector<ByteOffsetList> offsets_;
  std::vector<std::int32_t> runs_;
};

// Gives each run of row `row` its piece, joined to the pieces of the runs of the row above that
// touch it (at a pixel's corner too when `corners`). A run touching a large piece is in it from
// the start: down a stroke, row after row, no piece is made and joined for it.
void Link(const std::vector<Run>& above, std::vector<Run>& here, bool corners, std::int32_t row,
          Pieces& pieces) {
  const std::int32_t slack = corners ? 1 : 0;
  std::size_t j = 0;
  for (Run& r : here) {
    while (j < above.size() && above[j].end + slack <= r.first) ++j;
    const auto touches = [&](std::size_t k) {
      return k < above.size() && above[k].first < r.end + slack;
    };
    r.label = touches(j) && pieces.Find(above[j].label) == Pieces::kLarge
                  ? Pieces::kLarge
                  : pieces.Add(r.first, r.end, row);
    for (std::size_t k = j; touches(k); ++k) {
      if (r.label != Pieces::kLarge || above[k].label != Pieces::kLarge)
        pieces.Join(r.label, above[k].label);
    }
  }
}

// The pieces and runs of a band, kept from band to band so that their room is taken once a page.
struct BandScratch {
  Pieces black, white;
  std::vector<Run> blackAbove, whiteAbove, blackHere, whiteHere;
};

// Counts into `count` (a cell's tally by the middle of each piece's box) the tiny pieces whose top
// row lies among rows own .. own + kBandRows - 1. The band read reaches a row above those rows
// and beyond the lowest a tiny piece starting there can reach, so that a piece touching the
// band's first or last row may run on outside it and is left to its own band or is no tiny one.
void CountBand(TPicture* picture, std::int32_t own, std::int32_t cell, std::int32_t cellColumns,
               std::int32_t tiny, bool pixelsRagged, RowRuns& reader, BandScratch& band,
               std::vector<Tally>& count) {
  const std::int32_t columns = std::int32_t(picture->columns), rows = std::int32_t(picture->rows);
  const std::int32_t first = std::max(0, own - 1);
  const std::int32_t last = std::min(rows, own + kBandRows + tiny + 1);
  auto& [black, white, blackAbove, whiteAbove, blackHere, whiteHere] = band;
  black.Clear(tiny);
  white.Clear(tiny);
  blackAbove.clear();
  whiteAbove.clear();
  for (std::int32_t y = first; y < last; ++y) {
    const std::vector<std::int32_t>& list = reader.Read(std::uint32_t(y));
    blackHere.clear();
    whiteHere.clear();
    std::int32_t x = 0;
    const bool counted = y >= own && y < own + kBandRows;
    for (std::size_t i = 0; list[i] >= 0; i += 2) {
      for (std::int32_t c = list[i] / cell; counted && c * cell < list[i + 1]; ++c)
        count[std::size_t(y / cell) * std::size_t(cellColumns) + std::size_t(c)].black +=
            std::min(list[i + 1], (c + 1) * cell) - std::max(list[i], c * cell);
      // Labelled as they are linked to the row above.
      if (list[i] > x) whiteHere.push_back({x, list[i], Pieces::kLarge});
      blackHere.push_back({list[i], list[i + 1], Pieces::kLarge});
      x = list[i + 1];
    }
    if (x < columns) whiteHere.push_back({x, columns, Pieces::kLarge});
    // Ink joins at a pixel's corner, paper only side by side: a thin slanting stroke is one
    // piece, and the paper either side of it two.
    Link(blackAbove, blackHere, true, y, black);
    Link(whiteAbove, whiteHere, false, y, white);
    std::swap(blackAbove, blackHere);
    std::swap(whiteAbove, whiteHere);
  }
  // Each piece offered is tiny.
  const auto tally = [&](const Box& b) {
    if (b.top < own || b.top >= own + kBandRows || (b.bottom == last - 1 && last < rows)) return;
    if (pixelsRagged && b.right == b.left && b.bottom == b.top) return;
    const std::size_t cx = std::size_t((b.left + b.right) / 2 / cell);
    const std::size_t cy = std::size_t((b.top + b.bottom) / 2 / cell);
    ++count[cy * std::size_t(cellColumns) + cx].pieces;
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
      const double x0 = w[0] / kR2vUnit, y0 = w[1] / kR2vUnit, x1 = w[2] / kR2vUnit, y1 = w[3] / kR2vUnit;
      const int n = std::max(1, int(std::ceil(std::hypot(x1 - x0, y1 - y0))));
      return Mostly(areas, n, [&](int i) {
        const double t = (i + 0.5) / n;
        return Point{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t};
      });
    }
    case 2:
    case 3: {
      const double cx = w[0] / kR2vUnit, cy = w[1] / kR2vUnit, r = w[2] / kR2vUnit;
      double a0 = 0, sweep = 2 * std::numbers::pi;
      if ((p.kind & 15) == 2) {
        a0 = UpAngle(cx, cy, w[3] / kR2vUnit, w[4] / kR2vUnit);
        sweep = std::fmod(UpAngle(cx, cy, w[5] / kR2vUnit, w[6] / kR2vUnit) - a0 + 4 * std::numbers::pi,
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
      return areas.At((w[0] + w[2] + w[4]) / (3 * kR2vUnit), (w[1] + w[3] + w[5]) / (3 * kR2vUnit));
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
  const std::int32_t tiny = std::max(kTiny, std::int32_t(std::lround(kTinyInches * dpi)));
  const bool pixelsRagged = kSmallestDotInches * dpi > 1;
  const double pixelsPerPiece = std::max(kPixelsPerPiece, kSquareInchesPerPiece * dpi * dpi);
  const std::int32_t columns = (std::int32_t(picture->columns) + cell - 1) / cell;
  const std::int32_t rows = (std::int32_t(picture->rows) + cell - 1) / cell;
  std::vector<Tally> count(std::size_t(columns) * std::size_t(rows));
  RowRuns reader(picture);
  BandScratch band;
  for (std::int32_t own = 0; own < std::int32_t(picture->rows); own += kBandRows)
    CountBand(picture, own, cell, columns, tiny, pixelsRagged, reader, band, count);
  // Sums over the cells above and left of each corner, for the windows' tallies.
  const std::size_t stride = std::size_t(columns) + 1;
  // Counted modulo 2^32: a window's tally, the difference of four sums, is exact all the same.
  std::vector<std::uint32_t> sums(stride * (std::size_t(rows) + 1), 0);
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < columns; ++x) {
      const std::size_t at = (std::size_t(y) + 1) * stride + std::size_t(x) + 1;
      sums[at] = count[std::size_t(y) * std::size_t(columns) + std::size_t(x)].pieces +
                 sums[at - 1] + sums[at - stride] - sums[at - stride - 1];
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
      const std::uint32_t pieces = sums[bottom * stride + right] - sums[top * stride + right] -
                                   sums[bottom * stride + left] + sums[top * stride + left];
      const double pixels = double((bottom - top) * (right - left)) * cell * cell;
      areas.halftone[std::size_t(y) * std::size_t(columns) + std::size_t(x)] =
          double(pieces) * pixelsPerPiece > pixels;
    }
  }
  // The photograph's dark tones, solid ink with a few paper dots, hold few tiny pieces: cells
  // mostly of ink joined to its mid-tones (side by side, cell by cell) are the photograph's too.
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < areas.halftone.size(); ++i) {
    if (areas.halftone[i] != 0) open.push_back(i);
  }
  while (!open.empty()) {
    const std::size_t i = open.back();
    open.pop_back();
    const auto x = std::int32_t(i % std::size_t(columns)), y = std::int32_t(i / std::size_t(columns));
    for (const auto& [dx, dy] : kSides) {
      if (x + dx < 0 || y + dy < 0 || x + dx >= columns || y + dy >= rows) continue;
      const std::size_t j = std::size_t(y + dy) * std::size_t(columns) + std::size_t(x + dx);
      if (areas.halftone[j] != 0 || 2 * std::int64_t(count[j].black) < std::int64_t(cell) * cell)
        continue;
      areas.halftone[j] = 1;
      open.push_back(j);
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
