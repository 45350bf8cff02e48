#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "platform/heap/win32_heap.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "raster/cr2vlib/area_phase.h"
#include "tests/cr2vlib/vectorise_fixtures.h"

namespace cr2vlib_cad_vectoriser_test {

namespace {

class CadVectoriserTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    param_ = vrCreateVrRecogParam(kRecogCad);
    ASSERT_NE(param_, nullptr);
    // As the CAD runs set them.
    param_->maxLineWidth = 64;
    param_->smallSpan = 0;
  }
  VrObject* Vectorise(const ValueGrid& picture) {
    VrTraceSet* traces = AnalysedTraces(picture, param_);
    EXPECT_NE(traces, nullptr);
    VrObject* object = traces ? vrCadVectorizer(traces, param_) : nullptr;
    EXPECT_NE(object, nullptr);
    if (object != nullptr) {
      EXPECT_EQ(CheckObject(object), 1) << "the object is inconsistent";
    }
    return object;
  }
  vrRecogParam* param_ = nullptr;
};

int CountKinds(VrObject* object, std::initializer_list<int> kinds) {
  int n = 0;
  for (int kind : kinds) n += static_cast<int>(Chain(object, kind).size());
  return n;
}

std::vector<VrShape*> Shapes(const VrRecord* blob) {
  std::vector<VrShape*> shapes;
  for (VrShape* s = blob->junction.segments; s != nullptr; s = s->next) shapes.push_back(s);
  return shapes;
}

std::vector<VrShape*> AllShapes(VrObject* object) {
  std::vector<VrShape*> shapes;
  for (VrRecord* blob : Chain(object, kVrBlob)) {
    for (VrShape* s : Shapes(blob)) shapes.push_back(s);
  }
  return shapes;
}

// A stroke of steady width between two free ends, at every angle and width, is one line. Its
// width is within a pixel of the figure's own: the mean distance value in fifths of a pixel
// counts the centre pixel in full on both sides, half a pixel too much on average. Its ends lie
// within a pixel and a half of the stroke's axis, between the segment's end and the tip of the
// round cap.
//
// Three caps fall on the grid so that the skeleton ends in a diagonal hook, and the line's end
// (the trace's first pixel, or the start of its width run) sits on the hook, up to 2.3 pixels
// off the axis. In each the distance map has a ridge into one corner of the cap's flat front
// row; the pixels of that ridge are centre candidates, while the cap's true tip, a lone
// candidate of distance 10 with no candidate beside it, is dropped when the candidates are
// connected. Width 6 at 90 degrees: the pen's left edge falls exactly on the pixel centres of
// column 12, which round out, so the body is columns 13 to 18 under a cap of columns 13 to 17;
// the tip (15,17) goes, the ridge (13,18) (14,19) stays and the line starts at (13,18).
TEST_F(CadVectoriserTest, SteadyStrokeIsOneLineAtEveryAngleAndWidth) {
  struct Hook {
    int width;
    double angle;
  };
  const std::vector<Hook> hooks = {{6, 82.5}, {6, 90.0}, {7, 67.5}};
  for (int width = 1; width <= 10; ++width) {
    for (int step = 0; step <= 12; ++step) {
      double a = step * 7.5 * std::numbers::pi / 180;
      double x1 = 15, y1 = 120, x2 = 15 + 100 * std::cos(a), y2 = 120 - 100 * std::sin(a);
      Canvas canvas(140, 140);
      canvas.segment(x1, y1, x2, y2, width);
      VrObject* object = Vectorise(canvas.grid);
      ASSERT_NE(object, nullptr);
      SCOPED_TRACE(testing::Message() << "width " << width << " angle " << step * 7.5);
      ASSERT_EQ(Chain(object, kVrLine).size(), 1u);
      EXPECT_EQ(CountKinds(object, {kVrStroke, kVrArc, kVrCircle, kVrNode}), 0);
      VrRecord* line = Chain(object, kVrLine)[0];
      double pixels = 0;
      for (int v : canvas.grid.values) pixels += v;
      // The width whose capsule (a rectangle of the segment's length with two half discs) holds
      // the figure's pixel count.
      double figureWidth = (-100 + std::sqrt(100.0 * 100 + std::numbers::pi * pixels)) / (std::numbers::pi / 2);
      EXPECT_NEAR(line->width / 5.0 - 0.5, figureWidth, 1.0);
      double ux = (x2 - x1) / 100, uy = (y2 - y1) / 100, cap = width / 2.0;
      double worst = 0;
      for (auto [x, y] : {std::pair{line->link.start_x, line->link.start_y},
                          std::pair{line->link.end_x, line->link.end_y}}) {
        worst = std::max(worst, DistanceToSegment(x, y, x1 - ux * cap, y1 - uy * cap,
                                                  x2 + ux * cap, y2 + uy * cap));
      }
      bool hooked = std::any_of(hooks.begin(), hooks.end(), [&](const Hook& h) {
        return h.width == width && h.angle == step * 7.5;
      });
      EXPECT_LE(worst, hooked ? 2.5 : 1.5);
      // Its end junctions are the blobs of its two free ends.
      ASSERT_EQ(Chain(object, kVrBlob).size(), 2u);
      EXPECT_NE(line->link.start_junction, line->link.end_junction);
      for (VrRecord* blob : Chain(object, kVrBlob)) EXPECT_EQ(blob->junction.topo_count, 1);
    }
  }
}

