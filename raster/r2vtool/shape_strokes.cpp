#include "raster/r2vtool/shape_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <unordered_set>
#include <utility>
#include <vector>

#include "raster/draw/span_writers.h"
#include "raster/picture/geometry/geo_up_angle.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/rastedit/conversion_footprint.h"
#include "raster/rastedit/filled_shapes_whole.h"
#include "raster/rastedit/rast_images.h"

namespace {

constexpr double kUnit = 1024;
// Samples lie this far apart along a centre-line and across a pen, pixels.
constexpr double kStep = 0.5;

struct Sample {
  double x, y, ux, uy;  // a point of the centre-line and the unit direction of travel there
};

// The pen of a line, an arc or a circle in pixels (at least one); 0 for other kinds.
double PenOf(const R2vPrimitive& p) {
  const int kind = p.kind & 15;
  if (kind < 1 || kind > 3) return 0;
  return std::max(p.data[kind == 1 ? 4 : kind == 2 ? 7 : 3] / kUnit, 1.0);
}

// Calls visit(sample) every kStep pixels along the centre-line of a line, an arc or a circle.
template <typename Visit>
void AlongCentreLine(const R2vPrimitive& p, Visit visit) {
  const std::int32_t* d = p.data;
  const int kind = p.kind & 15;
  if (kind == 1) {
    const double x0 = d[0] / kUnit, y0 = d[1] / kUnit, x1 = d[2] / kUnit, y1 = d[3] / kUnit;
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (!(length > 0)) return;
    const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
    for (double t = 0; t <= length; t += kStep) visit(Sample{x0 + ux * t, y0 + uy * t, ux, uy});
    return;
  }
  if (kind != 2 && kind != 3) return;
  const double cx = d[0] / kUnit, cy = d[1] / kUnit, r = d[2] / kUnit;
  if (!(r > 0)) return;
  double a0 = 0, sweep = 2 * std::numbers::pi;
  if (kind == 2) {
    a0 = geoUpAngleFromZero({cx, cy}, {d[3] / kUnit, d[4] / kUnit});
    sweep = std::fmod(geoUpAngleFromZero({cx, cy}, {d[5] / kUnit, d[6] / kUnit}) - a0 +
                          4 * std::numbers::pi,
                      2 * std::numbers::pi);
  }
  const double length = r * sweep;
  for (double t = 0; t <= length; t += kStep) {
    const double a = a0 + t / r;
    visit(Sample{cx + r * std::cos(a), cy - r * std::sin(a), -std::sin(a), -std::cos(a)});
  }
}

// A primitive's extent in pixels: the box its centre-line's samples lie in.
struct Box {
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
};

Box BoxOf(const R2vPrimitive& p) {
  Box b;
  AlongCentreLine(p, [&](const Sample& s) {
    b.left = std::min(b.left, s.x), b.right = std::max(b.right, s.x);
    b.top = std::min(b.top, s.y), b.bottom = std::max(b.bottom, s.y);
  });
  return b;
}

// Whether the stroke is short enough to lie mostly on a letter: within twice a letter's size.
bool Short(const R2vPrimitive& p) {
  const Box b = BoxOf(p);
  return b.right >= b.left && b.right - b.left <= 2 * kLargestShape &&
         b.bottom - b.top <= 2 * kLargestShape;
}

using Pixel = std::pair<std::int64_t, std::int64_t>;

// Copies `pixels` of `from` (or all of them when `from` is null), moved by (-left, -top), into
// `to`; false when drawing failed.
bool CopyPixels(const std::vector<Pixel>& pixels, const TPicture* from, TPicture* to,
                std::int64_t left, std::int64_t top) {
  for (const auto& [x, y] : pixels) {
    if (from != nullptr && !r2vInkAt(from, double(x), double(y))) continue;
    if (PutClippedSpan(to, y - top, x - left, x - left, 1) == 0) return false;
  }
  return true;
}

// The small pieces of ink (8-connected, no more than kLargestShape pixels across: a bold letter,
// a dot, a head standing alone) whose filled shape erasing would leave whole, by pixel. A staff
// line, a stem, a curve or a wire through a shape joins it into a larger piece. Each piece is
// decided on its own, in a picture of its own size, as erasing decides it: by the entities'
// bodies and solids over it.
class LettersLeftWhole {
 public:
  LettersLeftWhole(const TPicture* scanned, const TPicture* bodies, const TPicture* solids)
      : scanned_(scanned), bodies_(bodies), solids_(solids),
        known_((std::size_t(scanned->columns) * scanned->rows + 63) / 64, 0),
        large_(known_.size(), 0) {}

