#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "fuzz/cr2vlib_vectorize_input.h"
#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/analyser.h"
#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/line_part_vectoriser.h"
#include "raster/cr2vlib/map_vectoriser.h"
#include "raster/cr2vlib/recog_param.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/ridge_marking.h"
#include "raster/cr2vlib/thinning.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/frame_fixtures.h"
#include "tests/cr2vlib/map_figures.h"
#include "tests/support/fuzz_corpus.h"

namespace cr2vlib_map_vectoriser_test {

namespace {

class MapVectoriserTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    param_ = vrCreateVrRecogParam(kRecogMap);
    ASSERT_NE(param_, nullptr);
    // As the map run sets them.
    param_->smallSpan = 0;
    param_->maxLineWidth = 64;
    param_->mapTolerance = 2;
  }
  VrDatabaseHandle* Vectorize(const MapFigure& figure) {
    VrDatabaseHandle* handle = VectorizeBitPicture(figure.picture, param_);
    for (const ReportedError& error : ReportedErrors()) {
      ADD_FAILURE() << "reported at level " << error.level << ": " << error.message;
    }
    ReportedErrors().clear();
    return handle;
  }
  // The figure's rows from its first to its last black one, as a frame needs them.
  static ValueGrid FigureGrid(const MapFigure& figure) {
    int top = figure.picture.rows, bottom = 0;
    for (int y = 0; y < figure.picture.rows; ++y) {
      for (int x = 0; x < figure.picture.columns; ++x) {
        if (figure.picture.black(x, y)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    ValueGrid bits(bottom - top + 1, figure.picture.columns);
    for (int y = 0; y < bits.rows; ++y) {
      for (int x = 0; x < bits.columns; ++x) bits.at(x, y) = figure.picture.black(x, y + top);
    }
    return bits;
  }
  // The analysed traces of a figure of one piece, without the object search.
  VrTraceSet* AnalysedTraces(const MapFigure& figure) {
    VrFrame* frame = FrameFromGrid(FigureGrid(figure), false);
    if (frame == nullptr) return nullptr;
    frame = VrThinning(vrConnect(VrCenterLocate(VrDistTransform(frame))));
    VrTraceSet* traces = frame ? VrTracer(frame) : nullptr;
    return traces ? VrAnalyzer(traces, param_) : nullptr;
  }
  vrRecogParam* param_ = nullptr;
};

std::string Named(const char* what, double a, double b) {
  return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b);
}

// No kind a map run never makes, and every record on the picture.
void ExpectMapKindsOnly(const VrDatabaseHandle* handle, const MapFigure& figure,
                        const std::string& what) {
  for (int kind : {kVrStroke, kVrArc, kVrCircle}) {
    EXPECT_TRUE(RecordsOfKind(handle, kind).empty()) << what << " kind " << kind;
  }
  EXPECT_EQ(CountRecordsOutside(handle, figure.picture.columns, figure.picture.rows), 0) << what;
}

// A straight road of steady width is one line record whose ends lie near the road's ends.
TEST_F(MapVectoriserTest, StraightContourIsOneLine) {
  for (double degrees = 0; degrees <= 90; degrees += 15) {
    for (double width : {2.0, 3.0, 4.0}) {
      std::string what = Named("straight", degrees, width);
      double a = degrees * std::numbers::pi / 180, length = 120;
      FigurePoint from{10, 10}, to{10 + length * std::cos(a), 10 + length * std::sin(a)};
      MapFigure figure = BlankFigure(140, 140);
      AddStroke(figure, {from, to}, width);
      VrDatabaseHandle* handle = Vectorize(figure);
      ASSERT_NE(handle, nullptr) << what;
      std::vector<VrRecord*> lines = RecordsOfKind(handle, kVrLine);
      ASSERT_EQ(lines.size(), 1u) << what;
      EXPECT_TRUE(RecordsOfKind(handle, kVrCurve).empty()) << what;
      std::vector<FigurePoint> got = RecordPolyline(lines[0]);
      // The skeleton may run into the round caps, up to half a width beyond the pen's path.
      EXPECT_LE(DirectedHausdorff(got, {from, to}), width / 2 + 0.5) << what;
      EXPECT_LE(DirectedHausdorff({from, to}, got), 1.5) << what;
      ExpectMapKindsOnly(handle, figure, what);
      ExpectConsistent(handle, what);
    }
  }
}

// A wavy contour is one curve through the corners the split kept, within the split tolerance
// plus one pixel of the true centre line, with an end line at each end.
TEST_F(MapVectoriserTest, SinusoidIsOneCurveNearTheTrueLine) {
  for (double width : {2.0, 3.0, 4.0}) {
    for (int given : {0, 1, 2, 3}) {
      // A tolerance below one pixel splits at one pixel.
      int tolerance = std::max(given, 1);
      std::string what = Named("sinusoid", width, given);
      param_->mapTolerance = static_cast<std::int16_t>(given);
      auto wave = [](double x) { return 40 + 15 * std::sin(2 * std::numbers::pi * x / 90); };
      std::vector<FigurePoint> truth = SampledCurve(10, 190, wave);
      MapFigure figure = BlankFigure(200, 80);
      AddStroke(figure, truth, width);
      VrDatabaseHandle* handle = Vectorize(figure);
      ASSERT_NE(handle, nullptr) << what;
      std::vector<VrRecord*> curves = RecordsOfKind(handle, kVrCurve);
      ASSERT_EQ(curves.size(), 1u) << what;
      EXPECT_TRUE(RecordsOfKind(handle, kVrLine).empty()) << what;
      VrRecord* curve = curves[0];
      std::vector<FigurePoint> points = RecordPolyline(curve);
      EXPECT_GE(points.size(), 5u) << what;
      EXPECT_LE(DirectedHausdorff(points, truth), tolerance + 1.0) << what;
      // The true line is covered up to the caps.
      std::vector<FigurePoint> inner(truth.begin() + int(width) + 2, truth.end() - int(width) - 2);
      EXPECT_LE(DirectedHausdorff(inner, points), tolerance + 1.0) << what;
      // The first end line runs from the second point back to the first, the last one from the
      // point before the end to the end; both belong to the curve and end at its junctions.
      VrRecord* first = curve->link.line1;
      VrRecord* last = curve->link.line2;
      ASSERT_NE(first, nullptr) << what;
      ASSERT_NE(last, nullptr) << what;
      std::size_t n = points.size();
      EXPECT_EQ(first->link.start_x, points[1].x) << what;
      EXPECT_EQ(first->link.start_y, points[1].y) << what;
      EXPECT_EQ(first->link.end_x, points[0].x) << what;
      EXPECT_EQ(first->link.end_y, points[0].y) << what;
      EXPECT_EQ(last->link.start_x, points[n - 2].x) << what;
      EXPECT_EQ(last->link.end_x, points[n - 1].x) << what;
      EXPECT_EQ(last->link.end_y, points[n - 1].y) << what;
      EXPECT_EQ(first->link.start_junction, curve) << what;
      EXPECT_EQ(first->link.end_junction, curve->link.start_junction) << what;
      EXPECT_EQ(last->link.end_junction, curve->link.end_junction) << what;
      EXPECT_EQ(curve->link.point_count, int(n)) << what;
      EXPECT_EQ(curve->width, first->width) << what;
      // The weight is the pixels of all segments, the work value those of the two end ones.
      EXPECT_EQ(curve->link.map_work & 0xFFFFFFFF, first->link.regression->n) << what;
      EXPECT_EQ(std::uint64_t(curve->link.map_work) >> 32, last->link.regression->n) << what;
      EXPECT_GT(curve->weight, first->weight + last->weight) << what;
      ExpectMapKindsOnly(handle, figure, what);
      ExpectConsistent(handle, what);
    }
  }
}

// Objects spanning fewer than 50 columns and 50 rows (last minus first) are split at one pixel
// and only joined into lines: a small wavy stroke gives lines, never a curve; from a span of 50
// the curve comes back.
TEST_F(MapVectoriserTest, SmallObjectsGetLinesOnly) {
  for (int length : {30, 47, 48, 70}) {
    auto wave = [length](double x) {
      return 20 + 8 * std::sin(2 * std::numbers::pi * (x - 10) / length);
    };
    MapFigure figure = BlankFigure(length + 20, 40);
    AddStroke(figure, SampledCurve(10, 10 + length, wave), 3);
    int first = figure.picture.columns, last = 0;
    for (int y = 0; y < figure.picture.rows; ++y) {
      for (int x = 0; x < figure.picture.columns; ++x) {
        if (figure.picture.black(x, y)) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
    }
    int span = last - first;
    std::string what = "column span " + std::to_string(span);
    ASSERT_EQ(span, length + 2);
    VrDatabaseHandle* handle = Vectorize(figure);
    ASSERT_NE(handle, nullptr) << what;
    bool small = span < 50;
    EXPECT_EQ(RecordsOfKind(handle, kVrCurve).empty(), small) << what;
    if (small) {
      EXPECT_GE(RecordsOfKind(handle, kVrLine).size(), 2u) << what;
    }
    ExpectMapKindsOnly(handle, figure, what);
    ExpectConsistent(handle, what);
  }
}

// A closed contour (concentric rings of 2 to 4 pixels) is one curve that starts and ends at the
// same junction, within the split tolerance plus one pixel of its circle.
TEST_F(MapVectoriserTest, RingIsOneClosedCurve) {
  for (double radius : {30.0, 45.0}) {
    double width = radius / 15 + 1;
    std::string what = Named("ring", radius, width);
    std::vector<FigurePoint> truth;
    for (int k = 0; k <= 720; ++k) {
      double a = k * std::numbers::pi / 360;
      truth.push_back({60 + radius * std::cos(a), 60 + radius * std::sin(a)});
    }
    MapFigure figure = BlankFigure(120, 120);
    AddStroke(figure, truth, width);
    VrDatabaseHandle* handle = Vectorize(figure);
    ASSERT_NE(handle, nullptr) << what;
    std::vector<VrRecord*> curves = RecordsOfKind(handle, kVrCurve);
    ASSERT_EQ(curves.size(), 1u) << what;
    EXPECT_TRUE(RecordsOfKind(handle, kVrLine).empty()) << what;
    EXPECT_EQ(curves[0]->link.start_junction, curves[0]->link.end_junction) << what;
    std::vector<FigurePoint> points = RecordPolyline(curves[0]);
    EXPECT_LE(DirectedHausdorff(points, truth), param_->mapTolerance + 1.0) << what;
    EXPECT_LE(DirectedHausdorff(truth, points), param_->mapTolerance + 1.0) << what;
    ExpectMapKindsOnly(handle, figure, what);
    ExpectConsistent(handle, what);
  }
}

// The small-object span of the parameters applies when both spans are below it: a wide wavy
// road stays a curve under a span it exceeds in one direction only, and becomes lines under a
// span it fits into.
TEST_F(MapVectoriserTest, SmallSpanOfTheParameters) {
  auto wave = [](double x) { return 40 + 15 * std::sin(2 * std::numbers::pi * x / 90); };
  MapFigure figure = BlankFigure(200, 80);
  AddStroke(figure, SampledCurve(10, 190, wave), 3);
  for (int smallSpan : {0, 100, 200}) {
    param_->smallSpan = static_cast<std::int16_t>(smallSpan);
    VrObject* object = vrMapVectorizer(AnalysedTraces(figure), param_);
    ASSERT_NE(object, nullptr) << smallSpan;
    bool small = smallSpan == 200;
    EXPECT_EQ(object->object.chains[kVrCurve] == nullptr, small) << smallSpan;
    EXPECT_EQ(object->object.chains[kVrLine] != nullptr, small) << smallSpan;
  }
}

// A contour with more than 998 corner points is written in several walks: curves (and a line
// where a walk's rest is straight) joined end to start through nodes that hold both, every
// record near the true line.
TEST_F(MapVectoriserTest, LongContourContinuesThroughNodes) {
  // Slopes around one half change the chain's direction at almost every step.
  auto wave = [](double x) { return 60 + 40 * std::sin(x / 60); };
  std::vector<FigurePoint> truth = SampledCurve(10, 2390, wave);
  MapFigure figure = BlankFigure(2400, 120);
  AddStroke(figure, truth, 3);
  VrDatabaseHandle* handle = Vectorize(figure);
  ASSERT_NE(handle, nullptr);
  std::vector<VrRecord*> curves = RecordsOfKind(handle, kVrCurve);
  std::vector<VrRecord*> nodes = RecordsOfKind(handle, kVrNode);
  std::vector<VrRecord*> links = LinkRecords(handle);
  ASSERT_GE(curves.size(), 2u);
  ASSERT_GE(nodes.size(), 1u);
  EXPECT_EQ(links.size(), nodes.size() + 1);
  for (VrRecord* node : nodes) {
    EXPECT_EQ(node->weight, 2);
    VrRecord* before = node->junction.refs[0];
    VrRecord* after = node->junction.refs[1];
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(before->link.end_junction, node);
    EXPECT_EQ(after->link.start_junction, node);
    EXPECT_EQ(before->link.end_x, after->link.start_x);
    EXPECT_EQ(before->link.end_y, after->link.start_y);
    EXPECT_EQ(node->junction.center_x, after->link.start_x);
  }
  for (VrRecord* link : links) {
    EXPECT_LE(DirectedHausdorff(RecordPolyline(link), truth), param_->mapTolerance + 1.0);
  }
  ExpectMapKindsOnly(handle, figure, "long contour");
  ExpectConsistent(handle, "long contour");
}

// Road-like networks: crossings, forks, width changes and bends. Every record lies on a road,
// every stretch of road away from the junctions is covered by a record, and the database is
// consistent.
TEST_F(MapVectoriserTest, RoadNetworksFollowTheirCentreLines) {
  struct Network {
    const char* name;
    std::function<void(MapFigure&)> draw;
  };
  const Network networks[] = {
      {"crossing",
       [](MapFigure& f) {
         AddStroke(f, {{10, 80}, {190, 80}}, 3);
         AddStroke(f, {{100, 10}, {100, 150}}, 4);
       }},
      {"fork",
       [](MapFigure& f) {
         AddStroke(f, {{10, 80}, {100, 80}}, 4);
         AddStroke(f, {{100, 80}, {190, 20}}, 3);
         AddStroke(f, {{100, 80}, {190, 140}}, 2);
       }},
      {"width change",
       [](MapFigure& f) {
         AddStroke(f, {{10, 60}, {100, 60}}, 2);
         AddStroke(f, {{100, 60}, {190, 60}}, 4);
       }},
      {"winding road over a straight one",
       [](MapFigure& f) {
         AddStroke(f, SampledCurve(10, 190,
                                   [](double x) {
                                     return 80 + 50 * std::sin(2 * std::numbers::pi * x / 180);
                                   }),
                   3);
         AddStroke(f, {{10, 80}, {190, 80}}, 2);
       }},
  };
  for (const Network& network : networks) {
    MapFigure figure = BlankFigure(200, 160);
    network.draw(figure);
    VrDatabaseHandle* handle = Vectorize(figure);
    ASSERT_NE(handle, nullptr) << network.name;
    std::vector<VrRecord*> links = LinkRecords(handle);
    ASSERT_FALSE(links.empty()) << network.name;
    std::vector<FigurePoint> everyRecord;
    for (VrRecord* link : links) {
      std::vector<FigurePoint> line = RecordPolyline(link);
      double off = 0;
      for (FigurePoint p : line) {
        double best = 1e9;
        for (const FigureStroke& stroke : figure.strokes) {
          best = std::min(best, PolylineDistance(p, stroke.points) - stroke.width / 2);
        }
        off = std::max(off, best);
      }
      EXPECT_LE(off, 1.5) << network.name;
    }
    // Coverage: centre-line points more than 12 pixels from every junction and end.
    std::vector<FigurePoint> junctions;
    for (const FigureStroke& stroke : figure.strokes) {
      junctions.push_back(stroke.points.front());
      junctions.push_back(stroke.points.back());
    }
    for (VrRecord* blob : RecordsOfKind(handle, kVrBlob)) {
      junctions.push_back({double(blob->junction.center_x), double(blob->junction.center_y)});
    }
    for (const FigureStroke& stroke : figure.strokes) {
      for (FigurePoint p : stroke.points) {
        bool nearJunction = false;
        for (FigurePoint j : junctions) nearJunction |= std::hypot(p.x - j.x, p.y - j.y) < 12;
        if (nearJunction) continue;
        double best = 1e9;
        for (VrRecord* link : links) best = std::min(best, PolylineDistance(p, RecordPolyline(link)));
        EXPECT_LE(best, param_->mapTolerance + 1.5) << network.name << " at " << p.x << "," << p.y;
      }
    }
    ExpectMapKindsOnly(handle, figure, network.name);
    ExpectConsistent(handle, network.name);

    // The CAD vectoriser on the same roads: every end point on a road, a consistent database.
    vrRecogParam* cad = vrCreateVrRecogParam(kRecogCad);
    ASSERT_NE(cad, nullptr);
    cad->smallSpan = 0;
    cad->maxLineWidth = 64;
    VrDatabaseHandle* cadHandle = VectorizeBitPicture(figure.picture, cad);
    ASSERT_NE(cadHandle, nullptr) << network.name;
    EXPECT_TRUE(ReportedErrors().empty()) << network.name;
    for (int kind : {kVrLine, kVrStroke, kVrArc, kVrCircle}) {
      for (VrRecord* link : RecordsOfKind(cadHandle, kind)) {
        for (FigurePoint p : RecordPolyline(link)) {
          double best = 1e9;
          for (const FigureStroke& stroke : figure.strokes) {
            best = std::min(best, PolylineDistance(p, stroke.points) - stroke.width / 2);
          }
          EXPECT_LE(best, 1.5) << network.name << " CAD kind " << kind;
        }
      }
    }
    EXPECT_FALSE(RecordsOfKind(cadHandle, kVrLine).empty()) << network.name;
    EXPECT_EQ(CountRecordsOutside(cadHandle, figure.picture.columns, figure.picture.rows), 0)
        << network.name;
    ExpectConsistent(cadHandle, std::string(network.name) + " CAD");
  }
}

// A filled area of a map run becomes polygons whose count is their number of points.
TEST_F(MapVectoriserTest, AreaPolygonsCarryTheirPointCount) {
  MapFigure figure = BlankFigure(160, 120);
  FillPolygon(figure.picture, {{10, 10}, {150, 20}, {140, 110}, {20, 100}});
  VrDatabaseHandle* handle = Vectorize(figure);
  ASSERT_NE(handle, nullptr);
  int polygons = 0;
  for (VrRecord* blob : RecordsOfKind(handle, kVrBlob)) {
    for (VrShape* shape = blob->junction.segments; shape; shape = shape->next) {
      if (shape->kind != kVrShapePolygonA && shape->kind != kVrShapePolygonB) continue;
      ++polygons;
      ASSERT_GE(shape->point_count, 4);
      EXPECT_LE(shape->point_count, 254);
      EXPECT_EQ(shape->values[2 * shape->point_count], 0xFFFF);
      for (int i = 0; i < shape->point_count; ++i) EXPECT_NE(shape->values[2 * i], 0xFFFF);
    }
  }
  EXPECT_GE(polygons, 1);
  ExpectMapKindsOnly(handle, figure, "area");
  ExpectConsistent(handle, "area");
}

// Every allocation of the vectoriser fails in turn: each failure is a level-6 report with one of
// the vectoriser's shortage messages and answers null, never a crash or a half-made object.
TEST_F(MapVectoriserTest, EveryShortageIsReportedAndStops) {
  MapFigure figure = BlankFigure(200, 90);
  auto wave = [](double x) { return 45 + 20 * std::sin(x / 14); };
  AddStroke(figure, SampledCurve(10, 150, wave), 3);
  AddStroke(figure, {{150, wave(150)}, {190, 10}}, 3);
  AddStroke(figure, {{150, wave(150)}, {190, 80}}, 2);
  FillPolygon(figure.picture, {{60, 5}, {110, 5}, {110, 30}, {60, 30}});
  ASSERT_EQ(CountPieces(FigureGrid(figure)), 1);
  auto analysed = [&] { return AnalysedTraces(figure); };
  const std::vector<std::string> shortages = {
      "vrMapVectorizer - Insufficient memory", "vrCadVectorizer - Insufficient memory",
      "PRTITION - Insufficient memory", "PRTITION2 - Insufficient memory",
      "FILLRCG - Insufficient memory"};
  int failures = 0;
  bool done = false;
  for (std::uint64_t n = 1; n < 20000 && !done; ++n) {
    VrTraceSet* traces = analysed();
    ASSERT_NE(traces, nullptr);
    ReportedErrors().clear();
    heapfault::FailFromNthAllocation(n);
    VrObject* object = vrMapVectorizer(traces, param_);
    heapfault::FailFromNthAllocation(0);
    if (object != nullptr) {
      done = true;
      EXPECT_TRUE(ReportedErrors().empty());
      EXPECT_NE(object->object.chains[kVrCurve], nullptr);
      break;
    }
    ++failures;
    ASSERT_FALSE(ReportedErrors().empty()) << "allocation " << n;
    EXPECT_EQ(ReportedErrors().back().level, 6);
    EXPECT_NE(std::find(shortages.begin(), shortages.end(), ReportedErrors().back().message),
              shortages.end())
        << ReportedErrors().back().message;
  }
  EXPECT_TRUE(done);
  EXPECT_GT(failures, 3);
}

// The fitting of one line part, on segment records made from corner points.
class MapFitTest : public Cr2vTest {
 protected:
  // Segments between consecutive corners, each with the sums of the pixels from its first
  // corner to its last, as the walk accumulates them.
  VrVectorizerWork* Part(const std::vector<FigurePoint>& corners) {
    auto* work =
        static_cast<VrVectorizerWork*>(JOV_callocOGMMBlock(1, sizeof(VrVectorizerWork)));
    int count = int(corners.size()) - 1;
    work->segmentCount = count;
    work->segments = static_cast<VrSegment*>(JOV_callocOGMMBlock(count + 1, sizeof(VrSegment)));
    work->records =
        static_cast<VrSegmentRecord**>(JOV_callocOGMMBlock(count, sizeof(VrSegmentRecord*)));
    for (int k = 0; k < count; ++k) {
      int x = int(corners[k].x), y = int(corners[k].y);
      int tx = int(corners[k + 1].x), ty = int(corners[k + 1].y);
      work->segments[k] = {std::uint16_t(x), std::uint16_t(y), std::uint16_t(tx),
                           std::uint16_t(ty)};
      auto* record = static_cast<VrSegmentRecord*>(JOV_callocOGMM(1, sizeof(VrSegmentRecord)));
      record->kind = kVrSegmentLine;
      V_Clear_regres(&record->accumulator);
      while (x != tx || y != ty) {
        V_Add_point_regres(&record->accumulator, std::uint16_t(x), std::uint16_t(y));
        x += (tx > x) - (tx < x);
        y += (ty > y) - (ty < y);
      }
      V_Add_point_regres(&record->accumulator, std::uint16_t(tx), std::uint16_t(ty));
      work->records[k] = record;
    }
    work->segments[count].x1 = kVrListEnd;
    return work;
  }
  static int Spread(const regres& sums) {
    VrLineFit fit;
    return V_Fit_line_regres(&sums, kRegresWantSpread, &fit);
  }
};

TEST_F(MapFitTest, JoinsFromTheFrontThenFromTheBack) {
  struct Case {
    const char* name;
    std::vector<FigurePoint> corners;
    std::vector<VrSegment> pieces;  // what remains, in order
  };
  const Case cases[] = {
      {"collinear pieces are one line", {{0, 0}, {20, 0}, {40, 0}, {60, 0}}, {{0, 0, 60, 0}}},
      {"a right angle stays two pieces", {{0, 0}, {30, 0}, {30, 30}},
       {{0, 0, 30, 0}, {30, 0, 30, 30}}},
      {"forward join, then the corner stops it", {{0, 0}, {30, 0}, {60, 0}, {60, 30}},
       {{0, 0, 60, 0}, {60, 0, 60, 30}}},
      {"backward join after the forward pass failed", {{0, 0}, {30, 0}, {30, 30}, {30, 60}},
       {{0, 0, 30, 0}, {30, 0, 30, 60}}},
      {"a zigzag keeps every piece", {{0, 0}, {20, 20}, {40, 0}, {60, 20}},
       {{0, 0, 20, 20}, {20, 20, 40, 0}, {40, 0, 60, 20}}},
  };
  for (const Case& c : cases) {
    VrVectorizerWork* work = Part(c.corners);
    MapFitLinePart(work, work->segments, work->records);
    ASSERT_EQ(work->segmentCount, int(c.pieces.size())) << c.name;
    for (int k = 0; k < work->segmentCount; ++k) {
      const VrSegment& s = work->segments[k];
      const VrSegment& e = c.pieces[k];
      EXPECT_TRUE(s.x1 == e.x1 && s.y1 == e.y1 && s.x2 == e.x2 && s.y2 == e.y2)
          << c.name << " piece " << k << ": " << s.x1 << "," << s.y1 << "-" << s.x2 << "," << s.y2;
      ASSERT_NE(work->records[k], nullptr) << c.name;
      EXPECT_EQ(work->records[k]->kind, kVrSegmentLine) << c.name;
    }
    EXPECT_EQ(work->segments[work->segmentCount].x1, kVrListEnd) << c.name;
    EXPECT_EQ(work->records[0]->multiSegment, c.pieces.size() > 1 ? 1 : 0) << c.name;
    // The pieces hold every pixel once: their sums add up to the pixels of the corners' walk.
    std::uint32_t pixels = 0;
    for (int k = 0; k < work->segmentCount; ++k) pixels += work->records[k]->accumulator.n;
    std::uint32_t walked = 0;
    for (std::size_t k = 1; k < c.corners.size(); ++k) {
      walked += std::uint32_t(std::max(std::abs(c.corners[k].x - c.corners[k - 1].x),
                                       std::abs(c.corners[k].y - c.corners[k - 1].y))) + 1;
    }
    EXPECT_EQ(pixels, walked) << c.name;
  }
}

// A part straight within a spread of 256 is one line even when no two of its pieces pass the
// tighter join test: its pixels are counted once.
TEST_F(MapFitTest, WholePartStraightWithinTheWideSpreadIsOneLine) {
  VrVectorizerWork* work = Part({{0, 0}, {50, 1}, {100, 3}, {150, 1}, {200, 0}});
  regres whole;
  V_Clear_regres(&whole);
  for (int k = 0; k < work->segmentCount; ++k) {
    V_Add_regres(&whole, &work->records[k]->accumulator, &whole);
  }
  int spread = Spread(whole);
  ASSERT_GE(spread, kMapJoinSpread);
  ASSERT_LT(spread, kMapWholePartSpread);
  MapFitLinePart(work, work->segments, work->records);
  ASSERT_EQ(work->segmentCount, 1);
  EXPECT_EQ(work->records[0]->multiSegment, 0);
  EXPECT_EQ(work->records[0]->accumulator.n, whole.n);
  EXPECT_EQ(work->segments[0].x2, 200);
  EXPECT_EQ(work->segments[0].y2, 0);
}

TEST(VectorizeFuzzCorpus, ReplaysClean) {
  ReplayFuzzCorpus("cr2vlib_vectorize", VectorizePictureInput);
}

}  // namespace

}  // namespace cr2vlib_map_vectoriser_test