// The hook of the width 6 stroke at 90 degrees, stage by stage: the cap's tip is dropped as a
// lone centre candidate, the ridge into the cap's left corner stays, and the thinned skeleton
// runs from that corner diagonally onto the axis.
TEST_F(CadVectoriserTest, SkeletonHooksIntoTheCornerOfAnUnevenCap) {
  Canvas canvas(140, 140);
  canvas.segment(15, 120, 15 + 100 * std::cos(std::numbers::pi / 2), 20, 6);
  Cropped c = Crop(canvas.grid);
  ASSERT_EQ(c.originY, 17);
  VrFrame* frame = FrameFromGrid(c.grid, false, c.originX, c.originY);
  ASSERT_NE(frame, nullptr);
  frame = VrThinning(vrConnect(VrCenterLocate(VrDistTransform(frame))));
  ASSERT_NE(frame, nullptr);
  ValueGrid skeleton = GridFromFrame(frame);
  std::vector<std::pair<int, int>> top;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < skeleton.columns; ++x) {
      if (skeleton.get(x, y) != 0) top.emplace_back(x + c.originX, y + 17);
    }
  }
  EXPECT_EQ(top, (std::vector<std::pair<int, int>>{{13, 18}, {14, 19}, {15, 20}}));
  EXPECT_EQ(skeleton.get(13 - c.originX, 1), 10);
  EXPECT_EQ(skeleton.get(14 - c.originX, 2), 20);
  VrTraceSet* traces = VrTracer(frame);
  ASSERT_NE(traces, nullptr);
  ASSERT_NE(traces->firstTrace, nullptr);
  EXPECT_EQ(traces->firstTrace->start->x, 13);
  EXPECT_EQ(traces->firstTrace->start->y, 18);
}

TEST_F(CadVectoriserTest, ArcsJoinIntoOneArcAndARingIntoOneCircle) {
  struct Case {
    const char* name;
    std::function<void(Canvas&)> draw;
    int kind;
    double cx, cy, radius;
  };
  const std::vector<Case> cases = {
      {"quarter", [](Canvas& c) { c.arc(10, 10, 60, 0, std::numbers::pi / 2, 3); }, kVrArc, 10, 10, 60},
      {"half", [](Canvas& c) { c.arc(70, 10, 55, 0, std::numbers::pi, 4); }, kVrArc, 70, 10, 55},
      {"ring", [](Canvas& c) { c.ring(60, 60, 45, 3); }, kVrCircle, 60, 60, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(140, 140);
    c.draw(canvas);
    VrObject* object = Vectorise(canvas.grid);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(CountKinds(object, {kVrLine, kVrStroke, kVrArc, kVrCircle}), 1);
    ASSERT_EQ(Chain(object, c.kind).size(), 1u);
    VrRecord* arc = Chain(object, c.kind)[0];
    EXPECT_NEAR(arc->link.center_x, c.cx, 1.0);
    EXPECT_NEAR(arc->link.center_y, c.cy, 1.0);
    EXPECT_NEAR(arc->link.radius, c.radius, 1.0);
    ASSERT_NE(arc->link.regression, nullptr);
    EXPECT_EQ(arc->weight, arc->link.regression->n);
    if (c.kind == kVrCircle) {
      EXPECT_EQ(arc->link.start_junction, arc->link.end_junction);
    }
  }
}

// However the tracer walks it, an arc runs so that its centre lies on the same side of the chord
// from start to end: quarter arcs in all four quadrants.
TEST_F(CadVectoriserTest, ArcsRunTheSameWayRound) {
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    SCOPED_TRACE(quadrant);
    Canvas canvas(140, 140);
    double a0 = quadrant * std::numbers::pi / 2;
    canvas.arc(70, 70, 55, a0 + 0.1, a0 + std::numbers::pi / 2 - 0.1, 3);
    VrObject* object = Vectorise(canvas.grid);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(Chain(object, kVrArc).size(), 1u);
    const VrLinkBody& arc = Chain(object, kVrArc)[0]->link;
    std::int64_t side = std::int64_t{arc.end_x - arc.start_x} * (arc.center_y - arc.start_y) -
                        std::int64_t{arc.end_y - arc.start_y} * (arc.center_x - arc.start_x);
    EXPECT_LT(side, 0);
  }
}

