// The ink across a line at a point, read one way for every pass that asks where a stroke lies
// across its centre-line, how wide it is, or whether ink lies beside it.
//
// The looks: along the unit direction `across`, from `reach` before the point to `reach` beyond
// it, kInkLookStep apart: the first stands at -reach, the last at +reach or within a step before
// it, so that a run holding the first look is cut exactly where the reach ends. Passes that must
// look at the point itself give a reach of whole steps (InkWholeSteps): the looks then stand on
// the point and symmetric about it. A look is black where the pixel whose centre lies nearest it
// is (halves away from zero); a look outside the picture is white.
//
// A run is a stretch of consecutive black looks. Its edges are the offsets along `across` of its
// first and last black look (a run of one look is 0 wide; the stroke's own edge lies within a
// step beyond each), and each edge says how the run ends there: at a white look, at the reach's
// outermost look (the run is cut: its ink may go on unseen), or where the next look leaves the
// picture (the ink ends with the picture). The run through the point is the one holding a look
// on it or the looks on both sides of it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "raster/picture/pixel_access.h"
#include "raster/picture/tpicture.h"

// Looks stand half a pixel apart: every pixel a line across a stroke passes is met at least once.
inline constexpr double kInkLookStep = 0.5;

enum class InkRunEnd { kWhite, kReach, kPictureEdge };

struct InkRun {
  double first, last;  // offsets of the first and last black look, first <= last
  InkRunEnd before, after;

  double Width() const { return last - first; }
  double Middle() const { return (first + last) / 2; }
  bool Cut() const { return before == InkRunEnd::kReach || after == InkRunEnd::kReach; }
  // How far the run's nearest look lies from the point: 0 for the run through it.
  double Off() const {
    if (first <= 0 && last >= 0) return 0;
    return std::fmin(std::fabs(first), std::fabs(last));
  }
};

// Whether (x, y) lies nearer a pixel centre of the picture than any centre outside it.
inline bool InkAcrossInside(const TPicture* picture, double x, double y) {
  return x > -0.5 && y > -0.5 && x < double(picture->columns) - 0.5 &&
         y < double(picture->rows) - 0.5;
}

// The whole coordinate nearest v, inside the picture (halves round away from zero): its
// fraction is exact below 2^32.
inline std::uint32_t InkAcrossNearestWhole(double v) {
  const auto whole = static_cast<std::uint32_t>(v);
  return whole + (v - whole >= 0.5 ? 1u : 0u);
}

// The largest reach of whole steps within `reach`.
inline double InkWholeSteps(double reach) {
  return std::floor(reach / kInkLookStep) * kInkLookStep;
}

// The looks across `picture` at (x, y) along (ax, ay) within `reach`, look k at offset
// -reach + k * kInkLookStep, taken one after another: a pixel met by the look before is not read
// again, and the picture's bounds are tested only where an outer look lies outside it.
class InkLooks {
 public:
  InkLooks(const TPicture* picture, double x, double y, double ax, double ay, double reach)
      : picture_(picture), x_(x), y_(y), ax_(ax), ay_(ay), reach_(reach),
        count_(reach >= 0 ? int(std::floor(2 * reach / kInkLookStep)) + 1 : 0) {
    if (count_ == 0) return;
    const double first = Offset(0), last = Offset(count_ - 1);
    inside_ = InkAcrossInside(picture, x + ax * first, y + ay * first) &&
              InkAcrossInside(picture, x + ax * last, y + ay * last);
  }

  // Looks 0 to Count() - 1; none when the reach is below zero.
  int Count() const { return count_; }
  double Offset(int k) const { return -reach_ + kInkLookStep * k; }
  // The last look at or before the point, and the first at or after it (Count() where none).
  int Below() const { return int(std::floor(reach_ / kInkLookStep)); }
  int Above() const { return Offset(Below()) == 0 ? Below() : Below() + 1; }
  bool Inside(int k) {
    if (inside_) return true;
    const double d = Offset(k);
    return InkAcrossInside(picture_, x_ + ax_ * d, y_ + ay_ * d);
  }
  bool Black(int k) {
    const double d = Offset(k), px = x_ + ax_ * d, py = y_ + ay_ * d;
    if (!inside_ && !InkAcrossInside(picture_, px, py)) return false;
    const std::uint32_t column = InkAcrossNearestWhole(px), row = InkAcrossNearestWhole(py);
    if (column != column_ || row != row_) {
      column_ = column, row_ = row;
      black_ = PixelIsBlackTPicture(picture_, column, row);
    }
    return black_;
  }
  // How a run whose outermost black look is k ends beyond it, `way` (1 or -1) outwards.
  InkRunEnd EndBeyond(int k, int way) {
    if (k == (way > 0 ? count_ - 1 : 0)) return InkRunEnd::kReach;
    return Inside(k + way) ? InkRunEnd::kWhite : InkRunEnd::kPictureEdge;
  }

