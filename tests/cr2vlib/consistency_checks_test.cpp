/*
 * Builds small raster-vectorisation databases in memory, damages them one way at a time, and
 * compares what the DBG_ check functions answer and print with the expected text. An answer of 1
 * goes with silence and 0 with a printed finding, and findings name records by address, so
 * expectations are composed at run time from the live pointers. The fixture builds one database
 * per test and sets the error site that the checks need before they report. The large table test
 * replaces that database with a fresh one for each case. The remaining tests cover strictness
 * thresholds, the partial checks, checks through a handle, and topology lookup.
 */
#include "raster/cr2vlib/consistency_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "cr2vlib_fixture.h"
#include "database_builder.h"
#include "raster/cr2vlib/database_handle.h"

namespace cr2vlib_consistency_checks_test {

namespace {

// Formats an address as the findings print it: the low 32 bits in lowercase hex without padding,
// so null gives 0x0. The mask matters on 64-bit builds, where the full pointer would not match the
// printed text. The longest result is 0x plus eight digits, which fits the 24-byte buffer.
std::string Hex(const void* address) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lx",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address) & 0xFFFFFFFFu));
  return text;
}

// A small consistent database: a triangle blob B - node N1 - node N2 with lines L1, L2, L3, a
// curve C looping at B, a polyline P of L1 and L2, a linestyle S of L3, and a crossover X whose
// intvec IV joins nodes NX1 and NX2 and whose blob BX holds it twice.
struct Db {
  // The pointers are non-owning shortcuts into the database, so that a test can damage one exact
  // record. A1 and A2 are the two arms that run between BX and the intvec's nodes NX1 and NX2. p1
  // and p2 are the listlinks of P in ring order, and s1 is the single listlink of S.
  VrObject* object;
  VrRecord *B, *N1, *N2, *L1, *L2, *L3, *C, *P, *S;
  VrRecord *BX, *NX1, *NX2, *A1, *A2, *IV, *X;
  VrListlink *p1, *p2, *s1;
};

// Gives the record a width that passes the width check, where the tests expect 5 and 9 to be
// reported. It returns its argument so that it can wrap a creation call.
VrRecord* Wide(VrRecord* record) {
  record->width = 20;
  return record;
}

// Joins one listlink per member into a circular, doubly linked ring and hangs it on the owner. The
// members must not be empty, because closing the ring dereferences first and last. A single member
// yields a listlink whose next and previous are itself. A member has one member_link, so putting
// the same line into a second ring would overwrite the first; BuildDatabase keeps the members of P
// and S apart.
VrListlink* Ring(VrRecord* ring, std::initializer_list<VrRecord*> members, bool linestyle) {
  VrListlink* first = nullptr;
  VrListlink* last = nullptr;
  for (VrRecord* member : members) {
    VrListlink* link = V_Create_listlink();
    link->member = member;
    link->flags = 1;
    (linestyle ? member->link.linestyle_owner : member->link.polyline_owner) = ring;
    member->link.member_link = link;
    if (!first) first = link;
    if (last) {
      last->next = link;
      link->previous = last;
    }
    last = link;
  }
  // Closing the ring in both directions is part of the consistent state, as the check reports a
  // listlink whose successor does not point back to it.
  last->next = first;
  first->previous = last;
  ring->link.first_link = first;
  // The count must equal the number of listlinks in the ring; a ring of three with a count of two
  // is reported as an invalid chain.
  ring->link.member_count = static_cast<int>(members.size());
  return first;
}

// Creation order fixes the reference slots that the tests index. N1 holds L1 in slot 0 and L2 in
// slot 1, N2 holds L2 then L3, NX1 holds A1 then IV, and NX2 holds A2 then IV. Reordering the
// NewLink calls would make cases that overwrite a given slot damage a different link.
Db BuildDatabase() {
  Db d;
  d.object = NewWorkObject();
  d.B = Wide(NewJunction(kVrBlob, 10, 10));
  d.N1 = Wide(NewJunction(kVrNode, 30, 10));
  d.N2 = Wide(NewJunction(kVrNode, 30, 30));
  d.L1 = Wide(NewLink(kVrLine, d.B, d.N1));
  d.L2 = Wide(NewLink(kVrLine, d.N1, d.N2));
  d.L3 = Wide(NewLink(kVrLine, d.N2, d.B));
  // L1 is the one line given regression data here, which the regres count case later corrupts.
  d.L1->link.regression = V_Create_regres();
  d.C = Wide(NewLink(kVrCurve, d.B, d.B));
  // A loop must be held once for each of its ends, so B needs this second reference to C. With one
  // reference the check says that B does not point to C enough times.
  V_Add_topo_ref(d.B, d.C);
  // The two lines of a curve use their junction fields differently from ordinary lines:
  // start_junction points back to the curve, and end_junction names the junction shared with it.
  // They are reached through the curve and are not put into the line chain.
  for (VrRecord** end : {&d.C->link.line1, &d.C->link.line2}) {
    *end = Wide(V_Create_record(kVrLine));
    (*end)->link.start_junction = d.C;
    (*end)->link.end_junction = d.B;
  }
  d.P = V_Create_record(kVrPolyline);
  // The ends of P are those of the run it covers: L1 goes from B to N1 and L2 from N1 to N2, so P
  // goes from B to N2.
  Wide(d.P)->link.start_junction = d.B;
  d.P->link.end_junction = d.N2;
  V_Link_record(d.P);
  d.p1 = Ring(d.P, {d.L1, d.L2}, false);
  d.p2 = d.p1->next;
  d.S = V_Create_record(kVrLinestyle);
  V_Link_record(d.S);
  d.s1 = Ring(d.S, {d.L3}, true);

  d.BX = Wide(NewJunction(kVrBlob, 100, 100));
  d.NX1 = Wide(NewJunction(kVrNode, 90, 100));
  d.NX2 = Wide(NewJunction(kVrNode, 110, 100));
  d.A1 = Wide(NewLink(kVrLine, d.BX, d.NX1));
  d.A2 = Wide(NewLink(kVrLine, d.NX2, d.BX));
  d.IV = Wide(NewLink(kVrLine, d.NX1, d.NX2));
  d.X = V_Create_record(kVrCrossover);
  V_Link_record(d.X);
  // The order is link1, intvec, link2, blob. It has to agree with the geometry: link1 must be held
  // by the intvec's start node NX1 and link2 by its end node NX2, which is why A1 comes first and
  // A2 third.
  d.X->crossover = {d.A1, d.IV, d.A2, d.BX};
  // BX ends up with four references: A1, A2, X, X. The check wants the crossover held exactly
  // twice by its blob, so both calls are needed.
  V_Add_topo_ref(d.BX, d.X);
  V_Add_topo_ref(d.BX, d.X);
  return d;
}

// Gives each test its own consistent database with reporting switched on. The base SetUp runs
// before anything is built, and TearDown clears the error site before the base cleans up, so the
// site does not outlast the record it was given.
class ConsistencyChecks : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    db_ = BuildDatabase();
    // Without an error site the checks answer 1 and print nothing even on a damaged database, so
    // every test that expects a finding depends on this call.
    VrSetErrorSite(1, db_.B);
  }
  void TearDown() override {
    VrClearErrorSite();
    Cr2vTest::TearDown();
  }
  // The answer and the printed findings of a check at the strictness.
  std::pair<int, std::string> Check(int strictness = 350) {
    testing::internal::CaptureStdout();
    const int answer = DBG_vr_check(strictness);
    // The findings may still sit in the stdio buffer, so they are flushed before the captured text
    // is read.
    std::fflush(stdout);
    return {answer, testing::internal::GetCapturedStdout()};
  }
  Db db_;
};

