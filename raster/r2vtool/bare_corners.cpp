#include "raster/r2vtool/bare_corners.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/r2vtool/drawing_scale.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/line_ends.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"

namespace {

// How far short of the corner a side may stop, inches of the drawing (10 px at 300 dpi): the hatch
// line's blob reaches about the hatch line's length across the corner, and a hatch line longer
// than that is written on its own.
constexpr double kLongestRunInches = 1.0 / 30;
// Under this a side already meets its corner.
constexpr double kShortestRun = 1 * kR2vUnit;
// Sides that short are pieces, not a box's sides: inches of the drawing (30 px at 300 dpi).
constexpr double kShortestSideInches = 0.1;
// The sides' directions within 10 degrees of a right angle.
constexpr double kLargestCosine = 0.1736;
// Ink counted within this reach (px) of a point; a one-pixel pen (recognised 2 px wide or less)
// drawn round leaves a sharp corner's own pixel white, so its corner needs less of it.
constexpr double kCornerInk = 1.25;
constexpr double kThinPen = 2 * kR2vUnit;
constexpr int kSolidInk = 3;
constexpr int kThinSolidInk = 2;
// Steps (px) at which a side's run on to the corner is read.
constexpr double kStep = 0.5;

double PenOf(const VrRecord* r) { return r->width * kR2vUnit / 5; }

int InkNear(const TPicture* picture, R2vPoint at) {
  return r2vInkWithin(picture, at.x / kR2vUnit, at.y / kR2vUnit, kCornerInk);
}

// Whether every step from `from` to `to` has ink within the reach.
bool InkedAllTheWay(const TPicture* picture, R2vPoint from, R2vPoint to) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  const int steps = int(std::ceil(length / (kStep * kR2vUnit)));
  for (int i = 0; i <= steps; ++i) {
    const double t = steps == 0 ? 0 : double(i) / steps;
    if (InkNear(picture, from + (to - from) * t) == 0) return false;
  }
  return true;
}

struct End {
  VrRecord* line;
  bool atStart;
  R2vPoint at() const { return atStart ? r2vStartInUnits(line) : r2vEndInUnits(line); }
  R2vPoint far() const { return atStart ? r2vEndInUnits(line) : r2vStartInUnits(line); }
};

// Where the two lines cross; false when parallel.
bool Crossing(const End& a, const End& b, R2vPoint* at) {
  const R2vPoint a0 = a.far(), a1 = a.at(), b0 = b.far(), b1 = b.at();
  const R2vPoint u = a1 - a0, v = b1 - b0;
  const double cross = u.x * v.y - u.y * v.x;
  if (cross == 0) return false;
  const double t = ((b0.x - a0.x) * v.y - (b0.y - a0.y) * v.x) / cross;
  *at = a0 + u * t;
  return true;
}

// How far the corner lies beyond the end along the side's own direction; negative when it lies
// back along the side.
double RunOn(const End& e, R2vPoint corner) {
  const R2vPoint u = e.at() - e.far();
  const double length = std::hypot(u.x, u.y);
  return Dot(corner - e.at(), u) / length;
}

double Cosine(const End& a, const End& b) {
  const R2vPoint u = a.at() - a.far(), v = b.at() - b.far();
  return std::fabs(Dot(u, v)) / (std::hypot(u.x, u.y) * std::hypot(v.x, v.y));
}

double Distance(R2vPoint a, R2vPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void r2vMeetAtBareCorners(VrDatabaseHandle* handle, const TPicture* picture) {
  if (picture == nullptr) return;
  const double longestRun = r2vPixelsOfInches(picture, kLongestRunInches) * kR2vUnit;
  const double shortestSide = r2vPixelsOfInches(picture, kShortestSideInches) * kR2vUnit;
  std::vector<End> sides, others;
  vrStartRecordScan(handle, (1u << kVrLine) | (1u << kVrJoinedLine) | (1u << kVrArc) |
                                (1u << kVrJoinedArc));
  while (VrRecord* r = vrNextRecord()) {
    if (r->style_mark == kR2vHiddenMark) continue;
    const bool straight = VrKind(r) == kVrLine || VrKind(r) == kVrJoinedLine;
    const bool side = straight && Distance(r2vStartInUnits(r), r2vEndInUnits(r)) >= shortestSide;
    for (const bool atStart : {true, false}) (side ? sides : others).push_back({r, atStart});
  }
  vrEndRecordScan();
  // Ends by cells of twice the longest run, so that every end within it of a point lies in the
  // nine cells around the point.
  const double cell = 2 * longestRun;
  std::unordered_map<std::int64_t, std::vector<int>> cells;
  const auto key = [&](R2vPoint p, int dx, int dy) { return r2vCellKey(p.x, p.y, cell, dx, dy); };
  std::vector<End> ends = sides;
  ends.insert(ends.end(), others.begin(), others.end());
  for (int i = 0; i < int(ends.size()); ++i) cells[key(ends[i].at(), 0, 0)].push_back(i);
  const auto endsNear = [&](R2vPoint p, auto visit) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const auto found = cells.find(key(p, dx, dy));
        if (found == cells.end()) continue;
        for (const int i : found->second) visit(i);
      }
    }
  };
  std::vector<char> moved(ends.size(), 0);
  for (int i = 0; i < int(sides.size()); ++i) {
    if (moved[i]) continue;
    const End& a = ends[i];
    int partner = -1;
    R2vPoint corner{};
    endsNear(a.at(), [&](int j) {
      if (partner >= 0 || j <= i || j >= int(sides.size()) || moved[j]) return;
      const End& b = ends[j];
      if (b.line == a.line || Cosine(a, b) > kLargestCosine) return;
      R2vPoint c{};
      if (!Crossing(a, b, &c)) return;
      const double runA = RunOn(a, c), runB = RunOn(b, c);
      if (runA < kShortestRun || runB < kShortestRun || runA > longestRun || runB > longestRun)
        return;
      partner = j, corner = c;
    });
    if (partner < 0) continue;
    const End& b = ends[partner];
    // Nothing else ends at the corner: a third stroke there makes a junction of its own.
    const double reach = std::max(RunOn(a, corner), RunOn(b, corner));
    bool alone = true;
    endsNear(corner, [&](int j) {
      if (ends[j].line != a.line && ends[j].line != b.line &&
          Distance(ends[j].at(), corner) <= reach)
        alone = false;
    });
    const double pen = std::max(PenOf(a.line), PenOf(b.line));
    const int least = pen <= kThinPen ? kThinSolidInk : kSolidInk;
    if (!alone || InkNear(picture, corner) < least || !InkedAllTheWay(picture, a.at(), corner) ||
        !InkedAllTheWay(picture, b.at(), corner))
      continue;
    r2vMoveLineEnd(a.line, a.atStart, corner.x, corner.y);
    r2vMoveLineEnd(b.line, b.atStart, corner.x, corner.y);
    moved[i] = moved[partner] = 1;
  }
}