 private:
  const TPicture* picture_;
  double x_, y_, ax_, ay_, reach_;
  int count_;
  bool inside_ = false;
  // No picture is that wide, so the first read is never taken for the one before.
  std::uint32_t column_ = UINT32_MAX, row_ = UINT32_MAX;
  bool black_ = false;
};

// Each run of the looks in a word (bit k: look k is black; looks 0 to `count` - 1, at most 64,
// at offsets `from` + k * kInkLookStep, the first and last the reach's outermost): visit(InkRun)
// in order along the direction. `inside` has bit k set for the looks inside the picture. For
// passes that gather the looks themselves (a level line reads each pixel across once for both
// looks on it).
template <typename Visit>
void InkAcrossRunsOfLooks(std::uint64_t black, std::uint64_t inside, int count, double from,
                          Visit visit) {
  const auto endAt = [&](int k, int way) {
    if (k == (way > 0 ? count - 1 : 0)) return InkRunEnd::kReach;
    return (inside >> (k + way)) & 1 ? InkRunEnd::kWhite : InkRunEnd::kPictureEdge;
  };
  while (black != 0) {
    const int first = std::countr_zero(black);
    const int length = std::countr_one(black >> first);
    const int last = first + length - 1;
    visit(InkRun{from + kInkLookStep * first, from + kInkLookStep * last, endAt(first, -1),
                 endAt(last, 1)});
    black = last >= 63 ? 0 : black & (~std::uint64_t{0} << (last + 1));
  }
}

// Each run of ink across the picture at (x, y) along the unit direction (ax, ay) within `reach`:
// visit(InkRun) in order along the direction.
template <typename Visit>
void InkAcrossRuns(const TPicture* picture, double x, double y, double ax, double ay, double reach,
                   Visit visit) {
  InkLooks looks(picture, x, y, ax, ay, reach);
  const int count = looks.Count();
  if (count <= 64) {
    // Every look into a word, then the runs straight from its bits.
    std::uint64_t black = 0, inside = 0;
    for (int k = 0; k < count; ++k) {
      black |= std::uint64_t{looks.Black(k)} << k;
      inside |= std::uint64_t{looks.Inside(k)} << k;
    }
    InkAcrossRunsOfLooks(black, inside, count, looks.Offset(0), visit);
    return;
  }
  for (int k = 0; k < count;) {
    if (!looks.Black(k)) {
      ++k;
      continue;
    }
    const int first = k;
    while (k + 1 < count && looks.Black(k + 1)) ++k;
    visit(InkRun{looks.Offset(first), looks.Offset(k), looks.EndBeyond(first, -1),
                 looks.EndBeyond(k, 1)});
    k += 2;
  }
}

// The run through the point, read outwards from it only as far as it goes; none where the point's
// look (or either look beside it) is white.
std::optional<InkRun> InkAcrossRunThrough(const TPicture* picture, double x, double y, double ax,
                                          double ay, double reach);

// Keeps the nearest of the runs offered (least Off), the first offered where two lie as near.
struct InkNearestRun {
  std::optional<InkRun> run;
  void Offer(const InkRun& r) {
    if (!run || r.Off() < run->Off()) run = r;
  }
};

// The run nearest the point among those `accept` takes, the first met along the direction where
// two lie as near; none where it takes none.
template <typename Accept>
std::optional<InkRun> InkAcrossNearestRun(const TPicture* picture, double x, double y, double ax,
                                          double ay, double reach, Accept accept) {
  InkNearestRun nearest;
  InkAcrossRuns(picture, x, y, ax, ay, reach, [&](const InkRun& run) {
    if (accept(run)) nearest.Offer(run);
  });
  return nearest.run;
}

// The offset of the black look nearest the point, the one against the direction where two lie as
// near; none where every look is white. Reads outwards from the point and stops at the first.
std::optional<double> InkAcrossNearestLook(const TPicture* picture, double x, double y, double ax,
                                           double ay, double reach);

// Whether any look is black.
inline bool InkAcrossAny(const TPicture* picture, double x, double y, double ax, double ay,
                         double reach) {
  return InkAcrossNearestLook(picture, x, y, ax, ay, reach).has_value();
}
