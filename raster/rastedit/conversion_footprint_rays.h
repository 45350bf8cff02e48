// The rays a written stroke's footprint walks across its ink: from a point of the centre-line
// out to the side, every half pixel (a quarter along a round end), each pixel the ray meets kept
// once with how far out the ray first and last met it. A stroke's rays are many and close (two
// a pixel along the line, each meeting most of its pixels twice), so the selection's pixels they
// read are copied once, a tile's row word at a time, into a window about a stretch of the line,
// and each ray reads its bits there; the pixels each ray meets and the roundings that place them
// stay those of a point-by-point walk over the picture.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/picture/mask_tables.h"
#include "raster/picture/tpicture.h"

namespace footprint_rays {

// A point of a centre-line and the unit direction of travel there.
struct Sample {
  double x, y, ux, uy;
};

// A pixel's column and row. The positions the footprint looks at stay within its farthest
// position and its reach of the picture, so the integers hold them exactly.
struct PixelXY {
  std::int64_t x, y;
  bool operator==(const PixelXY&) const = default;
};

// std::round(v) (halves away from zero) as an integer, without branches: the rays meet halves and
// fractions either side of them in no order a processor can foresee.
[[gnu::always_inline]] inline std::int64_t RoundToPixel(double v) {
  const std::int64_t whole = std::int64_t(v);
  const double fraction = v - double(whole);
  return whole + std::int64_t(fraction >= 0.5) - std::int64_t(fraction <= -0.5);
}

// The pixel `d` pixels across the centre-line from the sample (to the right of the direction
// of travel, with rows counting down).
[[gnu::always_inline]] inline PixelXY PixelAcross(const Sample& s, double d) {
  return {RoundToPixel(s.x - d * s.uy), RoundToPixel(s.y + d * s.ux)};
}

// One pixel a ray met: how far out the ray first and last met it, and whether it is black.
struct RayPixel {
  double first, last;
  PixelXY pixel;
  bool black;
};

// A copy of the selection's pixels over a box of the page (outside the picture white), read a
// tile's row word at a time.
class InkWindow {
 public:
  // Copies columns left .. right and rows top .. bottom of the picture.
  void Read(const TPicture* picture, std::int64_t left, std::int64_t top, std::int64_t right,
            std::int64_t bottom);
  // Whether a pixel of the box is black.
  bool Black(PixelXY pixel) const {
    assert(pixel.x >= left_ && pixel.x <= right_ && pixel.y >= top_ && pixel.y <= bottom_);
    const std::int64_t tile = (pixel.x >> 5) - firstTile_;
    return (words_[std::size_t((pixel.y - top_) * stride_ + tile)] &
            PixelMaskTable[std::size_t(pixel.x & 31)]) != 0;
  }

 private:
  std::int64_t left_ = 0, top_ = 0, right_ = -1, bottom_ = -1;
  std::int64_t firstTile_ = 0, stride_ = 0;  // the box's first tile column, words a row
  std::vector<std::uint32_t> words_;
};

// A box of pixels, its edge columns and rows included.
struct PixelBox {
  std::int64_t left, top, right, bottom;
};

// Pixels of a box marked one by one, kept a tile's row word at a time in the picture's own bit
// order, so that they are set in a picture, or read against it, a word at a time.
class PixelMarks {
 public:
  // Empties the marks and makes them cover the box.
  void Reset(const PixelBox& box);
  void Mark(PixelXY pixel) {
    assert(pixel.x >= box_.left && pixel.x <= box_.right && pixel.y >= box_.top &&
           pixel.y <= box_.bottom);
    const std::int64_t tile = (pixel.x >> 5) - firstTile_;
    words_[std::size_t((pixel.y - box_.top) * stride_ + tile)] |=
        PixelMaskTable[std::size_t(pixel.x & 31)];
  }
  // Calls visit(row, tile column, word) for every word that holds a mark, row by row.
  template <typename Visit>
  void ForEachWord(Visit visit) const {
    for (std::int64_t row = 0; row <= box_.bottom - box_.top; ++row) {
      const std::uint32_t* words = words_.data() + row * stride_;
      for (std::int64_t tile = 0; tile < stride_; ++tile) {
        if (words[tile] != 0) visit(box_.top + row, firstTile_ + tile, words[tile]);
      }
    }
  }
  // The column within its tile of each pixel a word's single bit stands for (the bit counted
  // from the lowest).
  static std::int64_t ColumnOfBit(int bit) { return kColumnOfBit[std::size_t(bit)]; }

