#include "raster/r2vtool/split_corners.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/line_ends.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"

namespace {

// Longest chord of a bend taken for a split corner: a quarter fillet of radius 10 px spans 14 px;
// the junction a line ending beside the corner makes spans about its pen, so with wide pens the
// bend may reach two pens.
constexpr double kLongestBend = 10 * kR2vUnit;
constexpr double kBendPens = 2;
// A longer bent bend, up to the chord of a quarter fillet of radius 14 px, is a split corner only
// where the sides meet on solid ink: that many black pixels within that reach (px) of their
// corner, which a fillet's sides of such a radius leave on the white paper outside it.
constexpr double kLongestInkedBend = 20 * kR2vUnit;
constexpr double kCornerInk = 1.25;
constexpr int kSolidInk = 3;
// A one-pixel pen (recognised 2 px wide or less) drawn round leaves a sharp corner's own pixel
// white: only the pixel beside it on each side is ink there.
constexpr double kThinPen = 2 * kR2vUnit;
constexpr int kThinSolidInk = 2;
// How near a side's end the bend's end must lie: a pen's width and 1.5 px, at most 6 px or one
// and a half pens; and how far from the side's line: half a pen and 2.5 px (the junction of the
// line ending beside the corner draws the bend's end off the side by that much).
constexpr double kEndSlack = 1.5 * kR2vUnit;
constexpr double kLongestEndReach = 6 * kR2vUnit;
constexpr double kEndReachPens = 1.5;
constexpr double kAcrossSlack = 2.5 * kR2vUnit;
// How far beyond the bend's chord the corner may lie from its ends: half a pen and 1 px.
constexpr double kLineSlack = 1 * kR2vUnit;

double PenOf(const VrRecord* r) { return r->width * kR2vUnit / 5; }
double EndReach(const VrRecord* side) {
  const double pen = PenOf(side);
  return std::min(pen + kEndSlack, std::max(kLongestEndReach, kEndReachPens * pen));
}

// The sides' directions within 10 degrees of a right angle.
constexpr double kLargestCosine = 0.1736;

double Distance(R2vPoint a, R2vPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A side ending at the point.
using Side = R2vLineEnd;

R2vPoint EndOf(const Side& side) {
  return side.atStart ? r2vStartInUnits(side.line) : r2vEndInUnits(side.line);
}
R2vPoint FarEndOf(const Side& side) {
  return side.atStart ? r2vEndInUnits(side.line) : r2vStartInUnits(side.line);
}

// Line ends by cells of the longest end reach's size, so that a point's neighbours are in nine cells.
class EndIndex {
 public:
  explicit EndIndex(double cell) : cell_(cell) {}
  void Add(VrRecord* line) {
    cells_[Key(r2vStartInUnits(line), 0, 0)].push_back({line, true});
    cells_[Key(r2vEndInUnits(line), 0, 0)].push_back({line, false});
  }
  // The sides at least 3 chords long with an end within reach of p, or running on past p
  // towards the corner by up to the chord (p lies on the side).
  void SidesAt(const VrRecord* bend, R2vPoint p, double chord, std::vector<Side>* found) const {
    found->clear();
    ForEachNear(p, [&](const Side& side) {
      if (side.line == bend) return;
      const double pen = PenOf(side.line);
      const R2vPoint s = r2vStartInUnits(side.line), e = r2vEndInUnits(side.line);
      const double length = Distance(s, e);
      if (length < 3 * chord) return;
      const double across = std::fabs((e.x - s.x) * (p.y - s.y) - (e.y - s.y) * (p.x - s.x));
      if (across > (pen / 2 + kAcrossSlack) * length) return;
      const double along = (p.x - s.x) * (e.x - s.x) + (p.y - s.y) * (e.y - s.y);
      const bool onSide = along >= 0 && along <= length * length;
      const double reach = Distance(EndOf(side), p);
      if (reach > EndReach(side.line) && !(onSide && reach <= chord)) return;
      found->push_back(side);
    });
  }
  // The ends within `radius` of p (radius no more than the cell).
  void EndsWithin(R2vPoint p, double radius, std::vector<Side>* found) const {
    found->clear();
    ForEachNear(p, [&](const Side& side) {
      if (Distance(EndOf(side), p) <= radius) found->push_back(side);
    });
  }

 private:
  template <typename Visit>
  void ForEachNear(R2vPoint p, Visit visit) const {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const auto cell = cells_.find(Key(p, dx, dy));
        if (cell == cells_.end()) continue;
        for (const Side& side : cell->second) visit(side);
      }
    }
  }
  std::int64_t Key(R2vPoint p, int dx, int dy) const {
    return r2vCellKey(p.x, p.y, cell_, dx, dy);
  }
  double cell_;
  std::unordered_map<std::int64_t, std::vector<Side>> cells_;
};

