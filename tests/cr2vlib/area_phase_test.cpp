/*
 * Checks the steps that turn traced pixel chains into lines, arcs, junction blobs and filled
 * areas, mostly with values placed just on and just past each limit. Some tests call a routine
 * directly on small hand-made point lists, segments or row intervals and compare the lists it
 * returns. Others build a small VrTraceSet with BuildPiece, run vrCadVectorizer over it and read
 * the blob and line chains of the resulting object. Input and output lists carry an end mark, so
 * the helpers set one where a routine reads a list and stop at one where it writes a list. The
 * tests share no data; each builds its own input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/cr2vlib/area_phase.h"
#include "raster/cr2vlib/cad_vectoriser.h"
#include "raster/cr2vlib/recog_param.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/segment_merge.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/ogmm.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"

namespace cr2vlib_area_phase_test {

namespace {

class AreaPhaseTest : public Cr2vTest {};

using Points = std::vector<std::pair<int, int>>;

// Returns the indexes of the kept points, read up to the first negative entry. The buffer has two
// entries more than there are points and is filled with 99, so an end mark that was never written
// shows up as extra 99s and fails the comparison. Coordinates must fit 16 unsigned bits.
std::vector<int> Split(const Points& points, int tolerance) {
  std::vector<std::uint16_t> x, y;
  for (auto [px, py] : points) {
    x.push_back(static_cast<std::uint16_t>(px));
    y.push_back(static_cast<std::uint16_t>(py));
  }
  std::vector<std::int16_t> out(points.size() + 2, 99);
  EXPECT_EQ(PRTITION(out.data(), x.data(), y.data(), int(points.size()),
                     static_cast<std::int16_t>(tolerance)), 1);
  std::vector<int> kept;
  for (std::int16_t k : out) {
    if (k < 0) break;
    kept.push_back(k);
  }
  return kept;
}

TEST_F(AreaPhaseTest, SplitKeepsPointsWhoseTruncatedDistanceReachesTheTolerance) {
  struct Case {
    const char* name;
    Points points;
    int tolerance;
    std::vector<int> kept;
  };
  // For the 1.49 cases, the chord (0,0) to (10,1) is about 10.05 long and the cross product with
  // (5,2) is 15, so the distance is 15 / 10.05. In the four-point cases indexes 1 and 2 both lie 3
  // from the chord and index 2 wins. Index 1 is then 6 / 5 = 1.2 from the new chord (0,0) to
  // (4,3), truncated to 1: dropped at tolerance 2, kept at tolerance 1.
  const std::vector<Case> cases = {
      {"straight", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {9, 0}}, 1, {0, 4}},
      {"a corner", {{0, 0}, {5, 0}, {5, 5}}, 2, {0, 1, 2}},
      {"1.49 pixels truncate to 1, below 2", {{0, 0}, {5, 2}, {10, 1}}, 2, {0, 2}},
      {"1.49 pixels truncate to 1, not below 1", {{0, 0}, {5, 2}, {10, 1}}, 1, {0, 1, 2}},
      {"coincident ends are accepted", {{0, 0}, {3, 3}, {0, 0}}, 1, {0, 2}},
      {"the last of equally far points splits", {{0, 0}, {2, 3}, {4, 3}, {6, 0}}, 2, {0, 2, 3}},
      {"then its stretches split in turn", {{0, 0}, {2, 3}, {4, 3}, {6, 0}}, 1, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.points, c.tolerance), c.kept) << c.name;
}

// Segment records with the given pixels each, run through the joins.
std::vector<int> MergedKinds(const std::vector<Points>& pieces, bool arcs) {
  // Static because the work record stores only its address, which must stay valid for as long as
  // that record is used.
  static const VrVectorizerHooks hooks{kCadVectorizerSource, kCadVectorizerNoMemory, nullptr,
                                       nullptr, true};
  auto* work = static_cast<VrVectorizerWork*>(JOV_callocOGMMBlock(1, sizeof(VrVectorizerWork)));
  work->hooks = &hooks;
  work->segmentCount = int(pieces.size());
  // One entry more than there are pieces, for the end mark set below.
  std::vector<VrSegment> segments(pieces.size() + 1);
  std::vector<VrSegmentRecord*> records(pieces.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    records[k] = static_cast<VrSegmentRecord*>(JOV_callocOGMM(1, sizeof(VrSegmentRecord)));
    records[k]->kind = kVrSegmentLine;
    // The sums take in every pixel of the piece, while the segment further down keeps just its
    // first and last pixel. A piece must therefore not be empty.
    for (auto [x, y] : pieces[k]) {
      V_Add_point_regres(&records[k]->accumulator, std::uint16_t(x), std::uint16_t(y));
    }
    segments[k] = {std::uint16_t(pieces[k].front().first), std::uint16_t(pieces[k].front().second),
                   std::uint16_t(pieces[k].back().first), std::uint16_t(pieces[k].back().second)};
  }
  segments[pieces.size()].x1 = kVrListEnd;
  if (arcs) {
    MergeSegments(work, segments.data(), records.data());
  } else {
    VrJoinLineSegments(work, segments.data(), records.data());
  }
  std::vector<int> kinds;
  // A piece joined into an earlier one leaves a null record, reported as 0. Two pieces becoming
  // one arc thus read {kVrSegmentArc, 0}.
  for (VrSegmentRecord* r : records) kinds.push_back(r ? r->kind : 0);
  return kinds;
}

// Spaces count angles evenly from a0 to a1, both included, and rounds each point to a pixel.
// Dividing by count - 1 makes two the smallest usable count. Close angles may round to the same
// pixel, which then appears twice.
Points AreaPhaseArcPixels(double cx, double cy, double r, double a0, double a1, int count) {
  Points points;
  for (int k = 0; k < count; ++k) {
    double a = a0 + (a1 - a0) * k / (count - 1);
    points.push_back({int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a)))});
  }
  return points;
}

TEST_F(AreaPhaseTest, SegmentsJoinIntoArcsOnlyAtCircleErrorsOf1To127) {
  // Fits a circle to all the points at once, giving the error that the joined pieces would have,
  // so the limits can be checked before the join itself is tested.
  auto circleError = [](const Points& points) {
    regres sum{};
    for (auto [x, y] : points) V_Add_point_regres(&sum, std::uint16_t(x), std::uint16_t(y));
    VrCircleFit fit{};
    return V_Fit_circle_regres(&sum, kRegresWantSpread, &fit);
  };
  // Exactly on the circle of radius 5 around (10, 10): error 0, no arc.
  ASSERT_EQ(circleError({{15, 10}, {14, 13}, {13, 14}, {10, 15}}), 0);
  // The offsets from the centre are (5,0), (4,3), (3,4) and (0,5), each exactly 5 long. This pins
  // the lower limit: a perfect fit with error 0 is refused as an arc.
  EXPECT_NE(MergedKinds({{{15, 10}, {14, 13}}, {{13, 14}, {10, 15}}}, true)[0], kVrSegmentArc);
  // Rounded pixels of a 60 degree arc of radius 30: a small error joins them into one arc.
  Points arc = AreaPhaseArcPixels(50, 50, 30, 0, 1.05, 40);
  Points first(arc.begin(), arc.begin() + 20), second(arc.begin() + 20, arc.end());
  int error = circleError(arc);
  ASSERT_GE(error, 1);
  ASSERT_LE(error, 127);
  EXPECT_EQ(MergedKinds({first, second}, true), (std::vector<int>{kVrSegmentArc, 0}));
  // A shallow arc whose pixels also lie within a pixel of a line is a stroke.
  Points shallow = AreaPhaseArcPixels(500, 2000, 1990, -1.60, -1.54, 60);
  Points a(shallow.begin(), shallow.begin() + 30), b(shallow.begin() + 30, shallow.end());
  std::vector<int> kinds = MergedKinds({a, b}, true);
  // Either straight kind is accepted; what matters is that the pieces join and that the result is
  // no arc.
  EXPECT_TRUE(kinds[0] == kVrSegmentStroke || kinds[0] == kVrSegmentLine);
  EXPECT_EQ(kinds[1], 0);
  // A 45 degree arc of radius 40 spreads less than a pixel about its line, but it bulges three
  // pixels from its chord: it stays an arc.
  Points short45 = AreaPhaseArcPixels(100, 100, 40, 0, 0.785, 32);
  Points c(short45.begin(), short45.begin() + 16), d(short45.begin() + 16, short45.end());
  EXPECT_EQ(MergedKinds({c, d}, true), (std::vector<int>{kVrSegmentArc, 0}));
  // A zigzag fits no circle well enough: the pieces stay lines and join only where straight.
  EXPECT_EQ(MergedKinds({{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {20, 10}}}, true),
            (std::vector<int>{kVrSegmentLine, kVrSegmentLine, kVrSegmentLine}));
  // Without the arc step two collinear pieces join.
  EXPECT_EQ(MergedKinds({{{0, 0}, {10, 0}}, {{11, 0}, {20, 1}}}, false),
            (std::vector<int>{kVrSegmentLine, 0}));
}

// An end point on the fitted centre itself has no direction to project along: it stands for its
// own projection, and the orientation test goes on with it.
TEST_F(AreaPhaseTest, AnEndOnTheFittedCentreStandsForItself) {
  static const VrVectorizerHooks hooks{kCadVectorizerSource, kCadVectorizerNoMemory, nullptr,
                                       nullptr, true};
  auto* work = static_cast<VrVectorizerWork*>(JOV_callocOGMMBlock(1, sizeof(VrVectorizerWork)));
  work->hooks = &hooks;
  work->object = static_cast<VrObject*>(JOV_callocOGMM(1, sizeof(VrRecord)));
  auto* start = static_cast<VrVertex*>(JOV_callocOGMMBlock(1, sizeof(VrVertex)));
  auto* end = static_cast<VrVertex*>(JOV_callocOGMMBlock(1, sizeof(VrVertex)));
  work->jVertex = start;
  work->endVertex = end;
  work->width = 20;
  // The second segment supplies the point (20, 10) that the arc passes through; its end (10, 20)
  // is the end of the whole run.
  VrSegment segments[] = {{10, 10, 10, 20}, {20, 10, 10, 20}, {kVrListEnd, 0, 0, 0}};
  VrSegmentRecord* records[2] = {
      static_cast<VrSegmentRecord*>(JOV_callocOGMM(1, sizeof(VrSegmentRecord))), nullptr};
  *records[0] = {kVrSegmentArc, 10, 10, 10, 0, 0, {}, 0};
  work->segments = segments;
  work->records = records;
  work->segmentCount = 2;
  // Writes the segments from index 0 up to but not including 2 as one record. The null second
  // record marks that segment as already joined to the first.
  ASSERT_TRUE(VrWriteSegmentRecord(work, 0, 2));
  VrRecord* arc = work->object->object.chains[kVrArc];
  ASSERT_NE(arc, nullptr);
  // From (10, 10) itself to (10, 20) through (20, 10) turns the other way: swapped.
  EXPECT_EQ(arc->link.start_x, 10);
  EXPECT_EQ(arc->link.start_y, 20);
  EXPECT_EQ(arc->link.end_y, 10);
  // The junction fields still hold vertices at this stage. They must be swapped together with the
  // coordinates, or each end would refer to the vertex at the other end.
  EXPECT_EQ(arc->link.start_junction, VrVertexAsJunction(end));
  EXPECT_EQ(arc->link.end_junction, VrVertexAsJunction(start));
  // Neither vertex had a trace before, so the arc takes the first slot of both.
  EXPECT_EQ(VrSlotRecord(start->traces[0]), arc);
  EXPECT_EQ(VrSlotRecord(end->traces[0]), arc);
}

// One plain trace between two vertices, each holding line records of the given widths; the
// records' sums lie along the directions given.
struct Piece {
  VrTraceSet* set;
  // In the order of the widths given, so a test can check that each of these very records is
  // referenced by the blob and points back to it.
  std::vector<VrRecord*> records;
};

// Sums twenty points starting at (x0, y0) and stepping by (dx, dy). The sums alone carry the
// line's direction; no end coordinates are set, and the caller fills in the junction.
VrRecord* LineRecord(int width, int dx, int dy, int x0, int y0) {
  auto* record = static_cast<VrRecord*>(JOV_callocOGMM(1, sizeof(VrRecord)));
  record->flags = kVrLine << kVrKindShift;
  record->width = static_cast<std::uint16_t>(width);
  record->link.regression = static_cast<regres*>(JOV_callocOGMM(1, sizeof(regres)));
  for (int k = 0; k < 20; ++k) {
    V_Add_point_regres(record->link.regression, std::uint16_t(x0 + k * dx), std::uint16_t(y0 + k * dy));
  }
  return record;
}

// The trace runs seven pixels east, from (150, 150) to (156, 150), with the same value at each
// step and at both vertices. Lines are hung on the two vertices in turn: even indexes on the left,
// odd ones on the right. With bent set, the second line runs down instead of on to the right.
Piece BuildPiece(int value, const std::vector<int>& widths, bool bent) {
  Piece piece{static_cast<VrTraceSet*>(JOV_callocOGMMBlock(1, sizeof(VrTraceSet))), {}};
  VrTraceSet* set = piece.set;
  set->firstColumn = 100;
  set->lastColumn = 200;
  set->firstRow = 100;
  set->lastRow = 200;
  auto* trace = static_cast<VrTrace*>(JOV_callocOGMMBlock(1, sizeof(VrTrace)));
  auto* block = static_cast<ChainBlock*>(JOV_callocOGMMBlock(1, sizeof(ChainBlock)));
  trace->firstBlock = trace->lastBlock = block;
  const int steps = 6;
  // The first entry stands for the start pixel and has code -1 because no move leads to it; code 0
  // moves one column east. Hence steps + 1 entries for a stepCount of steps.
  for (int k = 0; k <= steps; ++k) block->steps[k] = {std::int16_t(k == 0 ? -1 : 0), std::int16_t(value)};
  trace->stepCount = trace->evenCount = steps;
  VrVertex* ends[2];
  for (int side = 0; side < 2; ++side) {
    auto* v = static_cast<VrVertex*>(JOV_callocOGMMBlock(1, sizeof(VrVertex)));
    v->x = 150 + side * steps;
    v->y = 150;
    v->value = std::int16_t(value);
    // The trace goes into the first slot of each vertex, and the line records follow it.
    v->traces[v->traceCount++] = trace;
    ends[side] = v;
  }
  ends[0]->next = ends[1];
  ends[1]->previous = ends[0];
  set->firstVertex = ends[0];
  set->firstTrace = trace;
  trace->start = ends[0];
  trace->end = ends[1];
  for (std::size_t k = 0; k < widths.size(); ++k) {
    VrVertex* v = ends[k % 2];
    bool vertical = bent && k == 1;
    // Lines stay clear of the trace: columns 130 to 149 on the left, 157 to 176 on the right, or
    // column 156 from row 151 down when vertical.
    VrRecord* record = vertical ? LineRecord(widths[k], 0, 1, v->x, v->y + 1)
                                : LineRecord(widths[k], 1, 0, k % 2 ? v->x + 1 : v->x - 20, v->y);
    // Points at a vertex for now; after the run the test expects the blob here instead.
    record->link.end_junction = VrVertexAsJunction(v);
    // Trace and record pointers share one slot array, so a record is converted to its slot form
    // before it is stored.
    v->traces[v->traceCount++] = VrSlotOfRecord(record);
    piece.records.push_back(record);
  }
  return piece;
}

TEST_F(AreaPhaseTest, PiecesBecomeJunctionsOrAreasByTheWidthsAround) {
  vrRecogParam* param = vrCreateVrRecogParam(kRecogCad);
  param->smallSpan = 0;
  struct Case {
    const char* name;
    int value;
    std::vector<int> widths;
    bool bent;
    bool area;
    std::uint16_t shapeKind;
  };
  // With collinear lines of width 20 the limit is 20 + 10 = 30, so 30 stays a junction and 31
  // becomes an area. For bent lines the value is first cut to 72 percent and truncated: 43 gives
  // 30.96, so 30, which does not pass 30, while 44 gives 31.68, so 31, which does. With three
  // lines the limit is 2 * 20 = 40.
  const std::vector<Case> cases = {
      {"two collinear lines: widest + 10 reached", 30, {20, 20}, false, false, 0},
      {"two collinear lines: widest + 10 passed", 31, {20, 20}, false, true, kVrShapePolygonA},
      {"two lines the area is hardly wider than", 55, {40, 40}, false, true, kVrShapePolygonB},
      {"one line: widest + 10 reached", 30, {20}, false, false, 0},
      {"one line: widest + 10 passed", 31, {20}, false, true, kVrShapePolygonB},
      {"two bent lines: 72 percent of 43 is 30", 43, {20, 20}, true, false, 0},
      {"two bent lines: 72 percent of 44 is 31", 44, {20, 20}, true, true, kVrShapePolygonA},
      {"three lines: twice the widest reached", 40, {20, 20, 20}, false, false, 0},
      {"three lines: twice the widest passed", 41, {20, 20, 20}, false, true, kVrShapePolygonA},
      {"more than eight lines count as none: 15 or more is an area", 15, std::vector<int>(13, 20), false, true, kVrShapePolygonA},
      {"no line: below 15", 14, {}, false, false, 0},
      {"no line: 15", 15, {}, false, true, kVrShapePolygonA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Piece piece = BuildPiece(c.value, c.widths, c.bent);
    VrObject* object = vrCadVectorizer(piece.set, param);
    ASSERT_NE(object, nullptr);
    VrRecord* blob = object->object.chains[kVrBlob];
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->next, nullptr) << "one piece, one blob";
    EXPECT_EQ(blob->width, c.value);
    EXPECT_EQ(blob->junction.blob_counter, 1);
    // Counts the attached lines only, not the trace that became the blob, and covers references
    // held in a continuation as well.
    EXPECT_EQ(blob->junction.topo_count, int(c.widths.size()));
    for (std::size_t k = 0; k < c.widths.size(); ++k) {
      EXPECT_TRUE(V_Junction_references_record(blob, piece.records[k]));
    }
    // Of these cases only the one with thirteen lines exceeds eleven references and needs a
    // continuation.
    EXPECT_EQ(VrContinuationCount(blob), c.widths.size() > 11 ? 1 : 0);
    for (VrRecord* record : piece.records) EXPECT_EQ(record->link.end_junction, blob);
    EXPECT_EQ(blob->junction.center_y, 150);
    // A plain junction still gets its blob, width and references, but no outline and no weight.
    if (!c.area) {
      EXPECT_EQ(blob->junction.segments, nullptr);
      EXPECT_EQ(blob->weight, 0);
      continue;
    }
    EXPECT_GT(blob->weight, 0);
    ASSERT_NE(blob->junction.segments, nullptr);
    EXPECT_EQ(blob->junction.segments->kind, c.shapeKind);
  }
}

TEST_F(AreaPhaseTest, FlaggedValuesCountForNothing) {
  vrRecogParam* param = vrCreateVrRecogParam(kRecogCad);
  Piece piece = BuildPiece(31, {20}, false);
  ChainStep& step = piece.set->firstTrace->firstBlock->steps[3];
  // The top bit makes the stored 16-bit value negative. If the step counted, the 900 beneath the
  // flag would replace 31 as the blob's width.
  step.value = static_cast<std::int16_t>(0x8000 | 900);
  VrObject* object = vrCadVectorizer(piece.set, param);
  ASSERT_NE(object, nullptr);
  VrRecord* blob = object->object.chains[kVrBlob];
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->width, 31);
  ASSERT_NE(blob->junction.segments, nullptr);
  // Discs of radius 2 along a row of seven pixels: 5 rows, nothing of radius 89.
  EXPECT_LT(blob->weight, 11 * 5);
}

// A trace that starts and ends outside its width run: area, line, area, cut at its two marks.
TEST_F(AreaPhaseTest, MarkedTracesAlternateAreaAndLineParts) {
  vrRecogParam* param = vrCreateVrRecogParam(kRecogCad);
  param->smallSpan = 0;
  Piece piece = BuildPiece(200, {}, false);
  VrTrace* trace = piece.set->firstTrace;
  // Sixty steps east from (150, 150): wide for ten, 100 wide up to step 50, wide again.
  for (ChainBlock* b = trace->firstBlock->next; b != nullptr;) {
    ChainBlock* next = b->next;
    JOV_freeOGMMBlock(b);
    b = next;
  }
  trace->firstBlock->next = nullptr;
  ChainBlock* block = trace->firstBlock;
  // Entry 0 keeps the start pixel from BuildPiece. A new block is linked in both directions
  // whenever k reaches a multiple of the block size, so that entry k always sits at k modulo that
  // size.
  for (int k = 1; k <= 60; ++k) {
    if (k % kChainStepsPerBlock == 0) {
      auto* next = static_cast<ChainBlock*>(JOV_callocOGMMBlock(1, sizeof(ChainBlock)));
      block->next = next;
      next->previous = block;
      block = next;
    }
    int value = k < 10 || k > 50 ? 200 : 100;
    // The top bit of the code marks a cut, and the remaining bits stay 0 for a move east. The
    // marked steps 10 and 50 carry the narrow value 100 and so belong to the line part.
    std::uint16_t code = k == 10 || k == 50 ? 0x8000 : 0;
    block->steps[k % kChainStepsPerBlock] = {static_cast<std::int16_t>(code), static_cast<std::int16_t>(value)};
  }
  trace->lastBlock = block;
  trace->stepCount = trace->evenCount = 60;
  // 150 + 60 steps; the vertex has to agree with where the chain now ends.
  trace->end->x = 210;
  trace->flags = 1 << 12;
  VrObject* object = vrCadVectorizer(piece.set, param);
  ASSERT_NE(object, nullptr);
  VrRecord* line = object->object.chains[kVrLine];
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->next, nullptr);
  // The line ends on the marks themselves: 150 + 10 = 160 and 150 + 50 = 200.
  EXPECT_EQ(line->link.start_x, 160);
  EXPECT_EQ(line->link.end_x, 200);
  EXPECT_EQ(line->width, 100);
  int blobs = 0;
  for (VrRecord* blob = object->object.chains[kVrBlob]; blob != nullptr; blob = blob->next) {
    ++blobs;
    EXPECT_EQ(blob->junction.topo_count, 1);
    EXPECT_NE(blob->junction.segments, nullptr) << "200 is more than 100 + 10: an area";
    // Each blob is tied to one end of the line, so the areas connect through it and no separate
    // node is needed.
    EXPECT_TRUE(line->link.start_junction == blob || line->link.end_junction == blob);
  }
  EXPECT_EQ(blobs, 2);
  EXPECT_EQ(object->object.chains[kVrNode], nullptr);
}

TEST_F(AreaPhaseTest, IntervalsMergeWhenTheyTouchAndStacksFollowOverlaps) {
  // Covers rows 10 to 12 inclusive, one list head per row, indexed by row minus 10.
  VrAreaRuns runs{10, 12, static_cast<VrAreaInterval**>(JOV_callocOGMMBlock(3, sizeof(VrAreaInterval*)))};
  auto row = [&](int r) {
    std::vector<std::pair<int, int>> out;
    for (VrAreaInterval* i = runs.rows[r - runs.lo]; i; i = i->next) out.push_back({i->first, i->last});
    return out;
  };
  using Row = std::vector<std::pair<int, int>>;
  PRTITION2(&runs, 10, 5, 8, kCadVectorizerSource);
  PRTITION2(&runs, 10, 11, 12, kCadVectorizerSource);
  EXPECT_EQ(row(10), (Row{{5, 8}, {11, 12}}));
  PRTITION2(&runs, 10, 1, 2, kCadVectorizerSource);
  EXPECT_EQ(row(10), (Row{{1, 2}, {5, 8}, {11, 12}}));
  // Intervals touch when no free column lies between them: 9 follows 8 and 10 precedes 11, so
  // three intervals become 5 to 12.
  PRTITION2(&runs, 10, 9, 10, kCadVectorizerSource);  // touches both neighbours
  EXPECT_EQ(row(10), (Row{{1, 2}, {5, 12}}));
  PRTITION2(&runs, 10, 3, 3, kCadVectorizerSource);  // column 4 still apart
  EXPECT_EQ(row(10), (Row{{1, 3}, {5, 12}}));
  PRTITION2(&runs, 10, 4, 4, kCadVectorizerSource);
  EXPECT_EQ(row(10), (Row{{1, 12}}));
  // Rows 9 and 13 lie just outside the range and must be ignored; the array has no entry for them.
  PRTITION2(&runs, 9, 0, 50, kCadVectorizerSource);
  PRTITION2(&runs, 13, 0, 50, kCadVectorizerSource);
  PRTITION2(&runs, 11, 20, 30, kCadVectorizerSource);
  // Added after 20 to 30 but expected before it: a row's list is kept in column order whatever the
  // order of insertion.
  PRTITION2(&runs, 11, 0, 4, kCadVectorizerSource);
  PRTITION2(&runs, 12, 40, 41, kCadVectorizerSource);
  EXPECT_EQ(row(11), (Row{{0, 4}, {20, 30}}));

  // One entry beyond the largest stack, leaving room for the end mark after a full one.
  std::uint16_t first[kVrStackRows + 1], last[kVrStackRows + 1], rows[kVrStackRows + 1];
  std::int32_t pixels = 0;
  // Row 10 holds 1 to 12 and row 11 holds 0 to 4, which overlap. Row 12 holds only 40 to 41, so
  // the stack ends after two rows.
  EXPECT_EQ(NextRunStack(&runs, first, last, rows, &pixels), 2);
  EXPECT_EQ(pixels, 12 + 5);
  EXPECT_EQ(rows[0], 10);
  EXPECT_EQ(first[1], 0);
  EXPECT_EQ(rows[2], kVrListEnd);
  // Each call takes its intervals out of the runs, so this one starts with what is left in row 11.
  // Once all are used the call returns 0.
  EXPECT_EQ(NextRunStack(&runs, first, last, rows, &pixels), 1);
  EXPECT_EQ(first[0], 20);
  EXPECT_EQ(NextRunStack(&runs, first, last, rows, &pixels), 1);
  EXPECT_EQ(rows[0], 12);
  EXPECT_EQ(NextRunStack(&runs, first, last, rows, &pixels), 0);
}

TEST_F(AreaPhaseTest, RoundStacksAreDiscsAndOthersOutlinePolygons) {
  // Left and right boundaries of an octagon 21 rows tall and 21 columns wide.
  const VrSegment left[] = {{7, 0, 0, 7, }, {0, 7, 0, 13}, {0, 13, 7, 20}, {kVrListEnd, 0, 0, 0}};
  const VrSegment right[] = {{13, 0, 20, 7}, {20, 7, 20, 13}, {20, 13, 13, 20}, {kVrListEnd, 0, 0, 0}};
  // Fill 80 percent of the 21 x 21 box: a disc.
  VrShape* disc = FILLRCG(left, right, 353, 10, 10, 10, kCadVectorizerSource);
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->kind, kVrShapeDiscA);
  EXPECT_EQ(disc->values[0], 10);
  EXPECT_EQ(disc->values[2], 10);
  // Filling 90 percent is too square: the outline, left side down, then right side up.
  VrShape* polygon = FILLRCG(left, right, 397, 10, 10, 10, kCadVectorizerSource);
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->kind, kVrShapePolygonA);
  ASSERT_EQ(polygon->point_count, 8);
  // Four points down the left side and four up the right, as x, y pairs, make 16 values; the end
  // mark is the seventeenth.
  const std::uint16_t expected[] = {7, 0, 0, 7, 0, 13, 7, 20, 13, 20, 20, 13, 20, 7, 13, 0, kVrListEnd};
  for (int k = 0; k < 17; ++k) EXPECT_EQ(polygon->values[k], expected[k]) << k;
  // Two segments a side are too few for a disc.
  const VrSegment left2[] = {{7, 0, 0, 10}, {0, 10, 7, 20}, {kVrListEnd, 0, 0, 0}};
  const VrSegment right2[] = {{13, 0, 20, 10}, {20, 10, 13, 20}, {kVrListEnd, 0, 0, 0}};
  // Uses the pixel count that gave a disc above, so only the number of segments can cause the
  // different result.
  EXPECT_EQ(FILLRCG(left2, right2, 353, 10, 10, 10, kCadVectorizerSource)->kind, kVrShapePolygonA);
}

}  // namespace

}  // namespace cr2vlib_area_phase_test
