// The geometry handlers on definition lists as the walk hands them over, burnt into the editing
// fixture (one drawing unit per pixel) and judged against the ideal figures on the pixel grid.
#include "rasterize/entity_geometry.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "frame/database_utilities.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/editor/sysvars.h"
#include "tests/rasterize/burn_fixture.h"

namespace rasterize_entity_geometry_test {

namespace {

constexpr double kPi = std::numbers::pi;
// Ellipses and stretched circles are drawn as chords whose middle lies up to half a pixel inside
// the curve; the engine's rounding of the short chords' ends adds up to about another half.
constexpr double kChordDeparture = 1;

struct ListRelease {
  void operator()(resbuf* list) const { zcutRelRb(list); }
};
using List = std::unique_ptr<resbuf, ListRelease>;

class EntityGeometryTest : public BurnTest {
 protected:
  void SetUp() override {
    BurnTest::SetUp();
    if (IsSkipped()) return;
    Settle();
  }

  // The fixture's image afresh, at one pixel per drawing unit and per inch, its rectangle in
  // drawing units.
  void Restart() {
    Reactivate();
    Settle();
  }

  static void Settle() {
    CurrentImageRecord->resolution = 1;
    CurrentImageRecord->unitsPerInch = 1;
    const double rect[4] = {0, 0, kWidth, kHeight};
    std::copy(rect, rect + 4, CurrentImageRecord->imageRect);
    CurrentImageRecord->switch51 = 0;
  }

  // A grid point as the three doubles of a point group.
  struct Point3 {
    double v[3];
  };
  static Point3 At(GridPoint p) { return Point3{{p.x, kHeight - p.y, 0}}; }

  // Burns the handler's entity with pen w (and the chain); answers the handler's answer.
  int Draw(int (*handler)(const EntityDrawInput&), const List& list, int w,
           const TransformChain* chain = nullptr) {
    EntityDrawInput input;
    input.definition = list.get();
    input.chain = chain;
    input.penWidth = w;
    return Burn([&] { return handler(input); });
  }

  // The ellipse of the grid centred at c with semi-axes a (along x) and b, from parameter t0 to
  // t1 counter-clockwise as the drawing shows it.
  static StrokeFigure Ellipse(GridPoint c, double a, double b, double t0, double t1) {
    return StrokeFigure{}.Sampled([=](double t) { return GridPoint{c.x + a * std::cos(t), c.y - b * std::sin(t)}; },
                                  t0, t1);
  }

  // The number of black pixels in the column at x between the rows.
  int ColumnInk(int x, int top, int bottom) const {
    const BitPicture burnt = Burnt();
    int count = 0;
    for (int r = top; r <= bottom; ++r) count += burnt.at(x, r) ? 1 : 0;
    return count;
  }
};

TEST_F(EntityGeometryTest, LineAsGiven) {
  const Point3 a = At({20, 10}), b = At({170, 25});
  const List line(zcutBuildList(RTDXF0, L"LINE", 10, a.v, 11, b.v, 0));
  ASSERT_EQ(Draw(DrawLineEntity, line, 3), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}.Segment({20, 10}, {170, 25}), 3));
}

