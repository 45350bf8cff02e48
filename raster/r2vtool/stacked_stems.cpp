#include "raster/r2vtool/stacked_stems.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "raster/picture/ink_across.h"
#include "raster/r2vtool/ink_at.h"

namespace {

// A white stretch along a stroke is a scan's cut in it when it is no longer than the stroke's own
// ink is wide (a nick across it), and never longer than this, pixels. The white between two rows
// of figures, or between two dashes, is longer than their pen: at 100 dpi the rows of a table
// stand three or four pixels apart, as far as a poor scan may cut a bold stroke.
constexpr double kLongestCut = 4;
// How far beyond the stroke's reach, pixels, the ink of a flag or a foot is looked for: far
// enough to clear a ragged edge, near enough to miss the figure beside.
constexpr double kBesideFrom = 1, kBesideTo = 3;

using Stretch = R2vSpan;

enum class Across { kWhite, kOwn, kCrossing };

// What lies across the line at t, within reach of its centre-line: white, its own ink, or a stroke
// crossing it (the rule between two rows of a table), whose ink runs on beyond the reach and a
// pixel on both sides.
Across AcrossAt(const TPicture* picture, const R2vCentreLine& path, double t, double reach) {
  const R2vPoint p = path.At(t);
  const double ax = -path.direction.y, ay = path.direction.x;
  if (!InkAcrossAny(picture, p.x, p.y, ax, ay, InkWholeSteps(reach))) return Across::kWhite;
  const std::optional<InkRun> through =
      InkAcrossRunThrough(picture, p.x, p.y, ax, ay, InkWholeSteps(reach + 1.5));
  return through && through->first <= -(reach + 1) && through->last >= reach + 1
             ? Across::kCrossing
             : Across::kOwn;
}

// The line's own ink stretches, joined across white no longer than `cut`; a stroke crossing the
// line always ends one.
std::vector<Stretch> InkStretches(const TPicture* picture, const R2vCentreLine& path,
                                  double reach, double cut) {
  std::vector<Stretch> stretches;
  const int steps = std::max(1, int(std::ceil(path.length)));
  const double step = path.length / steps;
  bool crossed = false;
  for (int i = 0; i <= steps; ++i) {
    const double t = step * i;
    const Across across = AcrossAt(picture, path, t, reach);
    crossed = crossed || across == Across::kCrossing;
    if (across != Across::kOwn) continue;
    if (!stretches.empty() && !crossed && t - stretches.back().to <= cut + step) {
      stretches.back().to = t;
    } else {
      stretches.push_back({t, t});
    }
    crossed = false;
  }
  return stretches;
}

// How wide the line's own ink is: across the middle of each of its ink stretches, the run nearest
// the centre-line, the median of them; the pen where none is read.
double OwnWidth(const TPicture* picture, const R2vCentreLine& path,
                const std::vector<Stretch>& stretches, double pen, double reach) {
  std::vector<double> widths;
  for (const Stretch& s : stretches) {
    const R2vPoint p = path.At((s.from + s.to) / 2);
    const std::optional<InkRun> run = InkAcrossNearestRun(
        picture, p.x, p.y, -path.direction.y, path.direction.x, InkWholeSteps(reach),
        [](const InkRun&) { return true; });
    if (run) widths.push_back(run->Width() + kInkLookStep);
  }
  if (widths.empty()) return pen;
  std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
  return widths[widths.size() / 2];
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

R2vStems r2vReadStems(const TPicture* picture, const R2vCentreLine& path, double pen) {
  if (picture == nullptr || path.arc || !(path.length > 0)) return {};
  pen = std::max(1.0, pen);
  const double reach = pen / 2 + 1;
  // The dashes: the ink stretches joined across a scan's cuts.
  const double cut = std::clamp(
      OwnWidth(picture, path, InkStretches(picture, path, reach, 0), pen, reach), 1.0, kLongestCut);
  const std::vector<Stretch> dashes = InkStretches(picture, path, reach, cut);
  int met = 0;
  for (const Stretch& d : dashes) {
    const double own = OwnReach(picture, path, d, reach);
    met += MetAtEnd(picture, path, d.from, 1, pen, own) ||
           MetAtEnd(picture, path, d.to, -1, pen, own);
  }
  if (dashes.size() < 3 || 2 * met <= int(dashes.size())) return {};
  return {true, dashes};
}