TEST_F(CadVectoriserTest, JunctionsOfLTAndXFigures) {
  struct Case {
    const char* name;
    std::function<void(Canvas&)> draw;
    int lines, junctionReferences;
  };
  const std::vector<Case> cases = {
      {"T", [](Canvas& c) { c.segment(10, 10, 110, 10, 4); c.segment(60, 10, 60, 100, 4); }, 3, 3},
      {"X", [](Canvas& c) { c.segment(10, 10, 110, 110, 4); c.segment(10, 110, 110, 10, 4); }, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(120, 120);
    c.draw(canvas);
    VrObject* object = Vectorise(canvas.grid);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<int>(Chain(object, kVrLine).size()), c.lines);
    int widest = 0;
    for (VrRecord* blob : Chain(object, kVrBlob)) widest = std::max<int>(widest, blob->junction.topo_count);
    EXPECT_EQ(widest, c.junctionReferences);
  }
  // The corner of an L: both legs are one line part, so they meet at a node holding both.
  Canvas canvas(100, 100);
  canvas.segment(10, 10, 10, 90, 4);
  canvas.segment(10, 90, 90, 90, 4);
  VrObject* object = Vectorise(canvas.grid);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(Chain(object, kVrLine).size(), 2u);
  ASSERT_EQ(Chain(object, kVrNode).size(), 1u);
  VrRecord* node = Chain(object, kVrNode)[0];
  EXPECT_EQ(node->weight, 2);
  EXPECT_EQ(node->junction.refs[0], Chain(object, kVrLine)[0]);
  EXPECT_EQ(node->junction.refs[1], Chain(object, kVrLine)[1]);
  EXPECT_NEAR(node->junction.center_x, 10, 2.5);
  EXPECT_NEAR(node->junction.center_y, 90, 2.5);
}

TEST_F(CadVectoriserTest, TinyObjectsGetOnlyLines) {
  // A quarter ring of 4 x 4 pixels would fit a circle; a tiny object gets no arcs.
  Canvas canvas(8, 8);
  canvas.paint([](double x, double y) {
    double r = std::hypot(x - 1, y - 1);
    return x >= 1 && y >= 1 && r >= 2.5 && r <= 3.6;
  });
  VrObject* object = Vectorise(canvas.grid);
  ASSERT_NE(object, nullptr);
  EXPECT_GE(Chain(object, kVrLine).size(), 1u);
  EXPECT_EQ(CountKinds(object, {kVrStroke, kVrArc, kVrCircle}), 0);
}

// A lone vertex becomes a blob; a disc when its rounded width is 2 or more.
TEST_F(CadVectoriserTest, LoneVerticesAreBlobsWithADiscWhenWideEnough) {
  // Rounded widths (14 + 5) / 10 = 1 and (15 + 5) / 10 = 2.
  auto* set = static_cast<VrTraceSet*>(JOV_callocOGMMBlock(1, sizeof(VrTraceSet)));
  auto* thin = static_cast<VrVertex*>(JOV_callocOGMMBlock(1, sizeof(VrVertex)));
  auto* wide = static_cast<VrVertex*>(JOV_callocOGMMBlock(1, sizeof(VrVertex)));
  *thin = {nullptr, wide, 0, 3, 4, 14, 0, {}};
  *wide = {thin, nullptr, 0, 7, 8, 15, 0, {}};
  set->firstVertex = thin;
  set->lastColumn = set->lastRow = 10;
  VrObject* object = vrCadVectorizer(set, param_);
  ASSERT_NE(object, nullptr);
  auto blobs = Chain(object, kVrBlob);
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_EQ(blobs[0]->junction.segments, nullptr);
  ASSERT_NE(blobs[1]->junction.segments, nullptr);
  EXPECT_EQ(blobs[1]->junction.segments->values[2], 2);
  EXPECT_EQ(blobs[1]->junction.center_x, 7);
  EXPECT_EQ(blobs[1]->width, 15);
}