  // Follows the piece under (x, y) when it is not known yet; false when a picture could not be
  // made.
  bool Visit(std::int64_t x, std::int64_t y) {
    if (!r2vInkAt(scanned_, double(x), double(y)) || !Know(x, y)) return true;
    std::vector<Pixel> piece(1, {x, y}), stack(1, {x, y});
    std::int64_t left = x, right = x, top = y, bottom = y;
    bool small = true;
    while (!stack.empty() && small) {
      const auto [px, py] = stack.back();
      stack.pop_back();
      for (std::int64_t ny = py - 1; ny <= py + 1 && small; ++ny) {
        for (std::int64_t nx = px - 1; nx <= px + 1 && small; ++nx) {
          if (!r2vInkAt(scanned_, double(nx), double(ny))) continue;
          // Ink already followed into a large piece makes this piece part of it.
          if (!Know(nx, ny)) {
            small = !Large(nx, ny);
            continue;
          }
          piece.emplace_back(nx, ny);
          stack.emplace_back(nx, ny);
          left = std::min(left, nx), right = std::max(right, nx);
          top = std::min(top, ny), bottom = std::max(bottom, ny);
          small = right - left <= kLargestShape && bottom - top <= kLargestShape;
        }
      }
    }
    if (!small) {
      for (const auto& [px, py] : piece) MarkLarge(px, py);
      return true;
    }
    // A piece too thin for a filled shape's core has none to leave whole.
    if (!Thick(piece, left, top, right - left + 1, bottom - top + 1)) return true;
    bool leftWhole = false;
    if (!LeftWhole(piece, left - 1, top - 1, right - left + 3, bottom - top + 3, leftWhole))
      return false;
    if (leftWhole) {
      for (const Pixel& q : piece) letters_.insert(Key(q.first, q.second));
    }
    return true;
  }

  bool At(std::int64_t x, std::int64_t y) const { return letters_.contains(Key(x, y)); }

 private:
  static std::int64_t Key(std::int64_t x, std::int64_t y) { return (y << 32) ^ (x & 0xffffffff); }

  std::size_t Bit(std::int64_t x, std::int64_t y) const {
    return std::size_t(y) * scanned_->columns + std::size_t(x);
  }
  // Marks a black pixel (inside the picture) as followed; false when it was already.
  bool Know(std::int64_t x, std::int64_t y) {
    const std::size_t bit = Bit(x, y);
    std::uint64_t& word = known_[bit / 64];
    const std::uint64_t mask = std::uint64_t(1) << (bit % 64);
    if ((word & mask) != 0) return false;
    word |= mask;
    return true;
  }
  void MarkLarge(std::int64_t x, std::int64_t y) {
    large_[Bit(x, y) / 64] |= std::uint64_t(1) << (Bit(x, y) % 64);
  }
  bool Large(std::int64_t x, std::int64_t y) const {
    return (large_[Bit(x, y) / 64] >> (Bit(x, y) % 64) & 1) != 0;
  }

  // Whether the piece (its box columns x rows from (left, top)) holds ink a pixel short of a
  // filled shape's core depth from white: the pin-holes a shape may hold take at most that pixel.
  static bool Thick(const std::vector<Pixel>& piece, std::int64_t left, std::int64_t top,
                    std::int64_t columns, std::int64_t rows) {
    std::vector<std::uint8_t> depth(std::size_t(columns * rows), 0);
    for (const auto& [x, y] : piece) depth[std::size_t((y - top) * columns + x - left)] = 1;
    auto at = [&](std::int64_t x, std::int64_t y) -> int {
      return x < 0 || y < 0 || x >= columns || y >= rows ? 0 : depth[std::size_t(y * columns + x)];
    };
    for (std::int64_t y = 0; y < rows; ++y) {
      for (std::int64_t x = 0; x < columns; ++x) {
        if (at(x, y) == 0) continue;
        depth[std::size_t(y * columns + x)] = std::uint8_t(
            1 + std::min({at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)}));
      }
    }
    for (std::int64_t y = rows - 1; y >= 0; --y) {
      for (std::int64_t x = columns - 1; x >= 0; --x) {
        if (at(x, y) == 0) continue;
        const int d = std::min({at(x, y), 1 + at(x + 1, y), 1 + at(x + 1, y + 1), 1 + at(x, y + 1),
                                1 + at(x - 1, y + 1)});
        depth[std::size_t(y * columns + x)] = std::uint8_t(d);
        if (d >= kFilledDepth - 2) return true;
      }
    }
    return false;
  }

