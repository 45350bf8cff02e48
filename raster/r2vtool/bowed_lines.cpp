#include "raster/r2vtool/bowed_lines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/r2v_point.h"

namespace {

constexpr double kUnit = 1024;
// Pixels beyond the half pen that the look across reaches on either side.
constexpr double kReach = 3;
// Pixels the ink across may be wider than the pen and still be the line's own stroke.
constexpr double kWiderThanPen = 2;
constexpr double kStepAcross = 0.5;
// Pixels the ink across may differ from its usual width along the line and still show its centre.
constexpr double kWidthSlack = 1;
// Pixels between the looks across, along the line.
constexpr double kStepAlong = 2;
// The stretch a departure must hold over, in pens and at the least in pixels.
constexpr double kStretchPens = 10;
constexpr double kShortestStretch = 60;
// Pixels: the least departure that splits a line.
constexpr double kLeastDeparture = 1;

struct Sample {
  double t, d, width;
};

// The middle of the line's own ink across it at `at`, as an offset along `normal`; none where the
// ink there is no stroke of the line's pen (white, a crossing, a junction).
std::optional<Sample> InkMiddle(const TPicture* picture, R2vPoint at, R2vPoint normal, double pen) {
  const double half = pen / 2, reach = half + kReach;
  std::optional<Sample> best;
  double bestOff = half + 1;
  for (double d = -reach; d <= reach;) {
    const auto black = [&](double k) {
      const R2vPoint p = at + normal * k;
      return r2vInkAt(picture, p.x, p.y);
    };
    if (!black(d)) {
      d += kStepAcross;
      continue;
    }
    const double first = d;
    while (d <= reach && black(d)) d += kStepAcross;
    const double last = d - kStepAcross;
    // A run cut by the reach may go on beyond it: its middle is unknown.
    if (first <= -reach || d > reach || last - first > pen + kWiderThanPen) continue;
    const double off = first <= 0 && last >= 0 ? 0 : std::min(std::fabs(first), std::fabs(last));
    if (off <= bestOff) bestOff = off, best = Sample{0, (first + last) / 2, last - first};
  }
  return best;
}

// The ink's centre at t: the straight fit of the samples within `stretch` of it (half a stretch
// each side); none where too few of them were read.
std::optional<double> CentreAt(const std::vector<Sample>& samples, double t, double stretch) {
  const auto from = std::lower_bound(samples.begin(), samples.end(), t - stretch / 2,
                                     [](const Sample& s, double v) { return s.t < v; });
  double n = 0, st = 0, sd = 0, stt = 0, std_ = 0;
  for (auto s = from; s != samples.end() && s->t <= t + stretch / 2; ++s) {
    const double x = s->t - t;
    n += 1, st += x, sd += s->d, stt += x * x, std_ += x * s->d;
  }
  if (n < stretch / kStepAlong / 2) return std::nullopt;
  const double det = n * stt - st * st;
  if (!(det > 0)) return sd / n;
  // The fit's value at t itself (x = 0).
  return (stt * sd - st * std_) / det;
}

struct Vertex {
  double t, d;
  // Whether the stroke is plain about it (read at its own width on every look within a pen and
  // the reach): a split there leaves the joint of two lines on the stroke alone, away from the
  // heads and strokes that meet it.
  bool plain;
};

// Splits [a, b] where the smoothed centre leaves their chord most, while both sides stay `shortest`
// long; the vertices between go to `out` in order.
void Split(const std::vector<Vertex>& centres, std::size_t a, std::size_t b, double limit,
           double shortest, std::vector<Vertex>& out) {
  const Vertex& va = centres[a];
  const Vertex& vb = centres[b];
  double worst = limit;
  std::size_t at = 0;
  for (std::size_t i = a + 1; i < b; ++i) {
    const Vertex& v = centres[i];
    if (!v.plain || v.t - va.t < shortest || vb.t - v.t < shortest) continue;
    const double chord = va.d + (vb.d - va.d) * (v.t - va.t) / (vb.t - va.t);
    if (std::fabs(v.d - chord) > worst) worst = std::fabs(v.d - chord), at = i;
  }
  if (at == 0) return;
  Split(centres, a, at, limit, shortest, out);
  out.push_back(centres[at]);
  Split(centres, at, b, limit, shortest, out);
}

// The pieces that follow the line's stroke; empty where the line stays as it is.
std::vector<R2vPrimitive> Follow(const R2vPrimitive& line, const TPicture* picture) {
  const R2vPoint a{line.data[0] / kUnit, line.data[1] / kUnit};
  const R2vPoint b{line.data[2] / kUnit, line.data[3] / kUnit};
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const double pen = std::max(line.data[4] / kUnit, 1.0);
  const double stretch = std::max(kStretchPens * pen, kShortestStretch);
  // No split leaves both pieces two stretches long.
  if (!(length >= 4 * stretch)) return {};
  const R2vPoint u = (b - a) * (1 / length), normal{-u.y, u.x};
  std::vector<Sample> read, samples;
  for (double t = 0; t <= length; t += kStepAlong) {
    if (auto s = InkMiddle(picture, a + u * t, normal, pen)) s->t = t, read.push_back(*s);
  }
  const auto looks = static_cast<std::size_t>(length / kStepAlong) + 1;
  if (read.empty()) return {};
  // Only the stroke's own width tells where its centre runs: where ink meets it on one side (a
  // head, a stroke joining at a slant) the run across widens and its middle moves off.
  std::vector<double> widths;
  for (const Sample& s : read) widths.push_back(s.width);
  std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2),
                   widths.end());
  const double usual = widths[widths.size() / 2];
  std::vector<char> own(looks, 0);
  for (const Sample& s : read) {
    if (std::fabs(s.width - usual) > kWidthSlack) continue;
    samples.push_back(s);
    own[std::min(looks - 1, static_cast<std::size_t>(std::lround(s.t / kStepAlong)))] = 1;
  }
  const auto around = static_cast<std::size_t>(std::ceil((pen + kReach) / kStepAlong));
  std::vector<Vertex> centres;
  for (double t = 0; t < length + kStepAlong; t += kStepAlong) {
    const double at = std::min(t, length);
    const auto look = std::min(looks - 1, static_cast<std::size_t>(std::lround(at / kStepAlong)));
    bool plain = look >= around && look + around < looks;
    for (std::size_t k = look >= around ? look - around : 0; plain && k <= look + around; ++k)
      plain = own[k] != 0;
    if (const auto d = CentreAt(samples, at, stretch)) centres.push_back({at, *d, plain});
  }
  // Ends whose ink cannot be read (a junction's crossing) give no chord to judge by.
  if (centres.size() < 2 || centres.front().t > stretch || centres.back().t < length - stretch)
    return {};
  std::vector<Vertex> vertices{centres.front()};
  Split(centres, 0, centres.size() - 1, kLeastDeparture, 2 * stretch, vertices);
  if (vertices.size() == 1) return {};
  vertices.push_back(centres.back());
  // The outer ends keep their places along the line (where it meets its junctions) and move across
  // onto the ink's centre.
  vertices.front().t = 0;
  vertices.back().t = length;
  std::vector<R2vPrimitive> pieces;
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    R2vPrimitive p = line;
    for (int end = 0; end < 2; ++end) {
      const Vertex& v = vertices[i + std::size_t(end)];
      const R2vPoint q = a + u * v.t + normal * v.d;
      p.data[2 * end] = static_cast<std::int32_t>(std::lround(q.x * kUnit));
      p.data[2 * end + 1] = static_cast<std::int32_t>(std::lround(q.y * kUnit));
    }
    pieces.push_back(p);
  }
  return pieces;
}

}  // namespace

void r2vFollowBowedLines(std::vector<R2vPrimitive>& primitives, const TPicture* picture) {
  if (picture == nullptr) return;
  std::vector<R2vPrimitive> out;
  out.reserve(primitives.size());
  for (const R2vPrimitive& p : primitives) {
    // Plain lines only: a styled or hatch line's pattern runs over its gaps.
    std::vector<R2vPrimitive> pieces =
        p.kind == 1 ? Follow(p, picture) : std::vector<R2vPrimitive>{};
    if (pieces.empty()) {
      out.push_back(p);
    } else {
      out.insert(out.end(), pieces.begin(), pieces.end());
    }
  }
  primitives = std::move(out);
}
