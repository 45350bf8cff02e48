/*
 * Exercises the splitting of lines, circles, polyline members and curve end lines where other
 * links end on them. A test builds a database in pixel coordinates, calls
 * convert_to_extended_integer once, and from then on gives positions through E(). Link ends are
 * recorded in the shared junction work, MakeTJunctionsAndReplace swaps the old junction for new
 * ones, and FinishSplitLines turns the collected splits into ordered pieces. The checks then
 * follow the junctions from piece to piece and ask DatabaseProblems for inconsistencies. Two tests
 * drive replace_junction and re_order_split_line into internal errors, and the last one sorts
 * record lists without a database.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "raster/cr2vlib/extended_integer_conversion.h"
#include "raster/cr2vlib/record_members.h"
#include "tests/cr2vlib/deseg_fixture.h"
#include "tests/cr2vlib/junction_split_fixture.h"

namespace cr2vlib_split_lines_test {

namespace {

class SplitLinesTest : public JunctionSplitTest {
 protected:
  // The stem's end at junction j is set on the target's body at (x, y) and j is replaced.
  static void TJunction(VrRecord* j, VrRecord* stem, VrRecord* target, int x, int y) {
    // The junction work is shared between calls, so it is cleared before the ends of the next
    // junction are recorded.
    ClearWork();
    SetLinkEnd(stem, j, E(x), E(y), false, target);
    MakeTJunctionsAndReplace(j);
  }
};

// The records of a chain of the only object whose first owner is the given record.
std::vector<VrRecord*> OwnedPieces(VrObject* object, int kind, const VrRecord* owner) {
  std::vector<VrRecord*> pieces;
  for (VrRecord* r = object->object.chains[kind]; r; r = r->next)
    if (r->link.owners[0] == owner) pieces.push_back(r);
  return pieces;
}

// The ring's members in ring order with their direction bits.
std::vector<std::pair<VrRecord*, bool>> RingOf(const VrRecord* ring) {
  std::vector<std::pair<VrRecord*, bool>> members;
  VrListlink* first = ring->link.first_link;
  VrListlink* at = first;
  do {
    members.push_back({at->member, (at->flags & 1) != 0});
    at = at->next;
  } while (at != first);
  return members;
}

TEST_F(SplitLinesTest, ALineSplitAtTwoTJunctionsBecomesAJoinedLineOfThreeOrderedPieces) {
  DesegDatabase db;
  VrRecord* a = db.Blob(10, 50);
  VrRecord* b = db.Blob(210, 50);
  VrRecord* line = db.Line(a, b);
  // The blobs lie two pixels off the line at y = 52, so the stems' ends have to move to y = 50
  // when the T-junctions are made.
  VrRecord* far = db.Blob(130, 52);
  VrRecord* near = db.Blob(70, 52);
  VrRecord* stem_far = db.Line(db.Blob(130, 10), far);
  VrRecord* stem_near = db.Line(db.Blob(70, 10), near);
  convert_to_extended_integer();

  // The farther T-junction first: the pieces come out ordered all the same.
  TJunction(far, stem_far, line, 130, 50);
  EXPECT_FALSE(Alive(far));
  TJunction(near, stem_near, line, 70, 50);
  EXPECT_FALSE(Alive(near));
  FinishSplitLines();

  EXPECT_EQ(VrKind(line), kVrJoinedLine);
  const std::vector<VrRecord*> pieces = OwnedPieces(db.object(), kVrLine, line);
  ASSERT_EQ(pieces.size(), 3u) << DumpDatabase();
  // Walk from the line's start through the pieces' junctions.
  VrRecord* at = a;
  const int xs[] = {10, 70, 130, 210};
  for (int i = 0; i < 3; ++i) {
    auto piece = std::find_if(pieces.begin(), pieces.end(),
                              [&](VrRecord* p) { return p->link.start_junction == at; });
    ASSERT_NE(piece, pieces.end()) << "piece " << i << "\n" << DumpDatabase();
    VrRecord* p = *piece;
    EXPECT_EQ(p->link.start_x, E(xs[i]));
    EXPECT_EQ(p->link.end_x, E(xs[i + 1]));
    // Comparing under the whole kVrMarks mask also rules out any other mark on the piece.
    EXPECT_EQ(p->flags & (kVrMarks | kVrExtended), kVrMarkMember | kVrExtended);
    // The junctions must now refer to the pieces in place of the whole line, which keeps no
    // reference at the ends checked here.
    EXPECT_EQ(References(p->link.start_junction, p), 1);
    EXPECT_EQ(References(p->link.end_junction, p), 1);
    EXPECT_EQ(References(p->link.end_junction, line), 0);
    at = p->link.end_junction;
  }
  EXPECT_EQ(at, b);
  EXPECT_EQ(References(a, line), 0);
  // The stem follows its new junction onto the line, from y = 52 to y = 50.
  EXPECT_EQ(stem_near->link.end_y, E(50));
  EXPECT_EQ(References(stem_near->link.end_junction, stem_near), 1);
  EXPECT_EQ(stem_near->link.end_junction->junction.center_x, E(70));
  EXPECT_EQ(SplitKind(line), 0);
  EXPECT_EQ(DatabaseProblems(), "");
}

// One touch gives a closed curve a place to start and end but leaves nothing to cut it into, so
// the record keeps its kind and owns no arcs. The circle has centre (100, 80) and radius 40, which
// puts the touch at its top, (100, 40).
TEST_F(SplitLinesTest, ACircleTouchedOnceIsNotSplitButStartsAndEndsAtTheJunction) {
  DesegDatabase db;
  VrRecord* top = db.Blob(100, 40);
  VrRecord* circle = db.Arc(top, top, 100, 80, 40, {}, kVrCircle);
  VrRecord* stem = db.Line(db.Blob(100, 0), top);
  convert_to_extended_integer();

  TJunction(top, stem, circle, 100, 40);
  FinishSplitLines();

  EXPECT_EQ(VrKind(circle), kVrCircle);
  VrRecord* junction = stem->link.end_junction;
  EXPECT_NE(junction, top);
  EXPECT_EQ(circle->link.start_junction, junction);
  EXPECT_EQ(circle->link.end_junction, junction);
  EXPECT_EQ(circle->link.start_x, E(100));
  EXPECT_EQ(circle->link.end_y, E(40));
  // The circle both starts and ends here, so the junction refers to it twice.
  EXPECT_EQ(References(junction, circle), 2);
  EXPECT_TRUE(OwnedPieces(db.object(), kVrArc, circle).empty());
  EXPECT_EQ(DatabaseProblems(), "");
}

// Three stems end on a loop circle at its junction: the first gives the circle its junction,
// the other two split it; the arcs follow each other counterclockwise as displayed (towards
// smaller angles in pixel coordinates) from the first junction round to it again.
TEST_F(SplitLinesTest, ACircleTouchedThreeTimesBecomesThreeArcsInItsOwnSense) {
  DesegDatabase db;
  VrRecord* top = db.Blob(100, 60);
  VrRecord* circle = db.Arc(top, top, 100, 100, 40, {}, kVrCircle);
  const DesegPoint touches[] = {{140, 100}, {100, 140}, {60, 100}};  // right, bottom, left
  std::vector<VrRecord*> stems;
  // Each stem starts half a radius outside the circle: the touch at (140, 100) gives a start at
  // (160, 100). All three share the junction top although their end points lie elsewhere.
  for (const DesegPoint& p : touches)
    stems.push_back(db.LineAt(db.Blob(p.x + (p.x - 100) / 2, p.y + (p.y - 100) / 2), top,
                              {p.x + (p.x - 100) / 2, p.y + (p.y - 100) / 2}, p));
  convert_to_extended_integer();
  ClearWork();
  // The three ends belong to one old junction, so they are recorded together before a single
  // replacement; the TJunction helper would clear the work and replace the junction after the
  // first stem.
  for (std::size_t i = 0; i < stems.size(); ++i)
    SetLinkEnd(stems[i], top, E(touches[i].x), E(touches[i].y), false, circle);
  MakeTJunctionsAndReplace(top);
  FinishSplitLines();

  EXPECT_EQ(VrKind(circle), kVrJoinedCircle);
  const std::vector<VrRecord*> arcs = OwnedPieces(db.object(), kVrArc, circle);
  ASSERT_EQ(arcs.size(), 3u) << DumpDatabase();
  // The first arc runs from right to left over the top of the circle. The old junction at (100,
  // 60) causes no cut there because no stem touches the circle at that point.
  const int expected_x[] = {140, 60, 100, 140};  // right, left, bottom, right
  const int expected_y[] = {100, 100, 140, 100};
  // The first recorded stem fixes where the circle starts, so the walk begins at its junction.
  VrRecord* at = stems[0]->link.end_junction;
  EXPECT_EQ(circle->link.start_junction, at);
  for (int i = 0; i < 3; ++i) {
    auto arc = std::find_if(arcs.begin(), arcs.end(),
                            [&](VrRecord* p) { return p->link.start_junction == at; });
    ASSERT_NE(arc, arcs.end()) << DumpDatabase();
    EXPECT_EQ((*arc)->link.start_x, E(expected_x[i]));
    EXPECT_EQ((*arc)->link.start_y, E(expected_y[i]));
    EXPECT_EQ((*arc)->link.end_x, E(expected_x[i + 1]));
    EXPECT_EQ((*arc)->link.end_y, E(expected_y[i + 1]));
    at = (*arc)->link.end_junction;
  }
  EXPECT_EQ(DatabaseProblems(), "");
}

TEST_F(SplitLinesTest, APolylineMemberSplitOnceGrowsTheRingByOneAndIsDeleted) {
  for (const bool forwards : {true, false}) {
    SCOPED_TRACE(forwards ? "member runs forwards" : "member runs backwards");
    // Split state outlives the database of a pass, so it is reset before the next one is built.
    ResetSplitState();
    DesegDatabase db;
    VrRecord* a = db.Blob(10, 50);
    VrRecord* m = db.Blob(110, 50);
    VrRecord* c = db.Blob(110, 150);
    // A backwards member is stored from m to a while the ring still runs from a to m, which is
    // what the false direction bit given to the polyline expresses.
    VrRecord* first = forwards ? db.Line(a, m) : db.Line(m, a);
    VrRecord* second = db.Line(m, c);
    VrRecord* ring = db.Polyline({{first, forwards}, {second, true}});
    VrRecord* j = db.Blob(60, 52);
    VrRecord* stem = db.Line(db.Blob(60, 10), j);
    convert_to_extended_integer();

    TJunction(j, stem, first, 60, 50);
    FinishSplitLines();

    // The member gave way to its two pieces: the stem, the second member and two pieces.
    int lines = 0;
    for (VrRecord* r = db.object()->object.chains[kVrLine]; r; r = r->next) ++lines;
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(ring->link.member_count, 3);
    const auto members = RingOf(ring);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[2].first, second);
    // Walking the ring, each member starts where the one before it ended.
    int x = E(10), y = E(50);
    // For a member that runs backwards, its stored end is where the ring enters it and its stored
    // start is where the ring leaves it, so the two are swapped here.
    for (const auto& [member, ahead] : members) {
      EXPECT_EQ(ahead ? member->link.start_x : member->link.end_x, x);
      EXPECT_EQ(ahead ? member->link.start_y : member->link.end_y, y);
      x = ahead ? member->link.end_x : member->link.start_x;
      y = ahead ? member->link.end_y : member->link.start_y;
      // The second member was not split, so the checks on new pieces do not apply to it.
      if (member == second) continue;
      EXPECT_EQ(member->link.polyline_owner, ring);
      // Pieces of a polyline member belong to the ring directly. They have no joined line as first
      // owner, unlike the pieces of a line that stands alone.
      EXPECT_EQ(member->link.owners[0], nullptr);
      EXPECT_EQ(member->flags & kVrMarks, kVrMarkMember);
      EXPECT_EQ(VrKind(member), kVrLine);
    }
    // The ring keeps its outer ends, because the cut lies inside its first member.
    EXPECT_EQ(ring->link.start_junction, a);
    EXPECT_EQ(ring->link.end_junction, c);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

// Two stems meet the line at the same point from opposite sides, each with a junction of its own.
// Two cuts would give three pieces, the middle one running from (110, 50) to (110, 50); that piece
// must vanish and its two junctions become one.
TEST_F(SplitLinesTest, AZeroLengthPieceMergesItsJunctionsAtTheMeanOfTheEndsThere) {
  DesegDatabase db;
  VrRecord* line = db.Line(db.Blob(10, 50), db.Blob(210, 50));
  VrRecord* upper = db.Blob(110, 48);
  VrRecord* lower = db.Blob(110, 52);
  VrRecord* stem_up = db.Line(db.Blob(110, 10), upper);
  VrRecord* stem_down = db.Line(db.Blob(110, 90), lower);
  convert_to_extended_integer();

  TJunction(upper, stem_up, line, 110, 50);
  TJunction(lower, stem_down, line, 110, 50);
  // One stem ends two units of 1/1024 pixel off the crossing point.
  stem_down->link.end_y = E(50) + 2048;
  FinishSplitLines();

  VrRecord* merged = stem_up->link.end_junction;
  EXPECT_EQ(stem_down->link.end_junction, merged);
  // Six ends meet there: the two pieces', the two stems', and the zero piece's two.
  const int mean_y = E(50) + 2048 / 6;
  EXPECT_EQ(merged->junction.center_x, E(110));
  EXPECT_EQ(merged->junction.center_y, mean_y);
  EXPECT_EQ(stem_down->link.end_y, mean_y);
  EXPECT_EQ(stem_up->link.end_y, mean_y);
  const std::vector<VrRecord*> pieces = OwnedPieces(db.object(), kVrLine, line);
  ASSERT_EQ(pieces.size(), 2u) << DumpDatabase();
  for (VrRecord* piece : pieces) {
    EXPECT_EQ(References(merged, piece), 1);
    // One piece ends at the merged junction and the other starts there, so the end that touches it
    // is the one to compare.
    EXPECT_EQ(piece->link.start_junction == merged ? piece->link.start_y : piece->link.end_y,
              mean_y);
  }
  // The two pieces and the two stems remain; the zero-length piece must have left no reference
  // behind.
  EXPECT_EQ(VrReferenceCount(merged), 4);
  EXPECT_EQ(DatabaseProblems(), "");
}

// A T-junction on a curve's first end line: the curve gives up the part of the line beyond the
// junction, which becomes a line of its own (in the curve's polyline when it has one).
TEST_F(SplitLinesTest, ACurveEndLineSplitOnceLeavesTheCurveEndingAtTheSplit) {
  for (const bool in_polyline : {false, true}) {
    SCOPED_TRACE(in_polyline ? "curve in a polyline" : "curve alone");
    ResetSplitState();
    DesegDatabase db;
    VrRecord* a = db.Blob(10, 50);
    VrRecord* b = db.Blob(100, 80);
    // The cut at x = 25 falls between the curve's first two points, (10, 50) and (40, 50). The
    // stem stops at y = 47 and is brought onto y = 50 by SetLinkEnd below.
    VrRecord* curve = db.Curve(a, b, {{10, 50}, {40, 50}, {70, 60}, {100, 80}});
    VrRecord* line1 = curve->link.line1;
    VrRecord* stem = db.LineAt(db.Blob(25, 10), a, {25, 10}, {25, 47});
    VrRecord* ring = nullptr;
    VrRecord* next = nullptr;
    if (in_polyline) {
      next = db.Line(b, db.Blob(160, 80));
      ring = db.Polyline({{curve, true}, {next, true}});
    }
    convert_to_extended_integer();

    ClearWork();
    // The old end of the line gets a junction of its own, kept here because it is where the
    // cut-off part must end once a has been replaced.
    VrRecord* end = MakeEndJunction(line1, a);
    SetLinkEnd(stem, a, E(25), E(50), false, line1);
    MakeTJunctionsAndReplace(a);
    FinishSplitLines();

    VrRecord* t = stem->link.end_junction;
    EXPECT_EQ(curve->link.start_junction, t);
    EXPECT_EQ(curve->link.start_x, E(25));
    EXPECT_EQ(line1->link.end_junction, t);
    EXPECT_EQ(References(t, curve), 1);
    // The rest of the end line, from the T-junction to the old end.
    ASSERT_EQ(VrReferenceCount(end), 1);
    VrRecord* rest = V_Get_topo_ref(end, 0);
    EXPECT_EQ(VrKind(rest), kVrLine);
    EXPECT_EQ(rest->link.start_junction, t);
    // The cut-off line starts at the T-junction and ends at x = 10, so it points away from the
    // curve.
    EXPECT_EQ(rest->link.end_x, E(10));
    EXPECT_EQ(References(t, rest), 1);
    if (in_polyline) {
      // The cut-off line, the curve and the line after it.
      EXPECT_EQ(ring->link.member_count, 3);
      EXPECT_EQ(rest->flags & kVrMarks, kVrMarkMember);
      EXPECT_EQ(rest->link.polyline_owner, ring);
      // The rest runs backwards in the ring, before the curve.
      VrListlink* first = ring->link.first_link;
      EXPECT_EQ(first->member, rest);
      EXPECT_EQ(first->flags & 1, 0u);
      EXPECT_EQ(first->next->member, curve);
      // The ring now begins at the far end of the cut-off line, while the curve itself begins at
      // the T-junction.
      EXPECT_EQ(ring->link.start_junction, end);
    } else {
      // Without a polyline the cut-off line is an ordinary line and carries none of the marks.
      EXPECT_EQ(rest->flags & kVrMarks, 0);
    }
    EXPECT_EQ(rest->link.owners[0], nullptr);
    EXPECT_EQ(DatabaseProblems(), "");
  }
}

// With no new junctions made, a reference from a link that merely passes through does not keep the
// old junction alive. A shape in its segments does, and so does a link that ends there.
TEST_F(SplitLinesTest, AJunctionWithoutNewJunctionsIsDeletedUnlessSomethingKeepsIt) {
  enum Keep { kNothing, kShape, kLinkEndsThere };
  for (const Keep keep : {kNothing, kShape, kLinkEndsThere}) {
    SCOPED_TRACE(keep);
    DesegDatabase db;
    VrRecord* j = db.Blob(50, 50);
    // A link passing through j: j references it, it ends elsewhere.
    VrRecord* through = db.Line(db.Blob(10, 10), db.Blob(90, 90));
    V_Add_topo_ref(j, through);
    VrRecord* ending = nullptr;
    if (keep == kLinkEndsThere) ending = db.Line(db.Blob(50, 0), j);
    if (keep == kShape) {
      auto* shape = static_cast<VrShape*>(JOV_callocOGMM(1, sizeof(VrShape)));
      shape->kind = kVrShapeDiscA;
      j->junction.segments = shape;
    }
    convert_to_extended_integer();
    ClearWork();
    // The passing link is entered in the work by hand, since no call here makes a junction that
    // would record it.
    JunctionWork().others[0] = through;
    JunctionWork().other_count = 1;
    replace_junction(j);
    if (keep == kNothing) {
      // The junction is gone in this case, so the checks that read its references must be skipped.
      EXPECT_FALSE(Alive(j));
      continue;
    }
    ASSERT_TRUE(Alive(j));
    EXPECT_EQ(References(j, through), 0);
    if (ending) {
      EXPECT_EQ(References(j, ending), 1);
    }
  }
}

// Replacement moves just the links that were given new junctions. The line that was left out of
// the work still starts at j, so j has to stay with that one reference.
TEST_F(SplitLinesTest, AJunctionThatALinkStillEndsAtOutlivesItsReplacement) {
  DesegDatabase db;
  VrRecord* j = db.Blob(50, 50);
  VrRecord* moved = db.Line(db.Blob(10, 50), j);
  VrRecord* staying = db.Line(j, db.Blob(90, 50));
  convert_to_extended_integer();
  ClearWork();
  VrRecord* created = MakeEndJunction(moved, j);
  replace_junction(j);
  EXPECT_EQ(moved->link.end_junction, created);
  ASSERT_TRUE(Alive(j));
  EXPECT_EQ(References(j, moved), 0);
  EXPECT_EQ(References(j, staying), 1);
  EXPECT_EQ(staying->link.start_junction, j);
  EXPECT_EQ(DatabaseProblems(), "");
}

// Each block breaks the agreement between links and junctions in a different way and expects the
// matching message, site number and record. DatabaseProblems is not consulted, as the topology is
// inconsistent on purpose.
TEST_F(SplitLinesTest, InconsistentTopologyIsInternalError59WithTheErrorSiteSet) {
  {
    DesegDatabase db;
    VrRecord* j = db.Blob(50, 50);
    VrRecord* loop = db.Line(j, j);
    convert_to_extended_integer();
    ClearWork();
    // A new junction that references the loop twice leaves it ending at j.
    VrRecord* created = MakeFourWayJunction(loop, loop, E(50), E(50));
    ASSERT_NE(created, nullptr);
    replace_junction(j);
    ASSERT_FALSE(ReportedErrors().empty());
    EXPECT_EQ(ReportedErrors().back().message, "juncproc in replace_junction : Internal Error 59");
    EXPECT_EQ(VrErrorSite().site, 1);
    EXPECT_EQ(VrErrorSite().record, j);
    // The site and the error list are emptied so that the second block cannot pass on what the
    // first one left behind.
    VrClearErrorSite();
    ClearWork();
  }
  ReportedErrors().clear();
  {
    ResetSplitState();
    DesegDatabase db;
    VrRecord* b = db.Blob(90, 50);
    VrRecord* line = db.Line(db.Blob(10, 50), b);
    convert_to_extended_integer();
    // The line still ends at b, but b no longer refers to it, while the new junction n refers to
    // it twice. The references therefore do not describe a path from one end of the line to the
    // other, and the ordering step has to give up with its counter message.
    V_Remove_topo_references(b, line);
    VrRecord* n = MakeNewBlob(E(50), E(50));
    V_Add_topo_ref(n, line);
    V_Add_topo_ref(n, line);
    V_Link_record(n);
    SplitLinkAt(line, n);
    re_order_split_line(line);
    ASSERT_FALSE(ReportedErrors().empty());
    EXPECT_EQ(ReportedErrors().back().message,
              "counter overflow in re_order_split_line : Internal Error 59");
    EXPECT_EQ(VrErrorSite().site, 2);
    EXPECT_EQ(VrErrorSite().record, line);
  }
}

// Random lines, alone or as the first member of a polyline, take T-junctions at random places
// along them, some at the same place: the pieces cover the line end to end in order, one per
// distinct place plus one, and the database stays consistent.
TEST_F(SplitLinesTest, RandomTJunctionsAlongLinesLeaveConsistentOrderedPieces) {
  std::mt19937 random(1037);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    ResetSplitState();
    DesegDatabase db;
    const int direction = static_cast<int>(random() % 3);  // horizontal, vertical, diagonal
    const int length = 40 + static_cast<int>(random() % 160);
    const int dx = direction == 1 ? 0 : 1;
    const int dy = direction == 0 ? 0 : 1;
    const bool reversed = random() % 2 != 0;
    const DesegPoint from{60, 60};
    const DesegPoint to{from.x + dx * length, from.y + dy * length};
    VrRecord* a = db.Blob(from.x, from.y);
    VrRecord* b = db.Blob(to.x, to.y);
    VrRecord* line = reversed ? db.Line(b, a) : db.Line(a, b);
    const bool in_polyline = random() % 2 != 0;
    VrRecord* ring = nullptr;
    if (in_polyline) {
      // The tail starts at b whichever way the line is stored, so the ring runs from a through b,
      // and a reversed line enters it as a backwards member.
      VrRecord* tail = db.Line(b, db.Blob(to.x + 30, to.y + 40));
      ring = db.Polyline({{line, !reversed}, {tail, true}});
    }
    std::vector<int> places;
    const int stems = 1 + static_cast<int>(random() % 5);
    std::vector<std::pair<VrRecord*, VrRecord*>> stem_at;
    for (int i = 0; i < stems; ++i) {
      // Places stay at least five steps from either end: with length 40, t lies between 5 and 34.
      const int t = 5 + static_cast<int>(random() % static_cast<unsigned>(length - 10));
      // About one later stem in four reuses the first place, which produces zero-length pieces to
      // be merged. Testing i > 0 first keeps front() from being called on an empty vector.
      places.push_back(i > 0 && random() % 4 == 0 ? places.front() : t);
      const int px = from.x + dx * places.back();
      const int py = from.y + dy * places.back();
      // The offset is at right angles to a horizontal or vertical line and to the diagonal. The
      // junction lies three steps off the line and the stem starts thirty steps off, on the same
      // side.
      VrRecord* j = db.Blob(px + 3 * dy, py - 3 * dx);
      stem_at.push_back({j, db.Line(db.Blob(px + 30 * dy, py - 30 * dx), j)});
    }
    convert_to_extended_integer();
    for (int i = 0; i < stems; ++i) {
      const int px = from.x + dx * places[static_cast<std::size_t>(i)];
      const int py = from.y + dy * places[static_cast<std::size_t>(i)];
      TJunction(stem_at[static_cast<std::size_t>(i)].first,
                stem_at[static_cast<std::size_t>(i)].second, line, px, py);
    }
    FinishSplitLines();
    ASSERT_EQ(DatabaseProblems(), "") << DumpDatabase();

    // Sorting has to wait until here, because the loop above pairs places with stems by index.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    // Repeated places count once: stems at 12, 40 and 12 leave two distinct cuts and so three
    // pieces.
    const std::size_t expected = places.size() + 1;
    std::vector<VrRecord*> pieces;
    if (in_polyline) {
      EXPECT_EQ(ring->link.member_count, static_cast<int>(expected) + 1);
      // The last member of the ring is the unsplit tail, which is left out so that both branches
      // collect the pieces alone.
      for (const auto& [member, ahead] : RingOf(ring))
        if (member != V_Get_polyline_member_back(ring, 0)) pieces.push_back(member);
    } else {
      EXPECT_EQ(VrKind(line), kVrJoinedLine);
      pieces = OwnedPieces(db.object(), kVrLine, line);
    }
    ASSERT_EQ(pieces.size(), expected) << DumpDatabase();
    // From the line's start the pieces follow each other to its end.
    VrRecord* at = reversed ? b : a;
    for (std::size_t i = 0; i < expected; ++i) {
      auto next = std::find_if(pieces.begin(), pieces.end(), [&](VrRecord* p) {
        return p->link.start_junction == at;
      });
      ASSERT_NE(next, pieces.end()) << DumpDatabase();
      at = (*next)->link.end_junction;
    }
    EXPECT_EQ(at, reversed ? a : b);
  }
}

TEST_F(SplitLinesTest, ListSortOrdersBySignedKeysThroughTheFixedAndThePooledBuffer) {
  std::mt19937 random(37);
  // The small cases cover an empty list, a single record, both orders of a pair and equal keys.
  // The last one holds the smallest and largest int, where ordering by subtracting keys would
  // overflow; the smallest is written as a difference because 2147483648 does not fit an int.
  std::vector<std::vector<int>> cases = {{}, {5}, {7, 3}, {3, 7}, {4, 4}, {5, -1, 3},
                                         {0, -2147483647 - 1, 2147483647}};
  for (int size : {128, 129, 400}) {
    std::vector<int> keys(static_cast<std::size_t>(size));
    for (int& key : keys) key = static_cast<int>(random()) - 1000000;
    cases.push_back(keys);
  }
  auto key_of = [](const VrRecord* r, const void*) { return r->link.start_x; };
  for (const std::vector<int>& keys : cases) {
    SCOPED_TRACE(keys.size());
    std::vector<VrRecord*> records;
    VrRecord* head = nullptr;
    // Records are pushed at the front while the keys are read backwards, so the list starts in key
    // order: for {7, 3}, 3 goes in first and 7 ends up before it.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      VrRecord* r = V_Create_record(kVrLine);
      r->link.start_x = *it;
      r->next = head;
      if (head) head->previous = r;
      head = r;
      // The records are also kept apart from the list, so that they can all be freed even if
      // sorting loses a link.
      records.push_back(r);
    }
    head = SortRecordList(head, key_of, nullptr);
    std::vector<int> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> got;
    VrRecord* previous = nullptr;
    for (VrRecord* r = head; r; previous = r, r = r->next) {
      // Back links must be rebuilt along with the forward ones, including a null one at the new
      // head.
      EXPECT_EQ(r->previous, previous);
      got.push_back(r->link.start_x);
    }
    EXPECT_EQ(got, sorted);
    for (VrRecord* r : records) V_Free_record(r);
  }
}

}  // namespace

}  // namespace cr2vlib_split_lines_test
