/*
 * Exercises the vector records themselves: making and freeing every kind, the reference lists of
 * junctions, the point blocks of curves, rings of polyline members, and the conversion of
 * coordinates to extended integers. The helpers build a curve with its blocks and end lines by
 * hand, and the tests then read it back through the access functions. Error tests swap in a
 * handler that throws, so a refused call ends there and its text can be compared. The geometry
 * tolerance is global and is set before each conversion whose effect on it is checked.
 */
#include <gtest/gtest.h>

#include <functional>

#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/extended_integer_conversion.h"
#include "raster/cr2vlib/record_members.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/database_builder.h"

namespace cr2vlib_vector_records_test {

namespace {

class VectorRecordsTest : public Cr2vTest {};

// The previous link is untyped because the first block points back to its curve and later ones to
// the block before. The next link is left to NewCurve.
VrPointBlock* NewPointBlock(void* previous) {
  auto* block = static_cast<VrPointBlock*>(JOV_callocOGMM(1, sizeof(VrPointBlock)));
  block->previous = previous;
  return block;
}

// A curve of n points (point i = (i, 1000 + i)) in linked blocks, with both end lines.
VrRecord* NewCurve(int n) {
  VrRecord* curve = V_Create_record(kVrCurve);
  curve->link.point_count = n;
  VrPointBlock** link = &curve->link.point_blocks;
  void* previous = curve;
  for (int i = 0; i < n; ++i) {
    // A new block is hung on before its first point is stored. With 18 points to a block, a curve
    // of 40 gets blocks at i = 0, 18 and 36; link then moves to the new block's next field, where
    // the following block goes.
    if (i % kVrBlockPoints == 0) {
      *link = NewPointBlock(previous);
      previous = *link;
      link = &(*link)->next;
    }
    V_Set_lnpoints_pnt(curve, i, 1, VrPackPoint(static_cast<std::uint16_t>(i),
                                                static_cast<std::uint16_t>(1000 + i)));
  }
  // The end lines are not linked into any object; they are reached only through the curve, which
  // they name as their start junction.
  for (VrRecord** end : {&curve->link.line1, &curve->link.line2}) {
    *end = V_Create_record(kVrLine);
    (*end)->link.start_junction = curve;
    (*end)->link.regression = V_Create_regres();
  }
  return curve;
}

TEST_F(VectorRecordsTest, EveryKindIsMadeZeroedAndFreedWithWhatHangsOnIt) {
  for (int kind = 0; kind <= kVrObject; ++kind) {
    SCOPED_TRACE(kind);
    VrRecord* record = V_Create_record(kind);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(VrKind(record), kind);
    EXPECT_EQ(record->flags, kind << 12);
    EXPECT_EQ(record->work, 0);
    EXPECT_EQ(record->previous, nullptr);
    if (kind == kVrBlob) {
      record->junction.segments = NewShape(kVrShapePolygonA, 3);
      record->junction.segments->next = NewShape(kVrShapeDiscB, 0);
      // Forty references are more than the blob's own eleven slots hold, so freeing it has to deal
      // with continuation records as well as the two shapes.
      for (int i = 0; i < 40; ++i) V_Add_topo_ref(record, record);
    } else if (kind == kVrCurve) {
      // A curve with blocks and end lines is freed here, and the bare one made above goes through
      // the common call below, so both forms are covered.
      V_Free_record(NewCurve(40));
    } else if (kind != kVrPolyline && kind != kVrLinestyle && kind != kVrNode &&
               kind != kVrCrossover && kind != kVrObject && kind != kVrConnector) {
      record->link.regression = V_Create_regres();
    }
    V_Free_record(record);
  }
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(VectorRecordsTest, BlobReferencesGrowAndShrinkByContinuationRecords) {
  VrRecord* blob = V_Create_record(kVrBlob);
  std::vector<VrRecord*> links;
  for (int i = 0; i < 31; ++i) links.push_back(V_Create_record(kVrLine));
  // The blob holds 11 references and the first continuation record 19 more, so 12 needs one
  // record, 30 = 11 + 19 still fits, and 31 needs a second.
  const struct {
    int count, continuations;
  } growth[] = {{11, 0}, {12, 1}, {30, 1}, {31, 2}};
  int added = 0;
  for (auto step : growth) {
    while (added < step.count) V_Add_topo_ref(blob, links[added++]);
    EXPECT_EQ(VrContinuationCount(blob), step.continuations) << step.count;
  }
  EXPECT_EQ(References(blob), links);
  EXPECT_EQ(V_Get_topo_ref(blob, 30), links[30]);
  // Reading outside the list, above or below, answers null instead of reporting an error.
  EXPECT_EQ(V_Get_topo_ref(blob, 31), nullptr);
  EXPECT_EQ(V_Get_topo_ref(blob, -1), nullptr);

  V_Remove_topo_references(blob, links[30]);
  EXPECT_EQ(blob->junction.topo_count, 30);
  EXPECT_EQ(VrContinuationCount(blob), 1);
  // Taking references off the end, from 30 down to 11, empties the remaining continuation record,
  // which must then go while the first eleven keep their order.
  for (int i = 29; i >= 11; --i) V_Remove_topo_references(blob, links[i]);
  EXPECT_EQ(blob->junction.topo_count, 11);
  EXPECT_EQ(VrContinuationCount(blob), 0);
  EXPECT_EQ(References(blob), std::vector<VrRecord*>(links.begin(), links.begin() + 11));
  for (VrRecord* link : links) V_Free_record(link);
  V_Free_record(blob);
}

TEST_F(VectorRecordsTest, RemovingARecordReferencedThreeTimesKeepsTheOthersInOrder) {
  VrRecord* blob = V_Create_record(kVrBlob);
  VrRecord* a = V_Create_record(kVrLine);
  VrRecord* b = V_Create_record(kVrLine);
  VrRecord* c = V_Create_record(kVrArc);
  // The record a stands first, last and twice in a row, so closing the gaps must neither skip a
  // neighbour nor leave a stale pointer behind the four references that remain.
  for (VrRecord* r : {a, b, c, b, a, a, c, a}) V_Add_topo_ref(blob, r);
  V_Remove_topo_references(blob, a);
  EXPECT_EQ(References(blob), (std::vector<VrRecord*>{b, c, b, c}));
  EXPECT_EQ(blob->junction.refs[4], nullptr);
  EXPECT_EQ(V_Junction_references_record(blob, a), 0);
  EXPECT_EQ(V_Junction_references_record(blob, c), 1);
  // This call replaces only the first match, turning b, c, b, c into a, c, b, c; the call after it
  // replaces every c.
  V_Replace_topo_references(blob, b, a);
  EXPECT_EQ(References(blob), (std::vector<VrRecord*>{a, c, b, c}));
  V_Replace_all_topo_references(blob, c, a);
  EXPECT_EQ(References(blob), (std::vector<VrRecord*>{a, a, b, a}));
}

TEST_F(VectorRecordsTest, InternalErrorsCarryTheirExactTexts) {
  // The handler throws RunEnded, so control does not return into the failing call and each case
  // below can catch its own error.
  Err_Set_handler(EndRunOnError);
  VrRecord* node = V_Create_record(kVrNode);
  VrRecord* line = V_Create_record(kVrLine);
  VrRecord* blob = V_Create_record(kVrBlob);
  VrRecord* linestyle = V_Create_record(kVrLinestyle);
  // A node has positions 0 and 1. Reading position 2 answers null, while writing there is an
  // internal error, as the first case shows.
  EXPECT_EQ(V_Get_topo_ref(node, 2), nullptr);
  V_Set_topo_ref(node, 1, line);
  EXPECT_EQ(V_Get_topo_ref(node, 1), line);
  const struct {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[&] { V_Set_topo_ref(node, 2, line); }, "Error: V_Set_topo_ref(): position too high in node"},
      {[&] { V_Set_topo_ref(blob, 11, line); }, "Error: V_Set_topo_ref(): position too high in blob"},
      {[&] { V_Set_topo_ref(line, 0, line); }, "Error: V_Set_topo_ref(): default case"},
      {[&] { V_Get_topo_ref(line, 0); }, "Error: V_Get_topo_ref(): default case"},
      {[&] { V_Add_topo_ref(node, line); }, "Error: V_Add_topo_ref(): not a blob record"},
      {[&] { V_Remove_topo_references(node, line); }, "Error: V_Remove_topo_references(): not a blob"},
      {[&] { V_Replace_topo_references(line, line, line); },
       "Error: V_Replace_topo_references(): default case"},
      {[&] { V_Get_basic_line_type(node); }, "Error: V_Get_basic_line_type(): default case"},
      {[&] { V_Get_basic_line_type(linestyle); }, "Error: V_Get_basic_line_type(): default case"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.text << " not reported";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.message, std::string(c.text) + " : Internal Error 58");
    }
  }
  EXPECT_EQ(ReportedErrors().back().level, kErrFatal);
  EXPECT_NE(logText().find("in cr2vlib\\source\\vrerrrtn, line 51 (fatal error level)\n     "
                           "Error: V_Set_topo_ref(): position too high in node : Internal Error 58\n"),
            std::string::npos);
}

TEST_F(VectorRecordsTest, BasicLineTypesByKind) {
  // Indexed by the kind's number, with -1 for kinds that are passed over. The loop runs to
  // kVrChainCount, so a change in the numbering of kinds has to be matched here.
  const int expected[] = {-1, 1, 1, 6, 9, 1, 6, 1, 6, 9, 6, -1, -1, 9, 9};
  for (int kind = 0; kind < kVrChainCount; ++kind) {
    if (expected[kind] < 0) continue;
    VrRecord* record = V_Create_record(kind);
    EXPECT_EQ(V_Get_basic_line_type(record), expected[kind]) << kind;
  }
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(VectorRecordsTest, CurvePointsLieEighteenToABlock) {
  VrRecord* curve = NewCurve(40);
  EXPECT_EQ(V_Get_curve_block(curve, 1)->points[0], VrPackPoint(18, 1018));
  EXPECT_EQ(V_Get_curve_point(curve, 18, 1), VrPackPoint(18, 1018));
  // A last argument of 0 counts from the end, so position 0 is point 39 of 40. In the write below,
  // 39 / 18 gives block 2, which starts at point 36, hence slot 3.
  EXPECT_EQ(V_Get_curve_point(curve, 0, 0), VrPackPoint(39, 1039));
  EXPECT_EQ(V_Get_curve_point(curve, 0, 1), VrPackPoint(0, 1000));
  EXPECT_EQ(V_Get_curve_block(curve, 0)->previous, curve);
  V_Set_lnpoints_pnt(curve, 0, 0, 7);
  EXPECT_EQ(V_Get_curve_block(curve, 2)->points[39 - 36], 7u);
  Err_Set_handler(EndRunOnError);
  EXPECT_THROW(V_Set_lnpoints_pnt(curve, 40, 0, 1), RunEnded);
  EXPECT_EQ(ReportedErrors().back().message, "V_Set_lnpoints_pnt() : Internal Error 58");
  Err_Set_handler(RecordError);
  // Position 60 would lie in block 3, but 40 points fill only blocks 0 to 2. A read past them
  // answers 0, unlike the write above, which is an error.
  EXPECT_EQ(V_Get_curve_point(curve, 60, 1), 0u);
  V_Free_record(curve);
}

TEST_F(VectorRecordsTest, RingMembersForwardsBackwardsAndTheirDirections) {
  VrRecord* polyline = V_Create_record(kVrPolyline);
  VrRecord* members[3];
  VrListlink* links[3];
  for (int i = 0; i < 3; ++i) {
    members[i] = V_Create_record(kVrLine);
    links[i] = V_Create_listlink();
    links[i]->member = members[i];
    links[i]->flags = i == 1 ? 1u : 0u;
    members[i]->link.member_link = links[i];
    members[i]->link.polyline_owner = polyline;
  }
  for (int i = 0; i < 3; ++i) {
    links[i]->next = links[(i + 1) % 3];
    links[i]->previous = links[(i + 2) % 3];
  }
  polyline->link.first_link = links[0];
  polyline->link.member_count = 3;
  // A negative position gives the first member rather than wrapping, whereas 4 runs once round the
  // ring of three and lands on member 1. Counting back starts at the last member, so position 1 is
  // the middle one either way.
  EXPECT_EQ(V_Get_polyline_member(polyline, -5), members[0]);
  EXPECT_EQ(V_Get_polyline_member(polyline, 4), members[1]);
  EXPECT_EQ(V_Get_linestyle_member_back(polyline, 0), members[2]);
  EXPECT_EQ(V_Get_polyline_member_back(polyline, 1), members[1]);
  EXPECT_EQ(V_Get_polyline_member_dir(polyline, 1), 1);
  EXPECT_EQ(V_Get_polyline_member_dir_back(polyline, 0), 0);
  // A polyline goes alone: its members and listlinks stay usable.
  V_Free_record(polyline);
  EXPECT_EQ(links[1]->member, members[1]);
  EXPECT_EQ(members[2]->link.member_link, links[2]);
}

TEST_F(VectorRecordsTest, ExtendedFormReadsWhatTheConversionWrote) {
  set_geom_tolerance(1);
  NewWorkObject();
  VrRecord* a = NewJunction(kVrNode, 65535, 0);
  VrRecord* b = NewJunction(kVrBlob, 0, 1025);
  VrRecord* line = NewLink(kVrLine, a, b);
  // This mid point is scaled, not worked out again: 32767 << 10 is 33553408, while half of the
  // converted end 65535 << 10 would be 33553920. The direction has no scale and keeps its 123.
  line->link.mid_x = 32767;
  line->link.dir_x = 123;
  VrRecord* owners[3] = {V_Create_record(kVrJoinedLine), V_Create_record(kVrJoinedLine),
                         V_Create_record(kVrJoinedLine)};
  // The extended form has one owner slot, so of these three only the first survives the
  // conversion.
  for (VrRecord* owner : owners) AddOwner(line, owner);
  VrRecord* arc = NewLink(kVrArc, b, a);
  arc->link.center_x = -5;
  arc->link.radius = 70;
  VrRecord* connector = NewLink(kVrConnector, NewJunction(kVrBlob, 20, 20), NewJunction(kVrBlob, 10, 10));
  VrRecord* curve = NewCurve(20);
  curve->link.start_x = 1;
  curve->link.line1->link.start_x = 0;
  curve->link.line1->link.end_x = 1025;
  V_Link_record(curve);

  convert_to_extended_integer();
  EXPECT_EQ(geom_tolerance(), 1024);
  for (VrRecord* r : {a, b, line, arc, connector, curve, curve->link.line1, curve->link.line2})
    EXPECT_TRUE(VrIsExtended(r));
  EXPECT_EQ(a->junction.center_x, 0x3fffc00);
  EXPECT_EQ(b->junction.center_y, 1025 << 10);
  EXPECT_EQ(line->link.start_x, 0x3fffc00);
  EXPECT_EQ(line->link.mid_x, 32767 << 10);
  EXPECT_EQ(line->link.dir_x, 123);
  EXPECT_EQ(VrOwnerSlotCount(line), 1);
  EXPECT_EQ(VrOwner(line, 0), owners[0]);
  EXPECT_EQ(VrOwner(line, 1), nullptr);
  EXPECT_EQ(line->link.owners[1], nullptr);
  EXPECT_EQ(arc->link.center_x, -5 * 1024);
  EXPECT_EQ(arc->link.radius, 70 * 1024);
  // The connector's mid point and direction come from its converted ends.
  EXPECT_EQ(connector->link.mid_x, 15 << 10);
  // Equal steps in x and y give 32767 divided by the square root of 2, cut to 23169, where 32767
  // stands for a full unit.
  EXPECT_EQ(connector->link.dir_x, 23169);
  EXPECT_EQ(connector->link.dir_y, 23169);
  // A curve's end line of kind line gets a fresh mid point; the curve's points stay pixels.
  EXPECT_EQ(curve->link.line1->link.end_x, 1025 << 10);
  EXPECT_EQ(curve->link.line1->link.mid_x, (1025 << 10) / 2);
  EXPECT_EQ(curve->link.start_x, 1024);
  EXPECT_EQ(V_Get_curve_point(curve, 18, 1), VrPackPoint(18, 1018));
}

TEST_F(VectorRecordsTest, ConversionDetails) {
  std::int16_t ux, uy;
  const struct {
    int dx, dy;
    // The zero vector has no direction and must give 0, 0 rather than a division by zero.
    std::int16_t ux, uy;
  } directions[] = {{0, 0, 0, 0}, {5, -5, 23169, -23169}, {0, 7, 0, 32767}, {1, 0, 32767, 0},
                    {-3, 0, -32767, 0}};
  for (auto d : directions) {
    q15_direction(d.dx, d.dy, &ux, &uy);
    EXPECT_EQ(ux, d.ux) << d.dx << "," << d.dy;
    EXPECT_EQ(uy, d.uy) << d.dx << "," << d.dy;
  }
  // Ends 0 and 1025 (extended) of a crossover's private line: mid point 512.
  NewWorkObject();
  VrRecord* crossover = V_Create_record(kVrCrossover);
  VrRecord* intvec = V_Create_record(kVrLine);
  intvec->link.start_junction = V_Create_record(kVrNode);
  intvec->link.end_junction = V_Create_record(kVrNode);
  // The end at 1 becomes 1024 when converted, and half of that is the expected 512. The crossover
  // itself is not marked as extended, only what hangs on it.
  intvec->link.end_x = 1;
  crossover->crossover.intvec = intvec;
  V_Link_record(crossover);
  convert_to_extended_integer();
  EXPECT_FALSE(VrIsExtended(crossover));
  EXPECT_TRUE(VrIsExtended(intvec->link.start_junction));
  EXPECT_EQ(intvec->link.mid_x, 512);
  EXPECT_EQ(point_right_of_line(1, 1, 0, 0, 1, 0), 0);
  EXPECT_EQ(point_right_of_line(1, -1, 0, 0, 1, 0), 1);
  // Nothing to convert: the tolerance is still set.
  V_Set_first_object(nullptr);
  // The conversion above left the tolerance at 1024, so it is put back to 1; otherwise the last
  // check would pass even if the call did nothing.
  set_geom_tolerance(1);
  convert_to_extended_integer();
  EXPECT_EQ(geom_tolerance(), 1024);
}

}  // namespace

}  // namespace cr2vlib_vector_records_test