  // Whether erasing leaves a filled shape of the piece whole where the bodies reach into it, in
  // a picture of columns x rows whose corner is (left, top) of the page.
  bool LeftWhole(const std::vector<Pixel>& piece, std::int64_t left, std::int64_t top,
                 std::int64_t columns, std::int64_t rows, bool& leftWhole) const {
    TPicture* pictures[4] = {};
    for (TPicture*& picture : pictures) picture = AllocTPicture(std::uint32_t(rows), std::uint32_t(columns));
    TPicture* ink = pictures[0];
    TPicture* bodies = pictures[1];
    TPicture* solids = pictures[2];
    TPicture* footprint = pictures[3];
    bool done = ink != nullptr && bodies != nullptr && solids != nullptr && footprint != nullptr &&
                CopyPixels(piece, nullptr, ink, left, top) &&
                CopyPixels(piece, bodies_, bodies, left, top) &&
                CopyPixels(piece, solids_, solids, left, top) &&
                CopyPixels(piece, bodies_, footprint, left, top) &&
                KeepFilledShapesWhole(ink, footprint, solids, bodies) != 0;
    // The bodies stand in for what the entities' erasing takes: the step decides each shape by
    // the bodies and solids alone; where it takes the bodies back, it leaves the shape whole.
    for (std::size_t i = 0; done && !leftWhole && i < piece.size(); ++i) {
      const double x = double(piece[i].first - left), y = double(piece[i].second - top);
      leftWhole = r2vInkAt(bodies, x, y) && !r2vInkAt(footprint, x, y);
    }
    for (TPicture* picture : pictures) {
      if (picture != nullptr) FreeTPicture(picture);
    }
    return done;
  }

  const TPicture* scanned_;
  const TPicture* bodies_;
  const TPicture* solids_;
  // A bit a pixel: followed already, and followed into a piece found too large.
  std::vector<std::uint64_t> known_, large_;
  std::unordered_set<std::int64_t> letters_;
};

// The ink under the pen about a sample: the first black pixel from the centre-line outwards.
template <typename Visit>
void InkAcross(const TPicture* scanned, const Sample& s, double half, Visit visit) {
  for (double d = 0; d <= half; d += kStep) {
    for (const double side : {-1.0, 1.0}) {
      const double x = std::round(s.x - side * d * s.uy), y = std::round(s.y + side * d * s.ux);
      if (!r2vInkAt(scanned, x, y)) continue;
      visit(std::int64_t(x), std::int64_t(y));
      return;
    }
  }
}

// Whether the stroke stands for part of a letter left whole: more than half of its samples whose
// pen covers ink lie on such a letter's ink.
bool StrokeOfLetterLeftWhole(const R2vPrimitive& p, const TPicture* scanned,
                             const LettersLeftWhole& letters) {
  const double half = PenOf(p) / 2;
  if (!(half > 0)) return false;
  int inked = 0, ofLetter = 0;
  AlongCentreLine(p, [&](const Sample& s) {
    InkAcross(scanned, s, half, [&](std::int64_t x, std::int64_t y) {
      ++inked;
      ofLetter += letters.At(x, y);
    });
  });
  return 2 * ofLetter > inked;
}

// Drops the short strokes that stand for part of a letter left whole; nothing when a picture
// could not be made.
void DropStrokesOfLetters(std::vector<R2vPrimitive>& primitives, TPicture* scanned) {
  TPicture* bodies = rastAllocRegisterImage(scanned);
  TPicture* solids = rastAllocRegisterImage(scanned);
  bool failed = bodies == nullptr || solids == nullptr;
  for (const R2vPrimitive& p : primitives) {
    failed = failed || (p.kind != 0 && DrawEntityBody(bodies, solids, p.kind, p.data) == 0);
  }
  std::vector<std::size_t> shortStrokes;
  for (std::size_t i = 0; i < primitives.size() && !failed; ++i) {
    if (primitives[i].kind != 0 && PenOf(primitives[i]) > 0 && Short(primitives[i]))
      shortStrokes.push_back(i);
  }
  if (!shortStrokes.empty()) {
    LettersLeftWhole letters(scanned, bodies, solids);
    for (const std::size_t i : shortStrokes) {
      const double half = PenOf(primitives[i]) / 2;
      AlongCentreLine(primitives[i], [&](const Sample& s) {
        InkAcross(scanned, s, half, [&](std::int64_t x, std::int64_t y) {
          failed = failed || !letters.Visit(x, y);
        });
      });
    }
    for (const std::size_t i : shortStrokes) {
      if (!failed && StrokeOfLetterLeftWhole(primitives[i], scanned, letters))
        primitives[i].kind = 0;
    }
  }
  if (solids != nullptr) rastFreeImage(solids);
  if (bodies != nullptr) rastFreeImage(bodies);
}

}  // namespace

void r2vDropStrokesOfShapesLeftWhole(std::vector<R2vPrimitive>& primitives, TPicture* scanned) {
  if (scanned == nullptr || scanned->columns == 0 || scanned->rows == 0) return;
  DropStrokesOfLetters(primitives, scanned);
}