 private:
  static const std::array<std::int64_t, 32> kColumnOfBit;
  PixelBox box_{0, 0, -1, -1};
  std::int64_t firstTile_ = 0, stride_ = 0;
  std::vector<std::uint32_t> words_;
};

// The box of pixels that rays of up to `limit` pixels across samples, either side, meet, grown
// sample by sample.
class RaysBox {
 public:
  explicit RaysBox(double limit) : limit_(limit) {}
  void Add(const Sample& s) {
    // A ray's pixel lies within half a pixel of its point, and the point within `limit` of the
    // sample along each axis by the ray's share of it; a pixel more each side takes up what the
    // floating point of the points' positions may add.
    constexpr double kSlack = 1.0;
    const double across = std::fabs(limit_ * s.uy) + kSlack;
    const double down = std::fabs(limit_ * s.ux) + kSlack;
    left_ = std::min(left_, s.x - across), right_ = std::max(right_, s.x + across);
    top_ = std::min(top_, s.y - down), bottom_ = std::max(bottom_, s.y + down);
  }
  // Rounded outwards once: the least of the samples' edges rounded down is the least of each
  // edge rounded down, and so for the others.
  PixelBox Box() const {
    return {std::int64_t(std::floor(left_)), std::int64_t(std::floor(top_)),
            std::int64_t(std::ceil(right_)), std::int64_t(std::ceil(bottom_))};
  }

 private:
  double limit_;
  double left_ = std::numeric_limits<double>::max(), top_ = std::numeric_limits<double>::max();
  double right_ = std::numeric_limits<double>::lowest();
  double bottom_ = std::numeric_limits<double>::lowest();
};

// The pixels one ray met, in order, each once. Its room is kept from ray to ray.
class Ray {
 public:
  const RayPixel* begin() const { return pixels_.data(); }
  const RayPixel* end() const { return pixels_.data() + count_; }
  std::size_t size() const { return count_; }

  // Empties the ray with room for `most` pixels, and answers where the first goes.
  RayPixel* Start(std::size_t most) {
    if (pixels_.size() < most) pixels_.resize(most);
    count_ = 0;
    return pixels_.data();
  }
  // Ends the ray at `end` (one past its last pixel).
  void Finish(const RayPixel* end) { count_ = std::size_t(end - pixels_.data()); }

 private:
  std::vector<RayPixel> pixels_;
  std::size_t count_ = 0;
};

// A new pixel a ray meets `d` pixels out joins it at `next`, which moves on past it. False
// when the look ends there: at the first white pixel beyond `whiteEnds` pixels.
template <typename Black>
[[gnu::always_inline]] inline bool NewRayPixel(const Black& black, PixelXY pixel, double d,
                                               double whiteEnds, RayPixel*& next) {
  const bool ink = black(pixel);
  *next++ = {d, d, pixel, ink};
  return ink || !(d > whiteEnds);
}

// One point of a ray, `d` pixels out, on `pixel`: a pixel met before it runs on, or a new one
// joins the ray (from `first` to `next`, one past the last), as NewRayPixel has it.
template <typename Black>
[[gnu::always_inline]] inline bool RayStep(const Black& black, PixelXY pixel, double d,
                                           double whiteEnds, const RayPixel* first,
                                           RayPixel*& next) {
  if (next != first && next[-1].pixel == pixel) {
    next[-1].last = d;
    return true;
  }
  return NewRayPixel(black, pixel, d, whiteEnds, next);
}

// The most points a ray up to `limit` pixels in steps of `step` holds.
inline std::size_t RayPoints(double limit, double step) {
  return limit >= 0 ? std::size_t(limit / step) + 2 : 1;
}

// The pixels one ray across the sample meets (side 1: to the right of the direction of travel,
// -1 the left), from the centre-line outwards to `limit` pixels in steps of `step`, each once
// and in order, `black(pixel)` telling whether it is black. The look ends early at the first
// white pixel beyond `whiteEnds` pixels.
template <typename Black>
void Look(const Black& black, const Sample& s, double side, double limit, double step, Ray& met,
          double whiteEnds) {
  RayPixel* const first = met.Start(RayPoints(limit, step));
  RayPixel* next = first;
  for (double d = 0; d <= limit; d += step) {
    if (!RayStep(black, PixelAcross(s, side * d), d, whiteEnds, first, next)) break;
  }
  met.Finish(next);
}

#if defined(__SSE2__)
// The pixels of two points at once, [x, y] of a and of b, each coordinate rounded as
// RoundToPixel rounds it: truncated, then a whole pixel on where the fraction reaches a half.
// The points lie within 32-bit pixels (a footprint's positions stay within its farthest
// position and its reach), where truncating to 32 bits is truncating to 64.
[[gnu::always_inline]] inline __m128i RoundToPixels(__m128d a, __m128d b) {
  const __m128i wholeA = _mm_cvttpd_epi32(a), wholeB = _mm_cvttpd_epi32(b);
  const __m128d fractionA = _mm_sub_pd(a, _mm_cvtepi32_pd(wholeA));
  const __m128d fractionB = _mm_sub_pd(b, _mm_cvtepi32_pd(wholeB));
  const __m128d half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5);
  // Each comparison's 64-bit mask, all ones where it holds, as one 32-bit -1 a coordinate.
  const auto lanes = [](__m128d maskA, __m128d maskB) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castpd_ps(maskA), _mm_castpd_ps(maskB), _MM_SHUFFLE(2, 0, 2, 0)));
  };
  const __m128i up = lanes(_mm_cmpge_pd(fractionA, half), _mm_cmpge_pd(fractionB, half));
  const __m128i down =
      lanes(_mm_cmple_pd(fractionA, minusHalf), _mm_cmple_pd(fractionB, minusHalf));
  return _mm_add_epi32(_mm_sub_epi32(_mm_unpacklo_epi64(wholeA, wholeB), up), down);
}
#endif