// Guards the baseline for the damage cases: if the untouched database produced a finding, a later
// 0 would prove nothing about the damage. The values include 214, the highest strictness shown to
// reject a loop held three times.
TEST_F(ConsistencyChecks, ConsistentDatabasePrintsNothing) {
  for (int strictness : {1, 214, 350, 351}) {
    const auto [answer, text] = Check(strictness);
    EXPECT_EQ(answer, 1) << strictness;
    EXPECT_EQ(text, "") << strictness;
  }
}

// Prepends a record to the object's chain of the kind, linked both ways.
void PushFront(VrObject* object, int chain, VrRecord* record) {
  // A reference to the array slot, so that the assignment at the end changes the object's chain
  // head itself. The record's kind is not compared with the chain, which lets the cases plant a
  // stray record at the front.
  VrRecord*& head = object->object.chains[chain];
  record->next = head;
  record->previous = nullptr;
  if (head) head->previous = record;
  head = record;
}

// Makes a record of a kind that is accepted as a line's owner. It has no end junctions and is not
// put into any chain, so it can only be met through the owners field.
VrRecord* Joined() {
  VrRecord* joined = Wide(V_Create_record(kVrJoinedLine));
  joined->link.start_junction = joined->link.end_junction = nullptr;
  return joined;
}