void MoveEnd(const Side& side, double x, double y) { r2vMoveLineEnd(side.line, side.atStart, x, y); }

// Whether at least `least` black pixels lie within kCornerInk of the point (1/1024 px).
bool OnSolidInk(const TPicture* picture, R2vPoint at, int least) {
  return r2vInkWithin(picture, at.x / kR2vUnit, at.y / kR2vUnit, kCornerInk) >= least;
}

// The cosine of the angle between two lines, and where they cross (false when parallel).
double Cosine(const VrRecord* a, const VrRecord* b) {
  const R2vPoint a0 = r2vStartInUnits(a), a1 = r2vEndInUnits(a);
  const R2vPoint b0 = r2vStartInUnits(b), b1 = r2vEndInUnits(b);
  const double ux = a1.x - a0.x, uy = a1.y - a0.y, vx = b1.x - b0.x, vy = b1.y - b0.y;
  return std::fabs(ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
}
bool Crossing(const VrRecord* a, const VrRecord* b, R2vPoint* at) {
  const R2vPoint a0 = r2vStartInUnits(a), a1 = r2vEndInUnits(a);
  const R2vPoint b0 = r2vStartInUnits(b), b1 = r2vEndInUnits(b);
  const double ux = a1.x - a0.x, uy = a1.y - a0.y, vx = b1.x - b0.x, vy = b1.y - b0.y;
  const double cross = ux * vy - uy * vx;
  if (cross == 0) return false;
  const double t = ((b0.x - a0.x) * vy - (b0.y - a0.y) * vx) / cross;
  *at = {a0.x + t * ux, a0.y + t * uy};
  return true;
}

// The two sides meet at their intersection, `corner`, when it lies within the chord of both bend
// ends (and half a pen and a pixel more, for ends lying on a side); for a long bend, on solid ink
// of `picture`.
bool JoinAtCorner(const Side& a, const Side& b, R2vPoint p, R2vPoint q, double chord,
                  const TPicture* picture, R2vPoint* corner_out) {
  R2vPoint& corner = *corner_out;
  if (Cosine(a.line, b.line) > kLargestCosine || !Crossing(a.line, b.line, &corner)) return false;
  const double pen = std::max(PenOf(a.line), PenOf(b.line));
  const double reach = chord + pen / 2 + kLineSlack;
  if (Distance(corner, p) > reach || Distance(corner, q) > reach) return false;
  const bool shortBend = chord < std::max(kLongestBend, kBendPens * pen);
  const int least = pen <= kThinPen ? kThinSolidInk : kSolidInk;
  if (!shortBend && (picture == nullptr || !OnSolidInk(picture, corner, least))) return false;
  MoveEnd(a, corner.x, corner.y);
  MoveEnd(b, corner.x, corner.y);
  return true;
}

// How far from a line's centre its ink may reach: half its pen and half a pixel.
constexpr double kInkSlack = 0.5 * kR2vUnit;
// Steps along the way from a bend's middle to the corner, 1/4 px.
constexpr double kWhiteStep = 0.25 * kR2vUnit;

double DistanceToLine(const VrRecord* line, R2vPoint at) {
  const R2vPoint s = r2vStartInUnits(line), e = r2vEndInUnits(line);
  const double length = Distance(s, e);
  if (length <= 0) return Distance(s, at);
  return std::fabs((e.x - s.x) * (at.y - s.y) - (e.y - s.y) * (at.x - s.x)) / length;
}

// Whether the sides a and b run on to their corner on ink and white paper lies between a straight
// bend's middle and that corner, clear of the ink of all three lines: the bend does not round the
// corner (a fillet leaves the corner outside it white) but cuts it off (a short hatch line across
// a box's corner), and is a line of its own.
bool CutsCornerOff(const TPicture* picture, const VrRecord* bend, const Side& a, const Side& b,
                   R2vPoint corner) {
  const double pen = std::max(PenOf(a.line), PenOf(b.line));
  if (!OnSolidInk(picture, corner, pen <= kThinPen ? kThinSolidInk : kSolidInk)) return false;
  const R2vPoint p = r2vStartInUnits(bend), q = r2vEndInUnits(bend);
  const R2vPoint middle{(p.x + q.x) / 2, (p.y + q.y) / 2};
  const double way = Distance(middle, corner);
  for (double t = 0; t < way; t += kWhiteStep) {
    const R2vPoint at{middle.x + (corner.x - middle.x) * t / way,
                      middle.y + (corner.y - middle.y) * t / way};
    const bool clear = DistanceToLine(bend, at) > PenOf(bend) / 2 + kInkSlack &&
                       DistanceToLine(a.line, at) > PenOf(a.line) / 2 + kInkSlack &&
                       DistanceToLine(b.line, at) > PenOf(b.line) / 2 + kInkSlack;
    if (clear && !r2vInkAt(picture, at.x / kR2vUnit, at.y / kR2vUnit)) return true;
  }
  return false;
}

// The line cutting the corner off runs on to both sides.
void RunOntoSides(VrRecord* cut, const Side& a, const Side& b) {
  R2vPoint onA{}, onB{};
  if (!Crossing(cut, a.line, &onA) || !Crossing(cut, b.line, &onB)) return;
  r2vMoveLineEnd(cut, true, onA.x, onA.y);
  r2vMoveLineEnd(cut, false, onB.x, onB.y);
}

// Lines crossing at 20 degrees or more: a hatch line meeting a box's side.
constexpr double kObliqueCosine = 0.9397;

// A line ending obliquely at the bend's end p (a hatch line running to a box's side near its
// corner), a side b at the other end q and a side a across b whose end lies where the hatch
// line, run on past p, meets it: the bend is the hatch line's last pixels and the corner between
// the two sides. The hatch line runs on to a, both sides to their corner.
bool HatchEndAtCorner(const EndIndex& ends, const Side& hatch, const Side& b, R2vPoint p,
                      R2vPoint q, double chord, std::vector<Side>* near) {
  const double hatchCosine = Cosine(hatch.line, b.line);
  if (hatchCosine <= kLargestCosine || hatchCosine >= kObliqueCosine) return false;
  const R2vPoint hatchEnd = EndOf(hatch), hatchFar = FarEndOf(hatch);
  if (Distance(hatchEnd, p) > EndReach(hatch.line)) return false;
  ends.EndsWithin(p, chord, near);
  for (const Side& a : *near) {
    if (a.line == hatch.line || a.line == b.line || a.line->style_mark == kR2vHiddenMark) continue;
    if (Distance(r2vStartInUnits(a.line), r2vEndInUnits(a.line)) < 3 * chord) continue;
    if (Cosine(a.line, b.line) > kLargestCosine || Cosine(a.line, hatch.line) >= kObliqueCosine)
      continue;
    R2vPoint meet{}, corner{};
    if (!Crossing(hatch.line, a.line, &meet) || !Crossing(a.line, b.line, &corner)) continue;
    // The meeting point lies beyond the hatch line's end, within the chord of it.
    const bool beyond = (meet.x - hatchEnd.x) * (hatchEnd.x - hatchFar.x) +
                            (meet.y - hatchEnd.y) * (hatchEnd.y - hatchFar.y) >
                        0;
    if (!beyond || Distance(meet, hatchEnd) > chord) continue;
    if (Distance(EndOf(a), meet) > EndReach(a.line)) continue;
    const double pen = std::max(PenOf(a.line), PenOf(b.line));
    const double reach = chord + pen / 2 + kLineSlack;
    if (Distance(corner, q) > reach || Distance(corner, meet) > reach) continue;
    MoveEnd(hatch, meet.x, meet.y);
    MoveEnd(a, corner.x, corner.y);
    MoveEnd(b, corner.x, corner.y);
    return true;
  }
  return false;
}

}  // namespace