// The two rays across the sample, to the left and to the right, as Look walks each: the points
// at one distance either side share their offsets from the sample (x - d uy and y + d ux to the
// right, x + d uy and y - d ux to the left, as Look's -d gives them exactly), and where the
// processor has SSE2 the four coordinates are rounded at once.
template <typename Black>
void LookBothSides(const Black& black, const Sample& s, double limit, double step,
                   double whiteEnds, Ray& left, Ray& right) {
  RayPixel* const leftFirst = left.Start(RayPoints(limit, step));
  RayPixel* const rightFirst = right.Start(RayPoints(limit, step));
  RayPixel* leftNext = leftFirst;
  RayPixel* rightNext = rightFirst;
  bool leftOn = true, rightOn = true;
#if defined(__SSE2__)
  const __m128d centre = _mm_set_pd(s.y, s.x), way = _mm_set_pd(-s.ux, s.uy);
  alignas(16) std::int32_t pixels[4];  // the right ray's x and y, then the left's
  // The pixels of the point before, compared with this point's at once: a ray still looking
  // ended its last pixel there, so a point on the same pixel runs that pixel on. No pixel
  // before the first point (the positions stay far within 32 bits).
  __m128i before = _mm_set1_epi32(std::numeric_limits<std::int32_t>::min());
  constexpr int kRightSame = 0x00FF, kLeftSame = 0xFF00;
  for (double d = 0; d <= limit && (leftOn || rightOn); d += step) {
    const __m128d offset = _mm_mul_pd(_mm_set1_pd(d), way);
    const __m128i now = RoundToPixels(_mm_sub_pd(centre, offset), _mm_add_pd(centre, offset));
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi32(now, before));
    before = now;
    if ((same & kRightSame) != kRightSame || (same & kLeftSame) != kLeftSame)
      _mm_store_si128(reinterpret_cast<__m128i*>(pixels), now);
    if (rightOn) {
      if ((same & kRightSame) == kRightSame)
        rightNext[-1].last = d;
      else
        rightOn = NewRayPixel(black, {pixels[0], pixels[1]}, d, whiteEnds, rightNext);
    }
    if (leftOn) {
      if ((same & kLeftSame) == kLeftSame)
        leftNext[-1].last = d;
      else
        leftOn = NewRayPixel(black, {pixels[2], pixels[3]}, d, whiteEnds, leftNext);
    }
  }
#else
  for (double d = 0; d <= limit && (leftOn || rightOn); d += step) {
    const double across = d * s.uy, down = d * s.ux;
    if (rightOn)
      rightOn = RayStep(black, {RoundToPixel(s.x - across), RoundToPixel(s.y + down)}, d,
                        whiteEnds, rightFirst, rightNext);
    if (leftOn)
      leftOn = RayStep(black, {RoundToPixel(s.x + across), RoundToPixel(s.y - down)}, d,
                       whiteEnds, leftFirst, leftNext);
  }
#endif
  left.Finish(leftNext);
  right.Finish(rightNext);
}