// Each case damages a fresh database and returns the finding it must cause. The text is built
// inside the lambda because the addresses exist only after the build, and in some cases after the
// damage itself.
TEST_F(ConsistencyChecks, EveryFindingFromADatabaseBrokenForIt) {
  struct Case {
    const char* name;
    std::function<std::string(Db&)> breakIt;  // answers the line that must be printed
  };
  const Case cases[] = {
      {"object previous", [](Db& d) {
         d.object->previous = d.B;
         return "DBG: object " + Hex(d.object) + " does not point to previous object 0x0\n";
       }},
      {"element previous", [](Db& d) {
         VrRecord* head = d.object->object.chains[kVrLine];
         // The head of a chain must have a null previous, hence the 0x0 in the expected text. The
         // object case above rests on the same rule for the first object.
         head->previous = d.B;
         return "DBG: element " + Hex(head) + " does not point to previous element 0x0\n";
       }},
      {"blob chain kind", [](Db& d) {
         VrRecord* stray = Wide(V_Create_record(kVrConnector));
         PushFront(d.object, kVrBlob, stray);
         return "DBG: record " + Hex(stray) + " in blob chain has wrong type\n";
       }},
      {"node chain kind", [](Db& d) {
         VrRecord* stray = Wide(V_Create_record(kVrConnector));
         PushFront(d.object, kVrNode, stray);
         return "DBG: record " + Hex(stray) + " in node chain has wrong type\n";
       }},
      {"line chain kind", [](Db& d) {
         VrRecord* stray = Wide(V_Create_record(kVrStroke));
         PushFront(d.object, kVrLine, stray);
         return "DBG: record " + Hex(stray) + " in line chain #1 has wrong type\n";
       }},
      {"too many links", [](Db& d) {
         // B holds four references, L1, L3 and C twice, in slots 0 to 3. Writing slot 4 without
         // raising the count leaves a link beyond the counted ones.
         d.B->junction.refs[d.B->junction.topo_count] = d.L2;
         return "DBG: blob " + Hex(d.B) + " has too many links " + Hex(d.L2) + "\n";
       }},
      {"too many continue records at 11", [](Db& d) {
         // References are added in pairs, so the count goes 4, 6, 8, 10, 12 and is then set back
         // to 11. Eleven is the largest count that needs no continuation, so the empty one
         // attached next is one too many.
         while (d.B->junction.topo_count < 11) {
           V_Add_topo_ref(d.B, d.C);
           V_Add_topo_ref(d.B, d.C);
         }
         d.B->junction.topo_count = 11;
         d.B->junction.continuation =
             static_cast<VrContinuation*>(JOV_callocOGMM(1, sizeof(VrContinuation)));
         return "DBG: blob " + Hex(d.B) + " has too many continue records " +
                Hex(d.B->junction.continuation) + "\n";
       }},
      {"insufficient continue records", [](Db& d) {
         // Twelve references need a continuation, and B, built with four, has none.
         d.B->junction.topo_count = 12;
         return "DBG: blob " + Hex(d.B) + " has insufficient continue records\n";
       }},
      {"null reference", [](Db& d) {
         d.N1->junction.refs[1] = nullptr;
         return "DBG: junction " + Hex(d.N1) + " points to null link #1\n";
       }},
      {"node holds a crossover", [](Db& d) {
         d.N1->junction.refs[1] = d.X;
         return "DBG: junction " + Hex(d.N1) + " points to link " + Hex(d.X) + " #1 of wrong type\n";
       }},
      {"crossover held once", [](Db& d) {
         // Cutting the count from 4 to 3 hides the second reference to X, leaving it held once.
         d.BX->junction.topo_count = 3;
         return "DBG: junction " + Hex(d.BX) + " points to crossover " + Hex(d.X) +
                " an invalid nr of times\n";
       }},
      {"crossover of another blob", [](Db& d) {
         // B is a valid blob, so the kind check passes and the mismatch shows from BX, which still
         // holds X. The later case with the same damage expects the finding seen from the other
         // side, that B does not hold X.
         d.X->crossover.blob = d.B;
         return "DBG: crossover " + Hex(d.X) + " does not point back to junction " + Hex(d.BX) + "\n";
       }},
      {"link not back to blob", [](Db& d) {
         d.L1->link.start_junction = d.N2;
         return "DBG: link " + Hex(d.L1) + " does not point back to junction " + Hex(d.B) + "\n";
       }},
      {"null start junction", [](Db& d) {
         d.L2->link.start_junction = nullptr;
         return "DBG: link " + Hex(d.L2) + " points to null start junction\n";
       }},
      {"start junction kind", [](Db& d) {
         d.L2->link.start_junction = d.L1;
         return "DBG: link " + Hex(d.L2) + " points to start junction " + Hex(d.L1) +
                " of wrong type\n";
       }},
      {"null end junction", [](Db& d) {
         d.L2->link.end_junction = nullptr;
         return "DBG: link " + Hex(d.L2) + " points to null end junction\n";
       }},
      {"end junction kind", [](Db& d) {
         d.L2->link.end_junction = d.X;
         return "DBG: link " + Hex(d.L2) + " points to end junction " + Hex(d.X) + " of wrong type\n";
       }},
      {"loop held once", [](Db& d) {
         // Removing the references to C and adding one back leaves the loop held once instead of
         // twice.
         V_Remove_topo_references(d.B, d.C);
         V_Add_topo_ref(d.B, d.C);
         return "DBG: junction " + Hex(d.B) + " does not point to link " + Hex(d.C) +
                " enough times\n";
       }},
      {"junction not back to link", [](Db& d) {
         // Slot 0 of N2 held L2, so L2 still ends at N2 while N2 no longer refers to it.
         d.N2->junction.refs[0] = d.L3;
         return "DBG: junction " + Hex(d.N2) + " does not point back to link " + Hex(d.L2) + "\n";
       }},
      {"narrow node", [](Db& d) {
         d.N1->width = 5;
         return "DBG: record " + Hex(d.N1) + " has invalid width 0x5\n";
       }},
      {"centre x", [](Db& d) {
         d.N1->junction.center_x = 65536;
         return "DBG: record " + Hex(d.N1) + " has invalid center x 0x10000\n";
       }},
      {"centre y extended", [](Db& d) {
         d.N1->flags |= kVrExtended;
         // One more than 65535 scaled by 1024: 67107840 + 1 = 67107841, printed as 0x3fffc01. The
         // start and end coordinate cases below use the same number written out.
         d.N1->junction.center_y = 65535 * 1024 + 1;
         return "DBG: record " + Hex(d.N1) + " has invalid center y 0x3fffc01\n";
       }},
      {"owner kind", [](Db& d) {
         d.L2->link.owners[0] = d.L1;
         return "DBG: line " + Hex(d.L2) + " has owner " + Hex(d.L1) + " of wrong type\n";
       }},
      {"owner after a gap", [](Db& d) {
         // Slot 0 stays null while slot 1 is filled with an owner of a valid kind, so the finding
         // is about the gap and not about the kind.
         d.L2->link.owners[1] = Joined();
         return "DBG: line " + Hex(d.L2) + " has NULL owner\n";
       }},
      {"regres count", [](Db& d) {
         d.L1->link.regression->n = 65536;
         return "DBG: record " + Hex(d.L1) + " has invalid regres data\n";
       }},
      {"start x", [](Db& d) {
         d.L2->flags |= kVrExtended;
         // A negative coordinate is out of range and is printed as unsigned, so -1 appears as
         // 0xffffffff.
         d.L2->link.start_x = -1;
         return "DBG: record " + Hex(d.L2) + " has invalid start x 0xffffffff\n";
       }},
      {"start y", [](Db& d) {
         d.L2->flags |= kVrExtended;
         d.L2->link.start_y = 67107841;
         return "DBG: record " + Hex(d.L2) + " has invalid start y 0x3fffc01\n";
       }},
      {"end x", [](Db& d) {
         d.L2->flags |= kVrExtended;
         d.L2->link.end_x = 67107841;
         return "DBG: record " + Hex(d.L2) + " has invalid end x 0x3fffc01\n";
       }},
      {"end y", [](Db& d) {
         d.L2->flags |= kVrExtended;
         d.L2->link.end_y = 67107841;
         return "DBG: record " + Hex(d.L2) + " has invalid end y 0x3fffc01\n";
       }},
      {"crossover null link1", [](Db& d) {
         d.X->crossover.link1 = nullptr;
         return "DBG: crossover " + Hex(d.X) + " points to null link1\n";
       }},
      {"crossover link1 kind", [](Db& d) {
         d.X->crossover.link1 = d.C;
         return "DBG: crossover " + Hex(d.X) + " points to link1 " + Hex(d.C) + " of wrong type\n";
       }},
      {"crossover null link2", [](Db& d) {
         d.X->crossover.link2 = nullptr;
         return "DBG: crossover " + Hex(d.X) + " points to null link2\n";
       }},
      {"crossover link2 kind", [](Db& d) {
         d.X->crossover.link2 = d.BX;
         return "DBG: crossover " + Hex(d.X) + " points to link2 " + Hex(d.BX) + " of wrong type\n";
       }},
      {"crossover null intvec", [](Db& d) {
         d.X->crossover.intvec = nullptr;
         return "DBG: crossover " + Hex(d.X) + " points to null intvec\n";
       }},
      {"crossover intvec kind", [](Db& d) {
         d.X->crossover.intvec = d.C;
         return "DBG: crossover " + Hex(d.X) + " points to intvec " + Hex(d.C) + " of wrong type\n";
       }},
      {"crossover null blob", [](Db& d) {
         d.X->crossover.blob = nullptr;
         return "DBG: crossover " + Hex(d.X) + " points to null blob\n";
       }},
      {"crossover blob kind", [](Db& d) {
         d.X->crossover.blob = d.N1;
         return "DBG: crossover " + Hex(d.X) + " points to blob " + Hex(d.N1) + " of wrong type\n";
       }},
      {"blob not back to crossover", [](Db& d) {
         d.X->crossover.blob = d.B;
         return "DBG: blob " + Hex(d.B) + " does not point back to crossover " + Hex(d.X) + "\n";
       }},
      {"intvec null node1", [](Db& d) {
         d.IV->link.start_junction = nullptr;
         return "DBG: intvec " + Hex(d.IV) + " points to null node1\n";
       }},
      {"intvec node1 kind", [](Db& d) {
         // A blob is a valid junction for an ordinary line, but the ends of an intvec must be
         // nodes.
         d.IV->link.start_junction = d.BX;
         return "DBG: intvec " + Hex(d.IV) + " points to node1 " + Hex(d.BX) + " of wrong type\n";
       }},
      {"node1 without link1", [](Db& d) {
         // L1 is a line and passes the kind check, but NX1 holds A1 and IV, so the finding
         // concerns the missing reference.
         d.X->crossover.link1 = d.L1;
         return "DBG: node1 " + Hex(d.NX1) + " does not point to link1 " + Hex(d.L1) + "\n";
       }},
      {"node1 without intvec", [](Db& d) {
         d.NX1->junction.refs[1] = d.A2;
         return "DBG: node1 " + Hex(d.NX1) + " does not point to intvec " + Hex(d.IV) + "\n";
       }},
      {"intvec null node2", [](Db& d) {
         d.IV->link.end_junction = nullptr;
         return "DBG: intvec " + Hex(d.IV) + " points to null node2\n";
       }},
      {"intvec node2 kind", [](Db& d) {
         d.IV->link.end_junction = d.BX;
         return "DBG: intvec " + Hex(d.IV) + " points to node2 " + Hex(d.BX) + " of wrong type\n";
       }},
      {"node2 without link2", [](Db& d) {
         d.X->crossover.link2 = d.L2;
         return "DBG: node2 " + Hex(d.NX2) + " does not point to link2 " + Hex(d.L2) + "\n";
       }},
      {"node2 without intvec", [](Db& d) {
         d.NX2->junction.refs[1] = d.A1;
         return "DBG: node2 " + Hex(d.NX2) + " does not point to intvec " + Hex(d.IV) + "\n";
       }},
      {"curve null line1", [](Db& d) {
         d.C->link.line1 = nullptr;
         return "DBG: curve " + Hex(d.C) + " points to null line1\n";
       }},
      {"curve line1 kind", [](Db& d) {
         // The kind is stored in the flags above kVrKindShift. Overwriting the flags turns the
         // line into a stroke while its address stays the same, which the expected text relies on.
         d.C->link.line1->flags = kVrStroke << kVrKindShift;
         return "DBG: curve " + Hex(d.C) + " points to line1 " + Hex(d.C->link.line1) +
                " of wrong type\n";
       }},
      {"curve line1 back", [](Db& d) {
         d.C->link.line1->link.start_junction = d.B;
         return "DBG: curve line1 " + Hex(d.C->link.line1) + " does not point back to curve " +
                Hex(d.C) + "\n";
       }},
      {"curve line1 junction", [](Db& d) {
         d.C->link.line1->link.end_junction = d.N1;
         return "DBG: curve " + Hex(d.C) + " and line1 " + Hex(d.C->link.line1) +
                " do not point to same junction\n";
       }},
      {"curve null line2", [](Db& d) {
         d.C->link.line2 = nullptr;
         return "DBG: curve " + Hex(d.C) + " points to null line2\n";
       }},
      {"curve line2 kind", [](Db& d) {
         d.C->link.line2 = d.P;
         return "DBG: curve " + Hex(d.C) + " points to line2 " + Hex(d.P) + " of wrong type\n";
       }},
      {"curve line2 back", [](Db& d) {
         d.C->link.line2->link.start_junction = nullptr;
         return "DBG: curve line2 " + Hex(d.C->link.line2) + " does not point back to curve " +
                Hex(d.C) + "\n";
       }},
      {"curve line2 junction", [](Db& d) {
         d.C->link.line2->link.end_junction = d.N2;
         return "DBG: curve " + Hex(d.C) + " and line2 " + Hex(d.C->link.line2) +
                " do not point to same junction\n";
       }},
      {"polyline without listlink", [](Db& d) {
         d.P->link.first_link = nullptr;
         return "DBG: polyline " + Hex(d.P) + " has null listlink\n";
       }},
      {"polyline null member", [](Db& d) {
         d.p2->member = nullptr;
         return "DBG: polyline " + Hex(d.P) + " has listlink " + Hex(d.p2) +
                " pointing to null member\n";
       }},
      {"polyline member kind", [](Db& d) {
         d.p2->member = d.N1;
         return "DBG: polyline " + Hex(d.P) + " has member " + Hex(d.N1) + " of wrong type\n";
       }},
      {"polyline member owner", [](Db& d) {
         d.L2->link.polyline_owner = nullptr;
         return "DBG: polyline " + Hex(d.P) + " has member " + Hex(d.L2) +
                " that does not show polyline as owner\n";
       }},
      {"polyline ring one listlink longer", [](Db& d) {
         // The longer ring is linked correctly both ways, and its extra member L1 already shows P
         // as owner. What is wrong is the length: three listlinks against a member_count of 2.
         VrListlink* extra = V_Create_listlink();
         extra->member = d.L1;
         d.p2->next = extra;
         extra->previous = d.p2;
         extra->next = d.p1;
         d.p1->previous = extra;
         return "DBG: polyline " + Hex(d.P) + " has invalid listlink chain \n";
       }},
      {"linestyle without listlink", [](Db& d) {
         d.S->link.first_link = nullptr;
         return "DBG: linestyle " + Hex(d.S) + " has null listlink\n";
       }},
      {"linestyle null member", [](Db& d) {
         d.s1->member = nullptr;
         return "DBG: linestyle " + Hex(d.S) + " has listlink " + Hex(d.s1) +
                " pointing to null member\n";
       }},
      {"linestyle member kind", [](Db& d) {
         // This reaches B through the curve's first line, so the member is a blob and the expected
         // text can name it as B.
         d.s1->member = d.C->link.line1->link.end_junction;
         return "DBG: linestyle " + Hex(d.S) + " has member " + Hex(d.B) + " of wrong type\n";
       }},
      {"linestyle member owner", [](Db& d) {
         d.L3->link.linestyle_owner = d.P;
         return "DBG: linestyle " + Hex(d.S) + " has member " + Hex(d.L3) +
                " that does not show linestyle as owner\n";
       }},
      {"linestyle successor not back", [](Db& d) {
         // The ring of S has one listlink, which is its own successor, so clearing its previous
         // breaks the back pointer.
         d.s1->previous = nullptr;
         return "DBG: linestyle " + Hex(d.S) + " has invalid listlink chain \n";
       }},
  };
  for (const Case& c : cases) {
    // Drops the fixture's database, or the one damaged by the preceding case, so that the check
    // walks only the new one.
    V_Set_first_object(nullptr);
    Db d = BuildDatabase();
    const std::string expected = c.breakIt(d);
    // The expected line is searched for and not compared with the whole output, because one piece
    // of damage can cause several findings.
    const auto [answer, text] = Check();
    EXPECT_EQ(answer, 0) << c.name;
    EXPECT_NE(text.find(expected), std::string::npos)
        << c.name << "\nexpected: " << expected << "printed:\n" << text;
  }
}