TEST_F(EntityGeometryTest, PlacedLinesAndRays) {
  struct Case {
    const char* what;
    const wchar_t* type;
    TransformChain node;
    GridPoint from, to;
  };
  const Case cases[] = {
      // A block line from (0, 0) to (30, 0) scaled by two and turned a quarter, inserted at the
      // drawing point of grid (100, 100): it runs up the grid to (100, 40).
      {"line", L"LINE", {2, 2, kPi / 2, 100, kHeight - 100, 0, 0, nullptr}, {100, 100}, {100, 40}},
      // A ray of a block scaled by a quarter and turned upwards: its far end is found on the image
      // rectangle after placing, not 192 block units (48 drawing units) along it.
      {"ray", L"RAY", {0.25, 0.25, kPi / 2, 150, kHeight - 100, 0, 0, nullptr}, {150, 100}, {150, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const double origin[3] = {0, 0, 0}, along[3] = {30, 0, 0};
    const List list(zcutBuildList(RTDXF0, c.type, 10, origin, 11, along, 0));
    ASSERT_EQ(Draw(c.type[0] == L'L' ? DrawLineEntity : DrawRayEntity, list, 3, &c.node), 0);
    EXPECT_TRUE(Covers(StrokeFigure{}.Segment(c.from, c.to), 3));
  }
}

TEST_F(EntityGeometryTest, RaysAndConstructionLinesEndOnTheImageRectangle) {
  struct Case {
    const char* what;
    const wchar_t* type;
    GridPoint base;
    double dx, dy;  // drawing direction (y up)
    GridPoint from, to;
  };
  const Case cases[] = {
      {"ray to negative x ends on the left side", L"RAY", {100, 10}, -1, 0, {100, 10}, {0, 10}},
      {"ray upwards ends at the top", L"RAY", {150, 60}, 0, 2, {150, 60}, {150, 0}},
      {"ray downwards ends at the bottom", L"RAY", {5, 100}, 0, -1, {5, 100}, {5, 160}},
      {"sloped ray ends on the right side", L"RAY", {100, 100}, 2, 1, {100, 100}, {192, 54}},
      {"sloped ray to the left", L"RAY", {100, 100}, -2, 1, {100, 100}, {0, 50}},
      {"horizontal construction line", L"XLINE", {100, 10}, 1, 0, {0, 10}, {192, 10}},
      {"vertical construction line", L"XLINE", {186, 70}, 0, -1, {186, 0}, {186, 160}},
      {"sloped construction line", L"XLINE", {96, 60}, 2, 1, {0, 108}, {192, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const Point3 base = At(c.base);
    const double direction[3] = {c.dx, c.dy, 0};
    const List list(zcutBuildList(RTDXF0, c.type, 10, base.v, 11, direction, 0));
    ASSERT_EQ(Draw(c.type[0] == L'R' ? DrawRayEntity : DrawConstructionLineEntity, list, 1), 0);
    EXPECT_TRUE(Covers(StrokeFigure{}.Segment(c.from, c.to), 1));
  }
}

TEST_F(EntityGeometryTest, PointIsADotAsWideAsThePen) {
  const Point3 at = At({30, 80});
  const List point(zcutBuildList(RTDXF0, L"POINT", 10, at.v, 0));
  ASSERT_EQ(Draw(DrawPointEntity, point, 5), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}.Segment({30, 80}, {30, 80}), 5));
  EXPECT_GE(BurntCount(), 16);
}

TEST_F(EntityGeometryTest, ArcsAndCircles) {
  const Point3 centre = At({120, 85});
  const List arc(zcutBuildList(RTDXF0, L"ARC", 10, centre.v, 40, 25.0, 50, 0.0, 51, kPi, 0));
  ASSERT_EQ(Draw(DrawArcEntity, arc, 3), 0);
  EXPECT_TRUE(Covers(Ellipse({120, 85}, 25, 25, 0, kPi), 3));
  EXPECT_EQ(ColumnInk(120, 100, 115), 0) << "the lower half stays white";
  Restart();
  const List circle(zcutBuildList(RTDXF0, L"CIRCLE", 10, centre.v, 40, 20.0, 0));
  ASSERT_EQ(Draw(DrawCircleEntity, circle, 3), 0);
  EXPECT_TRUE(Covers(Ellipse({120, 85}, 20, 20, 0, 2 * kPi), 3));
}

TEST_F(EntityGeometryTest, CircleInAStretchedBlockBecomesAnEllipse) {
  // Radius 15 scaled (1, 2) about the drawing point of grid (100, 85).
  const TransformChain node{1, 2, 0, 100, kHeight - 85, 0, 0, nullptr};
  const double origin[3] = {0, 0, 0};
  const List circle(zcutBuildList(RTDXF0, L"CIRCLE", 10, origin, 40, 15.0, 0));
  ASSERT_EQ(Draw(DrawCircleEntity, circle, 2, &node), 0);
  EXPECT_TRUE(Covers(Ellipse({100, 85}, 15, 30, 0, 2 * kPi), 2, kChordDeparture));
  Restart();
  const List arc(zcutBuildList(RTDXF0, L"ARC", 10, origin, 40, 15.0, 50, 0.0, 51, kPi, 0));
  ASSERT_EQ(Draw(DrawArcEntity, arc, 2, &node), 0);
  EXPECT_TRUE(Covers(Ellipse({100, 85}, 15, 30, 0, kPi), 2, kChordDeparture));
}

TEST_F(EntityGeometryTest, EllipsesWholeAndInPart) {
  const Point3 centre = At({96, 80});
  const double major[3] = {60, 0, 0};
  const double down[3] = {0, 0, -1};
  struct Case {
    const char* what;
    double start, end;
    bool flipped;
    double t0, t1;  // the parameters drawn, counter-clockwise in the drawing
  };
  const Case cases[] = {
      {"whole", 0, 2 * kPi, false, 0, 2 * kPi},
      {"starting at 6.35, beyond one turn", 6.35, kPi, false, 6.35 - 2 * kPi, kPi},
      {"quarter", 0, kPi / 2, false, 0, kPi / 2},
      {"quarter seen from below", 0, kPi / 2, true, 3 * kPi / 2, 2 * kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const List list = c.flipped ? List(zcutBuildList(RTDXF0, L"ELLIPSE", 10, centre.v, 11, major, 40, 0.4, 41, c.start,
                                                     42, c.end, 210, down, 0))
                                : List(zcutBuildList(RTDXF0, L"ELLIPSE", 10, centre.v, 11, major, 40, 0.4, 41, c.start,
                                                     42, c.end, 0));
    ASSERT_EQ(Draw(DrawEllipseEntity, list, 2), 0);
    EXPECT_TRUE(Covers(Ellipse({96, 80}, 60, 24, c.t0, c.t1), 2, kChordDeparture));
  }
  // The parameter reading of the groups: 6.35 stays below one turn plus 0.1 and is kept; 6.5 is
  // brought back by a turn; a downward normal mirrors the span.
  ArcRecord record{};
  std::wstring linetype;
  int colour = 0;
  const List beyond(zcutBuildList(RTDXF0, L"ELLIPSE", 10, centre.v, 11, major, 40, 0.5, 41, 6.5, 42, 1.0, 62, 5, 0));
  ReadEllipseGroups(beyond.get(), record, linetype, colour);
  EXPECT_NEAR(record.startAngle, 6.5 - 2 * kPi, 1e-12);
  EXPECT_DOUBLE_EQ(record.endAngle, 1.0);
  EXPECT_DOUBLE_EQ(record.radiusX, 60);
  EXPECT_DOUBLE_EQ(record.radiusY, 30);
  EXPECT_EQ(colour, 5);
}

TEST_F(EntityGeometryTest, SolidCases) {
  if (resbuf probe{}; zcedGetVar(PromptText(342), &probe) != RTNORM) {
    jovhost::DefineSysVar(PromptText(342), jovhost::SysVarType::kShort, L"1");
  }
  auto setFill = [](short fill) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = fill;
    ASSERT_EQ(zcedSetVar(PromptText(342), &value), RTNORM);
  };
  // Corners by group: 10, 11, 12, 13 (the host's zigzag order).
  auto solid = [](GridPoint p10, GridPoint p11, GridPoint p12, GridPoint p13) {
    const Point3 a = At(p10), b = At(p11), c = At(p12), d = At(p13);
    return List(zcutBuildList(RTDXF0, L"SOLID", 10, a.v, 11, b.v, 12, c.v, 13, d.v, 0));
  };
  const GridPoint bl{100, 100}, br{160, 100}, tl{100, 60}, tr{160, 60};
  setFill(1);
  {
    SCOPED_TRACE("four corners at one point draw nothing");
    ASSERT_EQ(Draw(DrawSolidEntity, solid(bl, bl, bl, bl), 3), 0);
    EXPECT_EQ(BurntCount(), 0);
  }
  {
    SCOPED_TRACE("two distinct corners draw one line of the pen");
    Restart();
    ASSERT_EQ(Draw(DrawSolidEntity, solid(bl, bl, tr, tr), 3), 0);
    EXPECT_TRUE(Covers(StrokeFigure{}.Segment(bl, tr), 3));
  }
  {
    SCOPED_TRACE("a triangle (third and fourth corners equal) is filled");
    Restart();
    ASSERT_EQ(Draw(DrawSolidEntity, solid(bl, br, tl, tl), 1), 0);
    const BitPicture burnt = Burnt();
    EXPECT_TRUE(burnt.at(110, 90) && burnt.at(150, 98) && burnt.at(105, 65));
    EXPECT_FALSE(burnt.at(150, 65));
  }
  {
    SCOPED_TRACE("a quadrilateral in zigzag order is filled whole");
    Restart();
    ASSERT_EQ(Draw(DrawSolidEntity, solid(bl, br, tl, tr), 1), 0);
    const BitPicture burnt = Burnt();
    EXPECT_TRUE(burnt.at(130, 80) && burnt.at(102, 80) && burnt.at(158, 80) && burnt.at(130, 62));
  }
  {
    SCOPED_TRACE("corners in turning order cross: two triangles meeting at the crossing");
    Restart();
    ASSERT_EQ(Draw(DrawSolidEntity, solid(bl, br, tr, tl), 1), 0);
    const BitPicture burnt = Burnt();
    EXPECT_TRUE(burnt.at(130, 95) && burnt.at(130, 65)) << "below and above the crossing";
    EXPECT_FALSE(burnt.at(104, 80) || burnt.at(156, 80)) << "left and right of the crossing";
  }
  {
    SCOPED_TRACE("without fill the outline is drawn with the pen");
    Restart();
    setFill(0);
    ASSERT_EQ(Draw(DrawSolidEntity, solid(bl, br, tl, tr), 3), 0);
    EXPECT_TRUE(Covers(StrokeFigure{}.Segment(bl, br).Segment(br, tr).Segment(tr, tl).Segment(tl, bl), 3));
    setFill(1);
  }
  geoPoint points[] = {{1, 1}, {1, 1 + 1e-9}, {2, 2}, {2, 2}, {1, 1}};
  EXPECT_EQ(CompactPointList(points, 5), 3);
  EXPECT_EQ(points[1].x, 2);
  EXPECT_EQ(points[2].x, 1);
}

TEST_F(EntityGeometryTest, OwnColourTakesItsPenInPenTableMode) {
  // 300 dpi in an inch drawing: pen 1 is 0.02 inch (6 pixels); pen 20 has no entry and takes the
  // line width 0.01 (3 pixels); a width that rounds to nothing is one pixel; colour 0 (by block)
  // keeps the walk's width.
  for (PenTableEntry& entry : CurrentImageRecord->penTable) entry = {200, 0.5};
  CurrentImageRecord->penTable[3] = {1, 0.02};
  struct Case {
    int colour;
    double lineWidth;
    int pixels;
  };
  const Case cases[] = {{1, 0.01, 6}, {20, 0.01, 3}, {20, 0.001, 1}, {0, 0.01, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    Restart();
    CurrentImageRecord->resolution = 300;
    CurrentImageRecord->lineWidth = c.lineWidth;
    const Point3 a = At({20, 15}), b = At({170, 15});
    const List line(zcutBuildList(RTDXF0, L"LINE", 10, a.v, 11, b.v, 62, c.colour, 0));
    EntityDrawInput input;
    input.definition = line.get();
    input.penWidth = 4;
    input.penTableMode = 1;
    ASSERT_EQ(Burn([&] { return DrawLineEntity(input); }), 0);
    for (int x : {40, 100, 150}) EXPECT_EQ(ColumnInk(x, 0, 29), c.pixels) << x;
  }
}

TEST_F(EntityGeometryTest, LineTypesByNameByLayerAndByBlock) {
  // A line type of dash 20, gap 10, dash 10: on a line 100 long, dashes 0-20, 30-40, 40-60, 70-80
  // and the final 80-100; at half the scale, gaps at 5-10, 25-30, 45-50, 65-70 and 85-90.
  ZcDbLinetypeTable* table = nullptr;
  ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getLinetypeTable(table, ZcDb::kForWrite), Zcad::eOk);
  auto* record = new ZcDbLinetypeTableRecord();
  record->setName(L"DASH20");
  record->setDashes({20, -10, 10});
  ASSERT_EQ(table->add(record), Zcad::eOk);
  record->close();
  table->close();
  auto setGlobalScale = [](double scale) {
    resbuf value{};
    value.restype = RTREAL;
    value.resval.rreal = scale;
    ASSERT_EQ(zcedSetVar(PromptText(343), &value), RTNORM);
  };
  const std::vector<double> full[2] = {{22, 38, 52, 60, 78, 92, 102, 118}, {43, 47, 83, 87}};
  const std::vector<double> half[2] = {{22, 32, 40, 52, 60, 80, 100, 118}, {27.5, 47.5, 67.5, 87.5, 107.5}};
  struct Case {
    const char* what;
    const wchar_t* own;  // group 6, or none
    double scale;        // group 48
    double global;
    const wchar_t* inherited;
    const wchar_t* layer;
    const std::vector<double>* layout;
  };
  const Case cases[] = {
      {"by name", L"DASH20", 1, 1, L"", L"Continuous", full},
      {"by layer, the group left out", nullptr, 1, 1, L"", L"DASH20", full},
      {"by block", L"BYBLOCK", 1, 1, L"DASH20", L"Continuous", full},
      {"at half its own scale", L"DASH20", 0.5, 1, L"", L"", half},
      {"a quarter of a doubled drawing scale", L"DASH20", 0.25, 2, L"", L"", half},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    setGlobalScale(c.global);
    const Point3 a = At({20, 12}), b = At({120, 12});
    const List line = c.own ? List(zcutBuildList(RTDXF0, L"LINE", 6, c.own, 10, a.v, 11, b.v, 48, c.scale, 0))
                            : List(zcutBuildList(RTDXF0, L"LINE", 10, a.v, 11, b.v, 48, c.scale, 0));
    EntityDrawInput input;
    input.definition = line.get();
    input.penWidth = 1;
    input.inheritedLinetype = c.inherited;
    input.layerLinetype = c.layer;
    ASSERT_EQ(Burn([&] { return DrawLineEntity(input); }), 0);
    const BitPicture burnt = Burnt();
    for (double x : c.layout[0]) EXPECT_TRUE(BlackNear(burnt, GridPoint{x, 12}, 0)) << x;
    for (double x : c.layout[1]) EXPECT_FALSE(BlackNear(burnt, GridPoint{x, 12}, 0)) << x;
  }
  setGlobalScale(1);
  // A circle of radius 20 takes three patterns stretched by 2 pi 20 / 120: the first dash covers
  // angles 0 to pi / 3, the gap after it pi / 3 to pi / 2.
  Restart();
  const Point3 centre = At({120, 85});
  const List circle(zcutBuildList(RTDXF0, L"CIRCLE", 6, L"DASH20", 10, centre.v, 40, 20.0, 0));
  EXPECT_EQ(Draw(DrawCircleEntity, circle, 1), 0);
  const BitPicture burnt = Burnt();
  auto onCircle = [](double angle) { return GridPoint{120 + 20 * std::cos(angle), 85 - 20 * std::sin(angle)}; };
  EXPECT_TRUE(BlackNear(burnt, onCircle(0.5)));
  EXPECT_FALSE(BlackNear(burnt, onCircle(1.31)));
}

class PolylineGeometryTest : public EntityGeometryTest {
 protected:
  // Appends the polyline to the drawing and burns it as the walk hands it over.
  int DrawPolyline(ZcDbEntity* polyline, int w) {
    ZcDbObjectId id;
    EXPECT_EQ(AppendToModelSpace(id, polyline), Zcad::eOk);
    polyline->close();
    zds_name name{};
    EXPECT_EQ(zcdbGetZdsName(name, id), Zcad::eOk);
    const List definition(zcdbEntGet(name));
    EntityDrawInput input;
    input.entity = name;
    input.definition = definition.get();
    input.penWidth = w;
    return Burn([&] { return DrawPolylineEntity(input); });
  }

  static ZcGePoint2d Plane(GridPoint p) { return ZcGePoint2d(p.x, kHeight - p.y); }
};

TEST_F(PolylineGeometryTest, LightPolylinesOpenAndClosed) {
  // Open: a half circle bulging upwards on the grid (bulge -1 turns clockwise), then a straight
  // segment up.
  auto* open = new ZcDbPolyline();
  open->addVertexAt(0, Plane({20, 100}), -1);
  open->addVertexAt(1, Plane({60, 100}));
  open->addVertexAt(2, Plane({60, 70}));
  ASSERT_EQ(DrawPolyline(open, 2), 0);
  EXPECT_TRUE(Covers(Ellipse({40, 100}, 20, 20, 0, kPi).Segment({60, 100}, {60, 70}), 2));
  EXPECT_EQ(ColumnInk(40, 105, 118), 0) << "nothing below the chord";
  // Closed: exactly its three sides, the last one back to the first vertex.
  Restart();
  auto* closed = new ZcDbPolyline();
  closed->addVertexAt(0, Plane({100, 100}));
  closed->addVertexAt(1, Plane({160, 100}));
  closed->addVertexAt(2, Plane({130, 60}));
  closed->setClosed(true);
  ASSERT_EQ(DrawPolyline(closed, 2), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}.Segment({100, 100}, {160, 100}).Segment({160, 100}, {130, 60}).Segment({130, 60},
                                                                                                           {100, 100}),
                     2));
}