// The pixels a ray walked for one sample (`shape`, as LookBothSides walks it where every pixel
// is black) meets from another sample whose rays meet the same pixels moved `dx` columns and
// `dy` rows, as LookBothSides walks them over `black` with the look ending at the first white
// pixel beyond `whiteEnds` pixels: a ray ended at a pixel met first beyond `whiteEnds` that is
// white ran on no farther, and that pixel was met at its first distance only.
template <typename Black>
[[gnu::always_inline]] inline void WalkMoved(const Black& black, const Ray& shape,
                                             std::int64_t dx, std::int64_t dy, double whiteEnds,
                                             Ray& met) {
  RayPixel* next = met.Start(shape.size());
  for (const RayPixel& p : shape) {
    const PixelXY pixel{p.pixel.x + dx, p.pixel.y + dy};
    const bool ink = black(pixel);
    *next = p;
    next->pixel = pixel;
    next->black = ink;
    ++next;
    if (!ink && p.first > whiteEnds) {
      next[-1].last = p.first;
      break;
    }
  }
  met.Finish(next);
}

// The rays of the samples along a level or an upright line. Every sample of a level line lies
// on the line's one row position and every ray's offsets from its sample are the same, so each
// sample's rays meet the same rows at the same distances as any other's, in the column of the
// sample's own position (an upright line's: the same columns, in the sample's row), exactly as
// LookBothSides rounds them. They are walked once; a sample's rays only read their pixels.
class SharedRays {
 public:
  // The rays of `s` as LookBothSides walks them up to `limit` pixels in steps of `step` where
  // every pixel is black. `level`: the line runs along a row (its direction's uy is 0), else
  // along a column (ux is 0).
  SharedRays(const Sample& s, double limit, double step, bool level)
      : level_(level), walkedAlong_(Along(s)) {
    LookBothSides([](PixelXY) { return true; }, s, limit, step, limit, left_, right_);
  }
  // The column (level) or the row (upright) that the sample's rays run along.
  std::int64_t Along(const Sample& s) const { return RoundToPixel(level_ ? s.x : s.y); }
  // The sample's two rays, as LookBothSides walks them over `black` with the look ending at the
  // first white pixel beyond `whiteEnds` pixels.
  template <typename Black>
  void Look(const Black& black, const Sample& s, double whiteEnds, Ray& left, Ray& right) const {
    const std::int64_t moved = Along(s) - walkedAlong_;
    const std::int64_t dx = level_ ? moved : 0, dy = level_ ? 0 : moved;
    WalkMoved(black, left_, dx, dy, whiteEnds, left);
    WalkMoved(black, right_, dx, dy, whiteEnds, right);
  }

 private:
  bool level_;
  std::int64_t walkedAlong_;
  Ray left_, right_;
};

// The rays of the samples along a straight line at any slope. A ray's point `d` pixels out lies
// at the same offset from every sample (-d uy, d ux to the right, d uy, -d ux to the left, as
// LookBothSides computes them), so its column is the sample's whole column (the floor of its x)
// and the rounding of the sample's fraction of a pixel past it plus the offset: that rounding
// steps up where the fraction passes the point at which the offset's fraction reaches a half,
// and so for its row. Samples whose fractions lie between the same such steps, across and down
// (in the same cell), meet the same pixels at the same distances, moved by their whole columns
// and rows: each cell's rays are walked once, for the first sample found in it, and a sample's
// rays only read their pixels. Where a sample's fraction lies within kClear of a step, the
// floating point of a point's position could decide its rounding (and a half rounds away from
// zero, unlike a move): that sample is walked on its own.
class TranslatedRays {
 public:
  // Where a sample lies among the cells: its cell (kNoCell within kClear of a step) and its
  // whole column and row.
  struct Place {
    std::int64_t cell, x, y;
    bool operator==(const Place&) const = default;
  };
  static constexpr std::int64_t kNoCell = -1;

  // For the samples of a line in the direction of `s`, their rays up to `limit` pixels in steps
  // of `step`.
  TranslatedRays(const Sample& s, double limit, double step)
      : limit_(limit), step_(step) {
    std::vector<double> columns, rows;
    for (double d = 0; d <= limit; d += step) {
      // LookBothSides's offsets: d uy across and d ux down, subtracted to the right across and
      // to the left down, added on the other sides.
      const double across = d * s.uy, down = d * s.ux;
      for (const double fraction : {across - 0.5, -across - 0.5})
        columns.push_back(Fraction(fraction));
      for (const double fraction : {-down - 0.5, down - 0.5})
        rows.push_back(Fraction(fraction));
    }
    columnSteps_ = Steps(std::move(columns));
    rowSteps_ = Steps(std::move(rows));
    const std::size_t cells = std::size_t(columnSteps_.Cells() * rowSteps_.Cells());
    if (limit >= 0 && cells <= kMostCells) cells_.assign(cells, -1);
  }