// Finding the doubled line at position 0 means that the two reports are adjacent and come before
// any other output.
TEST_F(ConsistencyChecks, NarrowLineIsReportedTwice) {
  db_.L2->width = 9;
  const std::string line = "DBG: record " + Hex(db_.L2) + " has invalid width 0x9\n";
  const auto [answer, text] = Check();
  EXPECT_EQ(answer, 0);
  // A plain line's width is checked with its owners and again with its end points.
  EXPECT_EQ(text.find(line + line), 0u) << text;
}

// A larger strictness value is looser: a loop held three times passes at 215 and fails at 214. An
// ordinary line has only one end at B, so there a second reference is already too many.
TEST_F(ConsistencyChecks, LoopLineHeldTwicePassesThreeTimesOnlyWhenLoose) {
  VrRecord* loop = Wide(NewLink(kVrLine, db_.B, db_.B));
  V_Add_topo_ref(db_.B, loop);  // held twice, once for each end
  EXPECT_EQ(Check(350), std::make_pair(1, std::string()));
  EXPECT_EQ(Check(214), std::make_pair(1, std::string()));
  V_Add_topo_ref(db_.B, loop);
  EXPECT_EQ(Check(215), std::make_pair(1, std::string()));
  EXPECT_EQ(Check(214), std::make_pair(0, "DBG: junction " + Hex(db_.B) + " points to link " +
                                              Hex(loop) + " too many times\n"));
  // An ordinary line held twice by one end.
  V_Add_topo_ref(db_.B, db_.L1);
  const auto [answer, text] = Check(1);
  EXPECT_EQ(answer, 0);
  EXPECT_NE(text.find("DBG: junction " + Hex(db_.B) + " points to link " + Hex(db_.L1) +
                      " too many times\n"),
            std::string::npos);
}

