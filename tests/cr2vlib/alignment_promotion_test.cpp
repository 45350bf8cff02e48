// Alignment promotion on fixture databases: nearly closed joined arcs closed into circles, nodes
// made blobs, junctions referring to compounds, and compounds of regular dashes marked or rebuilt
// as line-style stretches, with the absorbed pieces deleted.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/cr2vlib/alignment_promotion.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/topology_references.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_alignment_promotion_test {

namespace {

using AlignmentPromotionTest = Cr2vTest;

TEST_F(AlignmentPromotionTest, NearlyClosedJoinedArcsBecomeCircles) {
  struct Case {
    const char* name;
    double gapDegrees;
    int kind;
  };
  // Radius 50: 2 degrees of gap are 1.75 pixels of arc, 120 degrees about 105.
  const Case cases[] = {{"2 degrees", 2, kVrCircle}, {"120 degrees", 120, kVrArc}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesegDatabase db;
    const double gap = c.gapDegrees * M_PI / 180;
    VrRecord* a = db.Blob(550, 500);
    VrRecord* b = db.Blob(500 + static_cast<int>(std::lround(50 * std::cos(gap))),
                          500 + static_cast<int>(std::lround(50 * std::sin(gap))));
    VrRecord* piece = db.Arc(a, b, 500, 500, 50);
    VrRecord* joined = db.Compound(kVrJoinedArc, {piece});
    r2vPromoteAlignments(0);
    EXPECT_EQ(VrKind(joined), c.kind);
    EXPECT_TRUE(ChainRecords(db.object(), kVrJoinedArc).empty());
    EXPECT_EQ(ChainRecords(db.object(), c.kind), (std::vector<VrRecord*>{joined}));
    if (c.kind == kVrCircle) {
      EXPECT_EQ(joined->link.end_junction, a);
      EXPECT_EQ(joined->link.end_x, 550);
      EXPECT_EQ(joined->link.end_y, 500);
      EXPECT_EQ(TopoReferences(a), (std::vector<VrRecord*>{joined, joined}));
    } else {
      EXPECT_EQ(TopoReferences(a), (std::vector<VrRecord*>{joined}));
      EXPECT_EQ(TopoReferences(b), (std::vector<VrRecord*>{joined}));
      EXPECT_EQ(DatabaseProblems(), "");
    }
  }
}

TEST_F(AlignmentPromotionTest, NodesBecomeBlobsAndJunctionsReferToCompounds) {
  DesegDatabase db;
  VrRecord* a = db.Blob(100, 100);
  VrRecord* n = db.Node(200, 100);
  VrRecord* b = db.Blob(300, 100);
  VrRecord* c = db.Blob(300, 200);
  VrRecord* left = db.Line(a, n);
  VrRecord* right = db.Line(n, b);
  VrRecord* down = db.Line(b, c);
  VrRecord* joined = db.Compound(kVrJoinedLine, {left, right});
  r2vPromoteAlignments(0);
  EXPECT_EQ(VrKind(n), kVrBlob);
  EXPECT_EQ(VrKind(joined), kVrLine);
  EXPECT_EQ(ChainRecords(db.object(), kVrLine), (std::vector<VrRecord*>{joined, down}));
  EXPECT_EQ(TopoReferences(a), (std::vector<VrRecord*>{joined}));
  EXPECT_EQ(TopoReferences(b), (std::vector<VrRecord*>{down, joined}));
  // The compound passes through the former node.
  EXPECT_EQ(TopoReferences(n), (std::vector<VrRecord*>{joined, joined}));
}

TEST_F(AlignmentPromotionTest, ANodeKeepsItsReferencesInOrderAsABlob) {
  DesegDatabase db;
  VrRecord* n = db.Node(200, 100);
  VrRecord* first = db.Line(db.Blob(100, 100), n);
  VrRecord* second = db.Line(n, db.Blob(300, 100));
  r2vPromoteAlignments(0);
  EXPECT_EQ(VrKind(n), kVrBlob);
  EXPECT_EQ(TopoReferences(n), (std::vector<VrRecord*>{first, second}));
  EXPECT_EQ(n->junction.blob_counter, 0);
  EXPECT_EQ(DatabaseProblems(), "");
}

struct Stroke {
  int from, to;  // x along y = 100
};

// A joined line over the strokes, each a line between two blobs of its own.
VrRecord* DashedLine(DesegDatabase& db, const std::vector<Stroke>& strokes) {
  std::vector<VrRecord*> pieces;
  for (const Stroke& s : strokes) pieces.push_back(db.Line(db.Blob(s.from, 100), db.Blob(s.to, 100)));
  return db.Compound(kVrJoinedLine, pieces);
}

std::vector<Stroke> Regular(int x, int count, int length, int gap) {
  std::vector<Stroke> strokes;
  for (int i = 0; i < count; ++i, x += length + gap) strokes.push_back({x, x + length});
  return strokes;
}

struct Made {
  int from, to, style;
  bool operator==(const Made&) const = default;
};

std::vector<Made> LinesOf(VrObject* object, const VrRecord* except) {
  std::vector<Made> made;
  for (VrRecord* r : ChainRecords(object, kVrLine))
    if (r != except) made.push_back({r->link.start_x, r->link.end_x, r->style_mark});
  return made;
}

TEST_F(AlignmentPromotionTest, RegularDashesMakeLineStyleLines) {
  std::vector<Stroke> withLong = Regular(100, 5, 40, 20);
  withLong.push_back({400, 700});
  for (const Stroke& s : Regular(720, 5, 40, 20)) withLong.push_back(s);
  struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    int style;
    std::vector<Made> made;  // newest first
  };
  const Case cases[] = {
      {"ten dashes of 40, gaps of 20", Regular(100, 10, 40, 20), 1, {}},
      {"a 300-pixel piece in the middle",
       withLong,
       255,
       {{660, 1000, 1}, {440, 660, 0}, {100, 440, 1}}},
      {"two pieces", Regular(100, 2, 40, 20), 0, {}},
      {"pieces of 8 pixels", Regular(100, 10, 8, 20), 0, {}},
      {"gaps of 150 pixels", Regular(100, 10, 40, 150), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesegDatabase db;
    VrRecord* joined = DashedLine(db, c.strokes);
    r2vPromoteAlignments(1);
    EXPECT_EQ(VrKind(joined), kVrLine);
    EXPECT_EQ(joined->style_mark, c.style);
    EXPECT_EQ(LinesOf(db.object(), joined), c.made);
  }
  // With the switch off the pieces go and nothing is examined.
  DesegDatabase off;
  VrRecord* joined = DashedLine(off, Regular(100, 10, 40, 20));
  r2vPromoteAlignments(0);
  EXPECT_EQ(joined->style_mark, 0);
  EXPECT_EQ(ChainRecords(off.object(), kVrLine), (std::vector<VrRecord*>{joined}));
}

// Pieces of two compounds made in turn: each compound gets its own pattern.
TEST_F(AlignmentPromotionTest, InterleavedCompoundsAreExaminedApart) {
  DesegDatabase db;
  std::vector<VrRecord*> dashed, plain;
  for (int i = 0; i < 6; ++i) {
    const int x = 100 + 60 * i;
    dashed.push_back(db.Line(db.Blob(x, 100), db.Blob(x + 40, 100)));
    plain.push_back(db.Line(db.Blob(x, 300), db.Blob(x + 8, 300)));
  }
  VrRecord* first = db.Compound(kVrJoinedLine, dashed);
  VrRecord* second = db.Compound(kVrJoinedLine, plain);
  r2vPromoteAlignments(1);
  EXPECT_EQ(first->style_mark, 1);
  EXPECT_EQ(second->style_mark, 0);
  EXPECT_EQ(ChainRecords(db.object(), kVrLine).size(), 2u);
}

TEST_F(AlignmentPromotionTest, TooManyOwnedLinesOrOwnersAtOneBlobEndTheRun) {
  struct Case {
    int lines, ownersEach;
    const char* message;
  };
  const Case cases[] = {
      {1024, 1, nullptr},
      {1025, 1, "promote alignments line list overflow"},
      {256, 4, nullptr},
      {257, 4, "promote alignments owner list overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " x " << c.ownersEach);
    ReportedErrors().clear();
    DesegDatabase db;
    VrRecord* hub = db.Blob(1000, 1000);
    for (int i = 0; i < c.lines; ++i) {
      VrRecord* line = db.Line(hub, db.Blob(2000, i));
      for (int k = 0; k < c.ownersEach; ++k) db.Compound(kVrJoinedLine, {line});
    }
    r2vPromoteAlignments(0);
    if (!c.message) {
      EXPECT_TRUE(ReportedErrors().empty());
      continue;
    }
    ASSERT_EQ(ReportedErrors().size(), 1u);
    EXPECT_EQ(ReportedErrors()[0].level, kErrFatal);
    EXPECT_EQ(ReportedErrors()[0].message, c.message);
    EXPECT_EQ(Err_Last_code(), kErrCodeInternal);
  }
}

TEST_F(AlignmentPromotionTest, CurvePiecesAreChainedFromTheOwnersStart) {
  DesegDatabase db;
  VrRecord* a = db.Blob(600, 500);
  VrRecord* b = db.Blob(400, 500);
  VrRecord* owner = db.Compound(kVrJoinedArc, {db.Arc(a, b, 500, 500, 100)});
  // Three pieces collected out of order, the middle one reversed.
  std::vector<DashItem> items = {
      {571, 429, 500, 400, 0, 0, 0},  // the middle piece, from 45 degrees up to 90
      {400, 500, 429, 429, 0, 0, 0},  // the last piece, reversed
      {600, 500, 571, 429, 0, 0, 0},  // touches the owner's start
  };
  r2vOrderCurvePieces(items.data(), 3, owner);
  EXPECT_EQ(items[0].start_x, 600);
  EXPECT_EQ(items[1].start_x, 571);
  EXPECT_EQ(items[1].end_x, 500);
  EXPECT_EQ(items[2].start_x, 429);
  EXPECT_EQ(items[2].end_x, 400);
  // Lengths along the circle, also for the first piece, which crosses angle 0.
  for (const DashItem& item : items) EXPECT_NEAR(item.length, 100 * M_PI / 4, 1);
  EXPECT_EQ(items[0].gap, 0);
  EXPECT_EQ(items[2].gap, 0);

  // None touches the start: the collected first stays first.
  std::vector<DashItem> loose = {{571, 429, 500, 400, 0, 0, 0}, {429, 429, 400, 500, 0, 0, 0}};
  r2vOrderCurvePieces(loose.data(), 2, owner);
  EXPECT_EQ(loose[0].start_x, 571);
  EXPECT_EQ(loose[1].start_x, 429);
}

TEST_F(AlignmentPromotionTest, PointsAlongStraightAndCurvedOwners) {
  DesegDatabase db;
  VrRecord* a = db.Blob(600, 500);
  VrRecord* b = db.Blob(400, 500);
  VrRecord* arc = db.Compound(kVrJoinedArc, {db.Arc(a, b, 500, 500, 100)});
  VrRecord* line = db.Compound(kVrJoinedLine, {db.Line(b, a)});
  struct Case {
    const VrRecord* owner;
    VrLinkPoint p0, p1;
    int distance, sign;
    VrLinkPoint expected;
  };
  const Case cases[] = {
      {line, {0, 0}, {30, 40}, 10, 1, {36, 48}},
      {line, {0, 0}, {30, 40}, 10, -1, {24, 32}},
      {line, {5, 5}, {5, 5}, 10, 1, {5, 5}},
      // From (600, 500) a quarter turn (157 pixels on radius 100) upward as displayed.
      {arc, {0, 0}, {600, 500}, 157, 1, {500, 400}},
      {arc, {0, 0}, {600, 500}, 157, -1, {500, 600}},
  };
  for (const Case& c : cases) {
    const VrLinkPoint p = r2vPointAlongOwner(c.p0, c.p1, c.distance, c.sign, c.owner);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
}

}  // namespace

}  // namespace cr2vlib_alignment_promotion_test