  Place PlaceOf(const Sample& s) const {
    const std::int64_t x = Floor(s.x), y = Floor(s.y);
    if (cells_.empty()) return {kNoCell, x, y};
    const std::int64_t column = columnSteps_.Between(s.x - double(x));
    const std::int64_t row = rowSteps_.Between(s.y - double(y));
    return {column < 0 || row < 0 ? kNoCell : column * rowSteps_.Cells() + row, x, y};
  }

  // The sample's two rays (at `place`), as LookBothSides walks them over `black` with the look
  // ending at the first white pixel beyond `whiteEnds` pixels.
  template <typename Black>
  void Look(const Black& black, const Sample& s, const Place& place, double whiteEnds, Ray& left,
            Ray& right) {
    if (place.cell == kNoCell) {
      LookBothSides(black, s, limit_, step_, whiteEnds, left, right);
      return;
    }
    std::int32_t& walked = cells_[std::size_t(place.cell)];
    if (walked < 0) {
      walked = std::int32_t(shapes_.size());
      Shape& shape = shapes_.emplace_back();
      shape.x = place.x, shape.y = place.y;
      LookBothSides([](PixelXY) { return true; }, s, limit_, step_, limit_, shape.left,
                    shape.right);
    }
    const Shape& shape = shapes_[std::size_t(walked)];
    WalkMoved(black, shape.left, place.x - shape.x, place.y - shape.y, whiteEnds, left);
    WalkMoved(black, shape.right, place.x - shape.x, place.y - shape.y, whiteEnds, right);
  }

 private:
  // How far a sample's fraction of a pixel must lie from a step for the rounding of every point
  // to be the exact one: far more than the floating point of positions within 2^24 pixels (and
  // of the steps themselves) may add.
  static constexpr double kClear = 1.0 / (1 << 20);
  // The most cells kept: a pen far wider than any drawing's has its every sample walked.
  static constexpr std::size_t kMostCells = 1 << 16;

  // The whole pixel at or below `v`, for positions within the footprint's reach.
  static std::int64_t Floor(double v) {
    const std::int64_t whole = std::int64_t(v);
    return whole - std::int64_t(double(whole) > v);
  }
  // The fraction of a pixel past the whole one below `v`, in [0, 1].
  static double Fraction(double v) { return v - std::floor(v); }

  // The fractions of a pixel at which a coordinate's rounding steps, sorted, and for each of
  // kParts equal parts of a pixel the first step at or past its start.
  class Steps {
   public:
    Steps() = default;
    explicit Steps(std::vector<double> at) : at_(std::move(at)) {
      std::sort(at_.begin(), at_.end());
      at_.erase(std::unique(at_.begin(), at_.end()), at_.end());
      std::size_t step = 0;
      for (std::size_t part = 0; part < kParts; ++part) {
        while (step < at_.size() && at_[step] < double(part) / kParts) ++step;
        firstInPart_[part] = std::uint32_t(step);
      }
    }
    // The cells between the steps, the last running round to the first.
    std::int64_t Cells() const { return std::int64_t(at_.size()) + 1; }
    // How many steps lie below the fraction (in [0, 1)), or -1 where it lies within kClear of
    // one (the steps wrap round from 1 to 0).
    std::int64_t Between(double fraction) const {
      std::size_t above = firstInPart_[std::min(kParts - 1, std::size_t(fraction * kParts))];
      while (above < at_.size() && at_[above] < fraction) ++above;
      const double below = above == 0 ? at_.back() - 1 : at_[above - 1];
      const double next = above == at_.size() ? at_.front() + 1 : at_[above];
      if (!(fraction - below > kClear && next - fraction > kClear)) return -1;
      return std::int64_t(above);
    }

   private:
    static constexpr std::size_t kParts = 64;
    std::vector<double> at_;
    std::array<std::uint32_t, kParts> firstInPart_{};
  };

  struct Shape {
    std::int64_t x, y;  // the whole column and row of the sample it was walked for
    Ray left, right;
  };
  double limit_, step_;
  Steps columnSteps_, rowSteps_;
  std::vector<std::int32_t> cells_;  // each cell's shape, or -1 before a sample in it is walked
  std::vector<Shape> shapes_;
};

}  // namespace footprint_rays