// A one-pixel line of slope 1/2 turns at every step: past 998 corner points the walk goes on in
// a second record, joined by a node; the later record's width is the running mean.
TEST_F(CadVectoriserTest, PartsOfMoreThan998CornersAreSplitByNodes) {
  Canvas canvas(1210, 605);
  canvas.paint([](double x, double y) {
    return x >= 2 && x < 1200 && std::floor(y) == std::floor(2 + (x - 2) * 0.5);
  });
  VrObject* object = Vectorise(canvas.grid);
  ASSERT_NE(object, nullptr);
  auto lines = Chain(object, kVrLine);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(Chain(object, kVrNode).size(), 1u);
  VrRecord* node = Chain(object, kVrNode)[0];
  EXPECT_EQ(node->weight, 2);
  EXPECT_EQ(lines[0]->link.end_junction, node);
  EXPECT_EQ(lines[1]->link.start_junction, node);
  EXPECT_EQ(lines[0]->link.end_x, lines[1]->link.start_x);
  EXPECT_EQ(lines[0]->link.end_y, lines[1]->link.start_y);
  EXPECT_EQ(node->junction.center_x, lines[0]->link.end_x);
  EXPECT_EQ(lines[0]->link.start_x, 2);
  EXPECT_EQ(lines[1]->link.end_x, 1199);
  EXPECT_EQ(lines[0]->width, 10);
  EXPECT_EQ(lines[1]->width, 10);
}

TEST_F(CadVectoriserTest, FilledAreasBecomeDiscsOrOutlinePolygons) {
  {
    Canvas canvas(80, 80);
    canvas.disc(40, 40, 30);
    VrObject* object = Vectorise(canvas.grid);
    ASSERT_NE(object, nullptr);
    auto shapes = AllShapes(object);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->kind, kVrShapeDiscA);
    EXPECT_NEAR(shapes[0]->values[0], 40, 1);
    EXPECT_NEAR(shapes[0]->values[1], 40, 1);
    EXPECT_NEAR(shapes[0]->values[2], 30, 1);
    EXPECT_EQ(CountKinds(object, {kVrLine, kVrArc, kVrCircle}), 0);
  }
  {
    Canvas canvas(140, 100);
    canvas.polygon({{5, 5}, {125, 5}, {125, 85}, {5, 85}});
    VrObject* object = Vectorise(canvas.grid);
    ASSERT_NE(object, nullptr);
    auto shapes = AllShapes(object);
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_EQ(shapes[0]->kind, kVrShapePolygonA);
    int n = shapes[0]->point_count;
    EXPECT_GE(n, 4);
    EXPECT_EQ(shapes[0]->values[2 * n], kVrListEnd);
    // Every outline point lies on the rectangle's border, within the rounding of its discs.
    for (int k = 0; k < n; ++k) {
      double x = shapes[0]->values[2 * k], y = shapes[0]->values[2 * k + 1];
      double border = std::min({std::abs(x - 5), std::abs(x - 125), std::abs(y - 5), std::abs(y - 85)});
      EXPECT_LE(border, 2.0) << "point " << k << " (" << x << ", " << y << ")";
    }
  }
}

TEST_F(CadVectoriserTest, AreasOfMoreThan999RowsGiveSeveralShapes) {
  {
    Canvas canvas(95, 1110);
    canvas.polygon({{5, 5}, {85, 5}, {85, 1105}, {5, 1105}});
    VrObject* object = Vectorise(canvas.grid);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(Chain(object, kVrBlob).size(), 1u);
    auto shapes = Shapes(Chain(object, kVrBlob)[0]);
    EXPECT_GE(shapes.size(), 2u);
    for (VrShape* s : shapes) {
      ASSERT_EQ(s->kind, kVrShapePolygonA);
      int top = 65535, bottom = 0;
      for (int k = 0; k < s->point_count; ++k) {
        top = std::min<int>(top, s->values[2 * k + 1]);
        bottom = std::max<int>(bottom, s->values[2 * k + 1]);
      }
      EXPECT_LT(bottom - top, kVrStackRows);
    }
  }
}