void r2vMeetAtSplitCorners(VrDatabaseHandle* handle, const TPicture* picture) {
  std::vector<VrRecord*> sides, bends;
  double cell = kLongestEndReach;
  vrStartRecordScan(handle, (1u << kVrLine) | (1u << kVrJoinedLine) | (1u << kVrArc) |
                                (1u << kVrJoinedArc));
  while (VrRecord* r = vrNextRecord()) {
    if (r->style_mark == kR2vHiddenMark) continue;
    const bool straight = VrKind(r) == kVrLine || VrKind(r) == kVrJoinedLine;
    if (straight) sides.push_back(r), cell = std::max(cell, EndReach(r));
    // A straight piece that long across a corner is a line of its own (a hatch line cutting it).
    const double inked = picture != nullptr && !straight ? kLongestInkedBend : kLongestBend;
    const double longest = std::max(inked, kBendPens * PenOf(r));
    if (Distance(r2vStartInUnits(r), r2vEndInUnits(r)) < longest) {
      bends.push_back(r);
      cell = std::max(cell, longest);
    }
  }
  vrEndRecordScan();
  EndIndex ends(cell);
  for (VrRecord* side : sides) ends.Add(side);
  std::vector<Side> first, second, near;
  for (VrRecord* bend : bends) {
    const R2vPoint p = r2vStartInUnits(bend), q = r2vEndInUnits(bend);
    const double chord = Distance(p, q);
    if (chord <= 0) continue;
    ends.SidesAt(bend, p, chord, &first);
    ends.SidesAt(bend, q, chord, &second);
    bool joined = false, cutsOff = false;
    const bool straight = VrKind(bend) == kVrLine || VrKind(bend) == kVrJoinedLine;
    for (const Side& a : first) {
      for (const Side& b : second) {
        R2vPoint corner{};
        if (a.line == b.line || !JoinAtCorner(a, b, p, q, chord, picture, &corner)) continue;
        joined = true;
        cutsOff = straight && picture != nullptr && CutsCornerOff(picture, bend, a, b, corner);
        if (cutsOff) RunOntoSides(bend, a, b);
        break;
      }
      if (joined) break;
    }
    if (cutsOff) continue;
    // A short bend only: a longer one may be a fillet the hatch line runs into.
    if (!joined && chord < kLongestBend) {
      for (int turn = 0; turn < 2 && !joined; ++turn) {
        const std::vector<Side>& atP = turn == 0 ? first : second;
        const std::vector<Side>& atQ = turn == 0 ? second : first;
        for (std::size_t i = 0; i < atP.size() && !joined; ++i) {
          for (std::size_t j = 0; j < atQ.size() && !joined; ++j) {
            joined = atP[i].line != atQ[j].line &&
                     HatchEndAtCorner(ends, atP[i], atQ[j], turn == 0 ? p : q, turn == 0 ? q : p,
                                      chord, &near);
          }
        }
      }
    }
    if (joined) bend->style_mark = kR2vHiddenMark;
  }
}
