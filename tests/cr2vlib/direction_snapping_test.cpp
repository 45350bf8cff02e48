// Direction, grid and hatch snapping on extended-integer fixture databases: the tolerances of
// turning a line to a rectify direction, grid lines about the origin, hatch spacing found and
// written back, arcs refitted between axis-parallel lines and the composed records settled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/direction_snapping.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/extended_integer_conversion.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_direction_snapping_test {

namespace {

constexpr double kDegree = M_PI / 180;
constexpr int kPx = 1024;

using DirectionSnappingTest = Cr2vTest;

// The rectify list of pairs {origin}, {angle in radians, spacing}.
struct Rectify {
  explicit Rectify(std::vector<geoPoint> v) : vertices(std::move(v)) {
    list.count = static_cast<std::int32_t>(vertices.size());
    list.vertices = vertices.data();
  }
  std::vector<geoPoint> vertices;
  geoPolyline list{};
};

// A line of the given pixel count whose direction, in pixel coordinates (y down), lies at the
// angle; its point at (x, y). Set after the conversion, as the fit would have left them.
void Shape(VrRecord* line, int x, int y, int count, double pixelDegrees) {
  line->link.mid_x = x * kPx;
  line->link.mid_y = y * kPx;
  line->link.regression->n = static_cast<std::uint32_t>(count);
  q15_direction(static_cast<int>(std::lround(std::cos(pixelDegrees * kDegree) * 32767)),
                static_cast<int>(std::lround(std::sin(pixelDegrees * kDegree) * 32767)),
                &line->link.dir_x, &line->link.dir_y);
}

// The Q15 direction, in pixel coordinates, of a pair at the angle as displayed.
std::pair<std::int16_t, std::int16_t> PairDirection(double degrees) {
  std::int16_t x = 0, y = 0;
  q15_direction(static_cast<int>(std::cos(-degrees * kDegree) * 32767),
                static_cast<int>(std::sin(-degrees * kDegree) * 32767), &x, &y);
  return {x, y};
}

void SnapDirections(const Rectify& r, int hatch = 0) {
  r2vSnapDirections(10.0, 0, 10.0, 0, &r.list, hatch);
}

TEST_F(DirectionSnappingTest, LinesTurnToADirectionWithinBothTolerances) {
  struct Case {
    const char* name;
    int count;
    double lineDegrees;  // pixel coordinates
    double pairDegrees;  // as displayed
    bool snaps;
  } cases[] = {
      {"300 pixels 2 degrees off: 10 pixels sideways", 300, -2, 0, true},
      {"300 pixels 3 degrees off: 15 pixels sideways", 300, -3, 0, false},
      {"24 pixels 5 degrees off: within a third of the length", 24, -5, 0, true},
      {"24 pixels 8 degrees off: beyond the angle limit", 24, -8, 0, false},
      {"the other way along the same direction", 300, 178, 0, true},
      {"178 against a pair at 358: 4 degrees apart", 100, 178, 358, true},
      {"a vertical pair", 100, 91, 90, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesegDatabase db;
    VrRecord* line = db.Line(db.Blob(100, 100), db.Blob(200, 100));
    convert_to_extended_integer();
    Shape(line, 150, 100, c.count, c.lineDegrees);
    const std::int16_t dx = line->link.dir_x, dy = line->link.dir_y;
    Rectify r({{0, 0}, {c.pairDegrees * kDegree, 0}});
    SnapDirections(r);
    const auto [px, py] = PairDirection(c.pairDegrees);
    if (c.snaps) {
      EXPECT_EQ(line->link.dir_x, px);
      EXPECT_EQ(line->link.dir_y, py);
      EXPECT_NE(line->flags & 0x80, 0);
    } else {
      EXPECT_EQ(line->link.dir_x, dx);
      EXPECT_EQ(line->link.dir_y, dy);
      EXPECT_EQ(line->flags & 0x80, 0);
    }
    V_Set_first_object(nullptr);
  }
}

// Lines owned by a compound, hidden lines and an empty or absent list change nothing; the best of
// two qualifying pairs wins.
TEST_F(DirectionSnappingTest, WhatIsNotSnapped) {
  DesegDatabase db;
  VrRecord* a = db.Line(db.Blob(100, 100), db.Blob(200, 100));
  VrRecord* b = db.Line(db.Blob(100, 200), db.Blob(200, 200));
  VrRecord* hidden = db.Line(db.Blob(100, 300), db.Blob(200, 300));
  VrRecord* free = db.Line(db.Blob(100, 400), db.Blob(200, 400));
  db.Compound(kVrJoinedLine, {a, b});
  convert_to_extended_integer();
  for (VrRecord* r : {a, b, hidden, free}) Shape(r, 150, 100, 100, -1);
  hidden->style_mark = 255;
  const Rectify empty({});
  SnapDirections(empty);
  r2vSnapDirections(10.0, 0, 10.0, 0, nullptr, 0);
  Rectify negative({{0, 0}, {0, 0}});
  negative.list.count = -3;
  SnapDirections(negative);
  EXPECT_EQ(free->flags & 0x80, 0);
  const Rectify two({{0, 0}, {3 * kDegree, 0}, {0, 0}, {0.5 * kDegree, 0}});
  SnapDirections(two);
  for (VrRecord* r : {a, b, hidden}) EXPECT_EQ(r->flags & 0x80, 0);
  const auto [px, py] = PairDirection(0.5);
  EXPECT_EQ(free->link.dir_x, px);
  EXPECT_EQ(free->link.dir_y, py);
}

// Grid spacing 50 about the origin: a horizontal line 58 pixels away moves to 50, one 95 away
// to 100, one 74 away (24 and 26 from the grid lines) stays; the point lands at the origin's
// foot on the grid line.
TEST_F(DirectionSnappingTest, GridLinesAboutTheOrigin) {
  struct Case {
    int y;
    bool moved;
    int toY;
  } cases[] = {{58, true, 50}, {74, false, 74}, {95, true, 100}, {-58, true, -50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    DesegDatabase db;
    VrRecord* line = db.Line(db.Blob(100, 100), db.Blob(200, 100));
    convert_to_extended_integer();
    Shape(line, 130, 0, 100, 0);
    line->link.mid_y = c.y * kPx;
    const Rectify r({{0, 0}, {0, 50}});
    SnapDirections(r);
    EXPECT_EQ(line->link.mid_y, c.toY * kPx);
    EXPECT_EQ(line->link.mid_x, c.moved ? 0 : 130 * kPx);
    V_Set_first_object(nullptr);
  }
  // A vertical grid with its origin elsewhere, called directly: 1 moved, 0 too far.
  DesegDatabase db;
  VrRecord* line = db.Line(db.Blob(100, 100), db.Blob(100, 200));
  convert_to_extended_integer();
  Shape(line, 227, 150, 100, 90);
  EXPECT_EQ(r2vGridSnapLine(line, 50 * kPx, 10.0, 0, 20 * kPx, 10 * kPx, 0, -32767), 1);
  EXPECT_EQ(line->link.mid_x, 220 * kPx);
  EXPECT_EQ(line->link.mid_y, 10 * kPx);
  line->link.mid_x = 245 * kPx;
  EXPECT_EQ(r2vGridSnapLine(line, 50 * kPx, 10.0, 0, 20 * kPx, 10 * kPx, 0, -32767), 0);
  EXPECT_EQ(line->link.mid_x, 245 * kPx);
}

// Three overlapping lines 12 pixels apart on a hatch pair given spacing 0: the spacing found is
// written back into the list, the outer lines count one neighbour and the middle one two.
TEST_F(DirectionSnappingTest, HatchSpacingFoundAndCounted) {
  DesegDatabase db;
  std::vector<VrRecord*> lines;
  for (int y : {100, 112, 124}) lines.push_back(db.Line(db.Blob(50, y), db.Blob(150, y)));
  VrRecord* apart = db.Line(db.Blob(400, 100), db.Blob(500, 100));
  convert_to_extended_integer();
  for (int i = 0; i < 3; ++i) Shape(lines[i], 100, 100 + 12 * i, 101, 1);
  Shape(apart, 450, 100, 101, -1);
  Rectify r({{-1, 0}, {0, 0}});
  SnapDirections(r, 1);
  EXPECT_DOUBLE_EQ(r.vertices[1].y, 12.0);
  EXPECT_EQ(lines[0]->hatch_mark, 1);
  EXPECT_EQ(lines[1]->hatch_mark, 2);
  EXPECT_EQ(lines[2]->hatch_mark, 1);
  EXPECT_EQ(apart->hatch_mark, 0);
  for (VrRecord* l : lines) EXPECT_NE(l->flags & 0x80, 0);
  V_Set_first_object(nullptr);

  // Without the hatch switch the same pair is a plain direction without grid.
  DesegDatabase plain;
  VrRecord* line = plain.Line(plain.Blob(50, 100), plain.Blob(150, 100));
  convert_to_extended_integer();
  Shape(line, 100, 100, 101, 1);
  Rectify off({{-1, 0}, {0, 0}});
  SnapDirections(off, 0);
  EXPECT_EQ(line->hatch_mark, 0);
  EXPECT_EQ(line->link.mid_y, 100 * kPx);
  EXPECT_DOUBLE_EQ(off.vertices[1].y, 0.0);
}

// A slot: two vertical lines and the half circle over their tops. The arc's centre moves to the
// middle between the lines and its radius becomes half their distance; its sums become three
// points of the new circle. An arc with one line missing stays as it was.
TEST_F(DirectionSnappingTest, SlotArcRefittedBetweenVerticalLines) {
  DesegDatabase db;
  VrRecord* left = db.Blob(100, 50);
  VrRecord* right = db.Blob(160, 50);
  VrRecord* l = db.Line(left, db.Blob(100, 150));
  VrRecord* r = db.Line(right, db.Blob(160, 150));
  VrRecord* arc = db.Arc(right, left, 128, 52, 31);
  VrRecord* loose = db.Arc(db.Blob(360, 50), db.Blob(300, 50), 330, 50, 30);
  convert_to_extended_integer();
  Shape(l, 100, 100, 100, 90);
  Shape(r, 160, 100, 100, 90);
  arc->link.center_x = 128 * kPx;
  arc->link.center_y = 52 * kPx;
  arc->link.radius = 31 * kPx;
  const std::int32_t looseRadius = loose->link.radius;
  r2vRebuildArcRegres();
  EXPECT_EQ(arc->link.center_x, 130 * kPx);
  EXPECT_EQ(arc->link.center_y, 52 * kPx);
  EXPECT_EQ(arc->link.radius, 30 * kPx);
  const regres* sums = arc->link.regression;
  EXPECT_EQ(sums->n, 32767u);
  EXPECT_EQ(sums->sum_x, 8191u * 100 + 8191u * 160 + 16385u * 130);
  EXPECT_EQ(sums->sum_y, 8191u * 52 * 2 + 16385u * 82);
  EXPECT_EQ(loose->link.radius, looseRadius);
  EXPECT_EQ(r2vArcFitToAxes(loose), 0);
}

// The composed switch on deletes the absorbed pieces and keeps the compounds as plain lines; off,
// the compounds go and their pieces stay as plain lines.
TEST_F(DirectionSnappingTest, FinishKeepsCompoundsOrPieces) {
  for (int composed : {1, 0}) {
    SCOPED_TRACE(composed);
    DesegDatabase db;
    VrRecord* j = db.Blob(100, 50);
    VrRecord* a = db.Line(db.Blob(40, 50), j);
    VrRecord* b = db.Line(j, db.Blob(160, 50));
    VrRecord* compound = db.Compound(kVrJoinedLine, {a, b});
    VrRecord* stroke = db.Line(db.Blob(40, 90), db.Blob(160, 90), {}, kVrStroke);
    convert_to_extended_integer();
    r2vFinishSnap(composed);
    std::vector<VrRecord*> lines = ChainRecords(db.object(), kVrLine);
    EXPECT_TRUE(ChainRecords(db.object(), kVrJoinedLine).empty());
    EXPECT_TRUE(ChainRecords(db.object(), kVrStroke).empty());
    auto has = [&](VrRecord* r) { return std::find(lines.begin(), lines.end(), r) != lines.end(); };
    EXPECT_TRUE(has(stroke));
    if (composed) {
      EXPECT_EQ(lines.size(), 2u);
      EXPECT_TRUE(has(compound));
    } else {
      EXPECT_EQ(lines.size(), 3u);
      for (VrRecord* piece : {a, b}) {
        EXPECT_TRUE(has(piece));
        EXPECT_EQ(piece->flags & 0x0C00, 0);
        EXPECT_EQ(piece->link.owners[0], nullptr);
      }
    }
    V_Set_first_object(nullptr);
  }
}

}  // namespace

}  // namespace cr2vlib_direction_snapping_test