// A plain zigzag trace rebuilds into an outline that turns every four rows: at the finest split
// it would need hundreds of points, so the tolerance is raised until every polygon stays at 254
// points or fewer. 1500 rows make two stacks.
TEST_F(CadVectoriserTest, RaggedAreasStayBelow255PointsPerPolygon) {
  const int rows = 1500;
  auto* set = static_cast<VrTraceSet*>(JOV_callocOGMMBlock(1, sizeof(VrTraceSet)));
  auto* trace = static_cast<VrTrace*>(JOV_callocOGMMBlock(1, sizeof(VrTrace)));
  auto* top = static_cast<VrVertex*>(JOV_callocOGMMBlock(1, sizeof(VrVertex)));
  auto* bottom = static_cast<VrVertex*>(JOV_callocOGMMBlock(1, sizeof(VrVertex)));
  set->firstTrace = trace;
  set->firstVertex = top;
  top->next = bottom;
  bottom->previous = top;
  set->firstColumn = 40;
  set->lastColumn = 160;
  set->firstRow = 0;
  set->lastRow = rows + 20;
  *top = {nullptr, bottom, 0, 100, 10, 30, 1, {trace}};
  *bottom = {top, nullptr, 0, 100, 10 + rows, 30, 1, {trace}};
  trace->start = top;
  trace->end = bottom;
  ChainBlock* block = nullptr;
  for (int k = 0; k <= rows; ++k) {
    if (k % kChainStepsPerBlock == 0) {
      auto* next = static_cast<ChainBlock*>(JOV_callocOGMMBlock(1, sizeof(ChainBlock)));
      if (block) {
        block->next = next;
        next->previous = block;
      } else {
        trace->firstBlock = next;
      }
      block = trace->lastBlock = next;
    }
    // Down-right for four rows, down-left for four: discs of radius 2 along it.
    int code = k == 0 ? -1 : ((k - 1) / 4) % 2 == 0 ? 1 : 3;
    block->steps[k % kChainStepsPerBlock] = {static_cast<std::int16_t>(code), 30};
  }
  trace->stepCount = rows;
  // Each side turns every four rows: far more than 253 segments at the finest split.
  static_assert(2 * (rows / 4) > 253);
  VrObject* object = vrCadVectorizer(set, param_);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(CheckObject(object), 1);
  ASSERT_EQ(Chain(object, kVrBlob).size(), 1u);
  VrRecord* blob = Chain(object, kVrBlob)[0];
  EXPECT_EQ(blob->width, 30);
  auto shapes = Shapes(blob);
  ASSERT_EQ(shapes.size(), 2u);
  for (VrShape* s : shapes) {
    ASSERT_EQ(s->kind, kVrShapePolygonA);
    EXPECT_LE(s->point_count, 254);
    EXPECT_GE(s->point_count, 4);
    EXPECT_EQ(s->values[2 * s->point_count], kVrListEnd);
  }
}

// Random blobs of overlapping bars and discs: every object is consistent and everything in it
// lies inside the object's box.
TEST_F(CadVectoriserTest, RandomBlobsGiveConsistentObjectsInsideTheirBox) {
  std::mt19937 random(28);
  for (int round = 0; round < 400; ++round) {
    int rows = 6 + int(random() % 120), columns = 6 + int(random() % 120);
    ValueGrid blob = RandomBlob(random, rows, columns);
    VrObject* object = Vectorise(blob);
    ASSERT_NE(object, nullptr) << "round " << round;
    const VrObjectBody& box = object->object;
    auto inside = [&](int x, int y) {
      return x >= box.first_column && x <= box.last_column && y >= box.first_row && y <= box.last_row;
    };
    for (int kind : {kVrLine, kVrStroke, kVrArc, kVrCircle}) {
      for (VrRecord* r : Chain(object, kind)) {
        EXPECT_TRUE(inside(r->link.start_x, r->link.start_y)) << "round " << round;
        EXPECT_TRUE(inside(r->link.end_x, r->link.end_y)) << "round " << round;
        EXPECT_GE(r->width, 10);
      }
    }
    for (VrRecord* b : Chain(object, kVrBlob)) {
      EXPECT_TRUE(inside(b->junction.center_x, b->junction.center_y)) << "round " << round;
      for (VrShape* s : Shapes(b)) {
        int points = s->kind == kVrShapeDiscA || s->kind == kVrShapeDiscB ? 1 : s->point_count;
        EXPECT_LE(s->point_count, 254);
        for (int k = 0; k < points; ++k) {
          EXPECT_TRUE(inside(s->values[2 * k], s->values[2 * k + 1])) << "round " << round;
        }
      }
    }
  }
}

