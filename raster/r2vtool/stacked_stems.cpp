#include "raster/r2vtool/stacked_stems.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/picture/ink_across.h"
#include "raster/r2vtool/ink_at.h"

namespace {

// A white stretch no longer than this is a scan's cut in a dash, not a gap between dashes.
constexpr double kLongestCut = 4;
// How far beyond the stroke's reach, pixels, the ink of a flag or a foot is looked for: far
// enough to clear a ragged edge, near enough to miss the figure beside.
constexpr double kBesideFrom = 1, kBesideTo = 3;

struct Stretch {
  double from, to;  // pixels along the line
};

// Whether ink lies across the line at t, within reach of its centre-line.
bool OnStroke(const TPicture* picture, const R2vCentreLine& path, double t, double reach) {
  const R2vPoint p = path.At(t);
  return InkAcrossAny(picture, p.x, p.y, -path.direction.y, path.direction.x,
                      InkWholeSteps(reach));
}

// The line's dashes: its ink stretches, joined across a scan's cuts.
std::vector<Stretch> Dashes(const TPicture* picture, const R2vCentreLine& path, double reach) {
  std::vector<Stretch> dashes;
  const int steps = std::max(1, int(std::ceil(path.length)));
  const double step = path.length / steps;
  for (int i = 0; i <= steps; ++i) {
    const double t = step * i;
    if (!OnStroke(picture, path, t, reach)) continue;
    if (!dashes.empty() && t - dashes.back().to <= kLongestCut + step) {
      dashes.back().to = t;
    } else {
      dashes.push_back({t, t});
    }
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

// Whether ink reaches out beside the stroke near the dash's end at `end`, looking inwards along
// `inwards` (1 or -1) over a few pens.
bool MetAtEnd(const TPicture* picture, const R2vCentreLine& path, double end, int inwards,
              double pen, double reach) {
  const R2vPoint n{-path.direction.y, path.direction.x};
  const double inside = std::max(3 * pen, 6.0);
  for (double a = -pen; a <= inside; a += 0.5) {
    const R2vPoint p = path.At(end + inwards * a);
    for (double s = reach + kBesideFrom; s <= reach + kBesideTo; s += 0.5) {
      if (r2vInkAt(picture, p.x + n.x * s, p.y + n.y * s) ||
          r2vInkAt(picture, p.x - n.x * s, p.y - n.y * s))
        return true;
    }
  }
  return false;
}

}  // namespace

bool r2vDashesAreStems(const TPicture* picture, const R2vCentreLine& path, double pen) {
  if (picture == nullptr || path.arc || !(path.length > 0)) return false;
  pen = std::max(1.0, pen);
  const double reach = pen / 2 + 1;
  const std::vector<Stretch> dashes = Dashes(picture, path, reach);
  int met = 0;
  for (const Stretch& d : dashes) {
    const double own = OwnReach(picture, path, d, reach);
    met += MetAtEnd(picture, path, d.from, 1, pen, own) ||
           MetAtEnd(picture, path, d.to, -1, pen, own);
  }
  return dashes.size() >= 3 && 2 * met > int(dashes.size());
}