// Damages a chain and a reference, then removes the error site. The answers of 1 therefore mean
// that nothing was reported, not that the database is sound. The log must stay empty as well.
TEST_F(ConsistencyChecks, QuietWithoutErrorSite) {
  db_.object->object.chains[kVrLine]->previous = db_.B;
  db_.N1->junction.refs[0] = nullptr;
  VrClearErrorSite();
  testing::internal::CaptureStdout();
  EXPECT_EQ(DBG_vr_check(1), 1);
  EXPECT_EQ(DBG_check_chains(), 1);
  EXPECT_EQ(DBG_check_back_links(), 1);
  VrDatabaseHandle handle{};
  handle.first_object = db_.object;
  EXPECT_EQ(DBG_vr_data_consistent("caller", 7, &handle), 1);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(logText(), "");
}

// Shows that the two partial checks are independent: the chain check passes over a broken back
// link, and the back link check finds it. The exact output comparison also proves that each
// failing call printed one finding and the passing call none.
TEST_F(ConsistencyChecks, PartialChecks) {
  db_.L1->link.start_junction = db_.N2;  // a back link broken
  testing::internal::CaptureStdout();
  EXPECT_EQ(DBG_check_chains(), 1);
  EXPECT_EQ(DBG_check_back_links(), 0);
  db_.object->object.chains[kVrNode]->previous = db_.L1;
  EXPECT_EQ(DBG_check_chains(), 0);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "DBG: link " + Hex(db_.L1) + " does not point back to junction " + Hex(db_.B) +
                "\nDBG: element " + Hex(db_.object->object.chains[kVrNode]) +
                " does not point to previous element 0x0\n");
  EXPECT_EQ(DBG_stub(), 1);
}