// A ring through a knob: the knob is an area part, the rest of the ring one arc from the knob's
// blob back to it, which then closes into a circle.
TEST_F(CadVectoriserTest, ArcsClosingOnOneBlobBecomeCircles) {
  for (double angle : {2.6, 3.9}) {
    SCOPED_TRACE(angle);
    Canvas canvas(140, 140);
    canvas.ring(70, 70, 45, 3);
    canvas.disc(70 + 45 * std::cos(angle), 70 + 45 * std::sin(angle), 9);
    VrObject* object = Vectorise(canvas.grid);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(CountKinds(object, {kVrLine, kVrStroke, kVrArc, kVrNode}), 0);
    ASSERT_EQ(Chain(object, kVrCircle).size(), 1u);
    ASSERT_EQ(Chain(object, kVrBlob).size(), 1u);
    VrRecord* circle = Chain(object, kVrCircle)[0];
    VrRecord* knob = Chain(object, kVrBlob)[0];
    EXPECT_EQ(circle->link.start_junction, knob);
    EXPECT_EQ(circle->link.end_junction, knob);
    EXPECT_NE(knob->junction.segments, nullptr);
    EXPECT_NEAR(circle->link.center_x, 70, 1.5);
    EXPECT_NEAR(circle->link.center_y, 70, 1.5);
    EXPECT_NEAR(circle->link.radius, 45, 1.0);
  }
}

// The heap refuses every request from the n-th on, for growing n: the analyser and the
// vectoriser end each time in their level-6 report and answer null, and nothing crashes.
TEST_F(CadVectoriserTest, ShortagesEndInAReport) {
  Canvas canvas(120, 120);
  canvas.segment(10, 10, 110, 10, 4);
  canvas.segment(60, 10, 60, 100, 4);
  canvas.disc(60, 100, 12);
  canvas.arc(60, 60, 40, 0, 1.2, 3);
  Cropped c = Crop(canvas.grid);
  auto traced = [&] {
    return VrTracer(VrThinning(vrConnect(VrCenterLocate(VrDistTransform(
        FrameFromGrid(c.grid, false, c.originX, c.originY))))));
  };
  struct Stage {
    const char* name;
    std::function<void*(VrTraceSet*)> run;
    std::function<VrTraceSet*()> prepare;
  };
  const std::vector<Stage> stages = {
      {"analyser", [&](VrTraceSet* t) -> void* { return VrAnalyzer(t, param_); }, traced},
      {"vectoriser", [&](VrTraceSet* t) -> void* { return vrCadVectorizer(t, param_); },
       [&] { return VrAnalyzer(traced(), param_); }},
  };
  for (const Stage& stage : stages) {
    int failures = 0;
    bool done = false;
    for (std::uint64_t nth = 1; nth < 5000 && !done; ++nth) {
      VrTraceSet* input = stage.prepare();
      ASSERT_NE(input, nullptr);
      ReportedErrors().clear();
      // Little room left in the pool's chunk, so pooled requests soon need a new one.
      JOV_clearOGMMState();
      ASSERT_NE(JOV_allocOGMMBlock(kOgmmChunkSize - 16 - 256), nullptr);
      heapfault::FailFromNthAllocation(nth);
      void* output = stage.run(input);
      heapfault::FailFromNthAllocation(0);
      if (output != nullptr) {
        done = ReportedErrors().empty();
        continue;
      }
      ++failures;
      ASSERT_FALSE(ReportedErrors().empty()) << stage.name << " allocation " << nth;
      EXPECT_EQ(ReportedErrors().back().level, kErrFatal);
    }
    EXPECT_TRUE(done) << stage.name;
    EXPECT_GT(failures, 0) << stage.name;
  }
}

}  // namespace

}  // namespace cr2vlib_cad_vectoriser_test
