#include "raster/r2vtool/stacked_stems.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "raster/picture/ink_across.h"
#include "raster/r2vtool/ink_at.h"

namespace {

// A white stretch no longer than this is a scan's cut in a dash, not a gap between dashes.
constexpr double kLongestCut = 4;
// How far beyond the stroke's reach, pixels, the ink of a flag or a foot is looked for: far
// enough to clear a ragged edge, near enough to miss the figure beside.
constexpr double kBesideFrom = 1, kBesideTo = 3;

using Stretch = R2vSpan;

enum class Across { kWhite, kOwn, kCrossing };

// What lies across the line at t, within reach of its centre-line: white, its own ink, or a stroke
// crossing it (the rule between two rows of a table), whose ink runs on both sides a pen beyond
// where a flag or a foot is looked for.
Across AcrossAt(const TPicture* picture, const R2vCentreLine& path, double t, double reach,
                double pen) {
  const R2vPoint p = path.At(t);
  const double ax = -path.direction.y, ay = path.direction.x;
  if (!InkAcrossAny(picture, p.x, p.y, ax, ay, InkWholeSteps(reach))) return Across::kWhite;
  const double far = reach + kBesideTo + pen;
  const std::optional<InkRun> through =
      InkAcrossRunThrough(picture, p.x, p.y, ax, ay, InkWholeSteps(far + 0.5));
  return through && through->first <= -far && through->last >= far ? Across::kCrossing
                                                                     : Across::kOwn;
}

// One of the line's own ink stretches, whether a stroke crossing the line abuts it at its start
// and at its end, and whether white lies between it and the one before.
struct Dash {
  Stretch span;
  bool crossedBefore = false, crossedAfter = false, whiteBefore = false;
};

// The line's own ink stretches, joined across a scan's cuts; a stroke crossing the line always
// ends one.
std::vector<Dash> InkStretches(const TPicture* picture, const R2vCentreLine& path, double reach,
                               double pen) {
  std::vector<Dash> dashes;
  const int steps = std::max(1, int(std::ceil(path.length)));
  const double step = path.length / steps;
  bool crossed = false, white = false;
  Across before = Across::kWhite;
  for (int i = 0; i <= steps; ++i) {
    const double t = step * i;
    const Across across = AcrossAt(picture, path, t, reach, pen);
    if (across == Across::kCrossing && before == Across::kOwn) dashes.back().crossedAfter = true;
    crossed = crossed || across == Across::kCrossing;
    white = white || across == Across::kWhite;
    if (across == Across::kOwn) {
      if (!dashes.empty() && !crossed && t - dashes.back().span.to <= kLongestCut + step) {
        dashes.back().span.to = t;
        dashes.back().crossedAfter = false;
      } else {
        dashes.push_back({{t, t}, before == Across::kCrossing, false, white});
      }
      crossed = white = false;
    }
    before = across;
  }
  return dashes;
}

// How far the dash's own ink reaches from the centre-line across its middle, and a pixel, at most
// `reach`: a figure's stem may be thinner than the pen the line takes from all its dashes, and
// its flag then lies within that pen's reach.
double OwnReach(const TPicture* picture, const R2vCentreLine& path, const Stretch& dash,
                double reach) {
  const R2vPoint p = path.At((dash.from + dash.to) / 2), n{-path.direction.y, path.direction.x};
  double own = 0;
  for (const int side : {1, -1}) {
    double s = 0;
    while (s + 0.5 <= reach && r2vInkAt(picture, p.x + side * n.x * (s + 0.5),
                                        p.y + side * n.y * (s + 0.5)))
      s += 0.5;
    own = std::max(own, s);
  }
  return std::min(reach, own + 1);
}

// Whether ink reaches out beside the stroke near the dash's end at `end`, beyond its own reach
// `own`, looking inwards along `inwards` (1 or -1) over a few pens, from a pen beyond the end, or
// from a pen inside it where a stroke crossing the line abuts it (`crossed`): beside a crossing
// the ink is that stroke's, no flag nor foot.
bool MetAtEnd(const TPicture* picture, const R2vCentreLine& path, double end, int inwards,
              double pen, double reach, double own, bool crossed) {
  const R2vPoint n{-path.direction.y, path.direction.x};
  const double inside = std::max(3 * pen, 6.0);
  for (double a = crossed ? pen : -pen; a <= inside; a += 0.5) {
    if (AcrossAt(picture, path, end + inwards * a, reach, pen) == Across::kCrossing) continue;
    const R2vPoint p = path.At(end + inwards * a);
    for (double s = own + kBesideFrom; s <= own + kBesideTo; s += 0.5) {
      if (r2vInkAt(picture, p.x + n.x * s, p.y + n.y * s) ||
          r2vInkAt(picture, p.x - n.x * s, p.y - n.y * s))
        return true;
    }
  }
  return false;
}

}  // namespace

R2vStems r2vReadStems(const TPicture* picture, const R2vCentreLine& path, double pen) {
  if (picture == nullptr || path.arc || !(path.length > 0)) return {};
  pen = std::max(1.0, pen);
  const double reach = pen / 2 + 1;
  // The dashes: the ink stretches joined across a scan's cuts.
  const std::vector<Dash> dashes = InkStretches(picture, path, reach, pen);
  int met = 0, apart = 0;
  for (const Dash& d : dashes) {
    const double own = OwnReach(picture, path, d.span, reach);
    met += MetAtEnd(picture, path, d.span.from, 1, pen, reach, own, d.crossedBefore) ||
           MetAtEnd(picture, path, d.span.to, -1, pen, reach, own, d.crossedAfter);
    apart += &d != &dashes.front() && d.whiteBefore;
  }
  // Stems stand apart, white between some of them: strokes crossing a line alone do not divide
  // it.
  if (dashes.size() < 3 || 2 * met <= int(dashes.size()) || apart == 0) return {};
  R2vStems stems{true, {}};
  for (const Dash& d : dashes) stems.spans.push_back(d.span);
  return stems;
}