TEST_F(ConsistencyChecks, HandleCheckRestoresTheCurrentDatabaseAndLogsAFinding) {
  // Acts as the caller's state that a check through a handle must leave in place while it examines
  // the database of db_.
  VrObject* other = V_Create_object();  // the current database and work object of a pass
  V_Set_first_object(other);
  V_Set_work_object(other);
  VrDatabaseHandle handle{};
  EXPECT_EQ(DBG_vr_data_consistent("caller", 7, &handle), 1);  // no object

  // The first object of a database must have a null previous, so the object is made a proper head
  // before the handle points to it.
  db_.object->previous = nullptr;
  handle.first_object = db_.object;
  EXPECT_EQ(DBG_vr_data_consistent_level(&handle, 1), 1);
  db_.N1->junction.refs[0] = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DBG_vr_data_consistent("caller", 7, &handle), 0);
  std::fflush(stdout);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("points to null link #0"),
            std::string::npos);
  // The current database is read back through the scan state. Both this and the work object are
  // examined after a failing check, so restoration is shown on the path that reports a finding
  // too.
  EXPECT_EQ(V_Get_scan_state()->next, other);
  EXPECT_EQ(V_Get_work_object(), other);
  EXPECT_NE(logText().find("Error found in call to DBG_vr_data_consistent \nat indicated file "
                           "and line"),
            std::string::npos);
}

// BX holds A1, A2, X, X, so index 3 is the last valid one and 4 gives null. A line also gives
// null, so the return value cannot tell a wrong record kind from an index past the end; the
// reported error does.
TEST_F(ConsistencyChecks, TopologyReferenceOfANonJunctionIsAnInternalError) {
  EXPECT_EQ(DBG_Get_topo_ref(db_.BX, 3), db_.X);
  EXPECT_EQ(DBG_Get_topo_ref(db_.BX, 4), nullptr);
  EXPECT_EQ(DBG_Get_topo_ref(db_.N1, 1), db_.L2);
  EXPECT_EQ(DBG_Get_topo_ref(db_.L1, 0), nullptr);
  // Must stop the test on failure, because calling back() on an empty container is undefined.
  ASSERT_FALSE(ReportedErrors().empty());
  EXPECT_NE(ReportedErrors().back().message.find("Error: DBG_Get_topo_ref(): default case"),
            std::string::npos);
}

}  // namespace

}  // namespace cr2vlib_consistency_checks_test