TEST_F(PolylineGeometryTest, ClosedOldStyleGetsAStraightClosingSegment) {
  // The last vertex's bulge does not bend the closing segment.
  auto* old = new ZcDb2dPolyline();
  old->appendVertex({Plane({100, 100}), 0, 0, 0});
  old->appendVertex({Plane({160, 100}), 0, 0, 0});
  old->appendVertex({Plane({160, 60}), 1, 0, 0});
  old->setClosed(true);
  ASSERT_EQ(DrawPolyline(old, 2), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}.Segment({100, 100}, {160, 100}).Segment({160, 100}, {160, 60}).Segment({160, 60},
                                                                                                          {100, 100}),
                     2));
}

TEST_F(PolylineGeometryTest, WidthsCountUnlessPolylinesAreThin) {
  auto make = [this] {
    auto* wide = new ZcDbPolyline();
    wide->addVertexAt(0, Plane({20, 80}), 0, 4, 4);
    wide->addVertexAt(1, Plane({170, 80}));
    return wide;
  };
  EXPECT_EQ(DrawPolyline(make(), 2), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}.Segment({20, 80}, {170, 80}), 4));
  EXPECT_EQ(ColumnInk(100, 70, 90), 4) << "as wide as the segment";
  // With thin polylines the segments are drawn one pixel wide.
  Restart();
  CurrentImageRecord->switch51 = 1;
  EXPECT_EQ(DrawPolyline(make(), 5), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}.Segment({20, 80}, {170, 80}), 1));
  EXPECT_EQ(ColumnInk(100, 70, 90), 1);
}

}  // namespace

}  // namespace rasterize_entity_geometry_test
