/*
 * Exercises the scan that walks the record database by kind, then by object, then along each
 * chain, together with the calls that delete, retype, move and merge records. The database, its
 * work object and the scan cursor are shared state, so tests set the work object before relying on
 * it and start a scan before stepping it. Fixed lists check the visiting order, and two random
 * tests keep a plain vector model beside the real chains and require both to agree after the
 * edits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/database_builder.h"

namespace cr2vlib_record_scan_test {

namespace {

class RecordScanTest : public Cr2vTest {
 protected:
  // Three objects in list order, each holding a chain of two records of the kinds asked.
  void Build(std::initializer_list<int> kinds) {
    // Objects are created from last to first because a new one goes to the front of the list,
    // which makes objects_[0] the first. Each new object is also the work object, the one
    // V_Link_record links into.
    for (int o = 2; o >= 0; --o) {
      objects_[o] = NewWorkObject();
      for (int kind : kinds)
        for (int i = 0; i < 2; ++i) V_Link_record(V_Create_record(kind));
    }
  }
  // Runs one scan to its end and returns the records in the order visited. The scan is ended even
  // though it has run out, so that the next one starts clean.
  std::vector<VrRecord*> Scan(std::uint16_t mask, int skipping) {
    std::vector<VrRecord*> seen;
    V_Start_scan(mask, skipping);
    while (VrRecord* r = V_Next_scan_record()) seen.push_back(r);
    V_End_scan();
    return seen;
  }
  VrObject* objects_[3] = {};
};

TEST_F(RecordScanTest, MasksWalkKindsThenObjectsThenChains) {
  Build({kVrBlob, kVrLine, kVrStroke});
  std::vector<VrRecord*> blobs, lines, strokes;
  for (VrObject* o : objects_) {
    for (VrRecord* r : Chain(o, kVrBlob)) blobs.push_back(r);
    for (VrRecord* r : Chain(o, kVrLine)) lines.push_back(r);
    for (VrRecord* r : Chain(o, kVrStroke)) strokes.push_back(r);
  }
  std::vector<VrRecord*> objects(std::begin(objects_), std::end(objects_));
  auto joined = [](std::vector<VrRecord*> a, const std::vector<VrRecord*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Bit k of the mask selects kind k, and bit 15 selects the objects themselves, which come after
  // the chained kinds. So 0x0006 gives lines and then strokes, and 0x0010 names a kind that was
  // not built and gives nothing.
  EXPECT_EQ(Scan(0x8000, 0), objects);
  EXPECT_EQ(Scan(0x8001, 0), joined(blobs, objects));
  EXPECT_EQ(Scan(0x0006, 0), joined(lines, strokes));
  EXPECT_EQ(Scan(0x0010, 0), std::vector<VrRecord*>{});

  // A mask of 0 only ends the scan in progress; the cursor stays where it was.
  V_Start_scan(0x0002, 0);
  V_Next_scan_record();
  V_Start_scan(0, 1);
  EXPECT_EQ(V_Scan_active(), 0);
  EXPECT_EQ(V_Next_scan_record(), lines[1]);

  // Skipping: the middle object's marked lines are passed over.
  for (VrRecord* r : Chain(objects_[1], kVrLine)) r->flags |= kVrMarkMember;
  // Each object holds two lines, so entries 2 and 3 are those of the middle object.
  std::vector<VrRecord*> unmarked = {lines[0], lines[1], lines[4], lines[5]};
  EXPECT_EQ(Scan(0x0002, 1), unmarked);
  EXPECT_EQ(Scan(0x0002, 0), lines);
}

TEST_F(RecordScanTest, DeletingAndRetypingTheReturnedRecordKeepsTheScanGoing) {
  Build({kVrLine, kVrArc});
  // A retyped record is linked into the work object's chain, so this choice decides where
  // lines0[1] turns up later.
  V_Set_work_object(objects_[0]);
  std::vector<VrRecord*> lines0 = Chain(objects_[0], kVrLine);
  V_Start_scan(0x0002 | 0x0008, 0);
  VrRecord* head = V_Next_scan_record();
  ASSERT_EQ(head, lines0[0]);
  V_Delete_record(head);
  EXPECT_EQ(V_Next_scan_record(), lines0[1]);
  // Retyped ahead into arcs: met again at the head of the work object's arc chain.
  V_Change_record_type(lines0[1], kVrArc);
  std::vector<VrRecord*> rest;
  while (VrRecord* r = V_Next_scan_record()) rest.push_back(r);
  // Six lines less the two already returned leave 4, and six arcs plus the retyped record make 7.
  // Index 4 is thus the first arc met. This has to be an assertion, since rest[4] is read next.
  ASSERT_EQ(rest.size(), 4u + 7u);
  EXPECT_EQ(rest[4], lines0[1]);
  EXPECT_EQ(VrKind(rest[4]), kVrArc);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), lines0[1]), 1);
}

TEST_F(RecordScanTest, ClearingWorkFlagsKeepsKindAndMarksOnly) {
  Build({kVrLine});
  for (VrObject* o : objects_)
    for (VrRecord* r : Chain(o, kVrLine)) r->flags |= kVrExtended | kVrMarkOwned | 0x21;
  // The kind sits in the flag bits from 12 up and has to survive along with the ownership mark,
  // while kVrExtended and the bits of 0x21 are cleared.
  V_Clear_work_flags(0x0002);
  for (VrObject* o : objects_)
    for (VrRecord* r : Chain(o, kVrLine)) EXPECT_EQ(r->flags, (kVrLine << 12) | kVrMarkOwned);
  EXPECT_EQ(V_Scan_active(), 0);
}

TEST_F(RecordScanTest, ObjectAndChainEditsOfTheWholeDatabase) {
  Build({kVrJoinedLine, kVrLine});
  std::vector<VrRecord*> joined0 = Chain(objects_[0], kVrJoinedLine);
  std::vector<VrRecord*> lines0 = Chain(objects_[0], kVrLine);
  V_Move_records_to_type(kVrJoinedLine, kVrLine);
  // The moved chain is expected in front of the lines already there, with the order inside both
  // parts kept.
  std::vector<VrRecord*> moved = joined0;
  moved.insert(moved.end(), lines0.begin(), lines0.end());
  EXPECT_EQ(Chain(objects_[0], kVrLine), moved);
  EXPECT_EQ(objects_[2]->object.chains[kVrJoinedLine], nullptr);
  for (VrRecord* r : moved) EXPECT_EQ(VrKind(r), kVrLine);

  // The merge leaves the records in reverse object order: those of objects_[2] first and those of
  // objects_[0] last. The list is taken before the merge, while the three chains are still
  // separate.
  std::vector<VrRecord*> all;
  for (int o = 2; o >= 0; --o)
    for (VrRecord* r : Chain(objects_[o], kVrLine)) all.push_back(r);
  V_Merge_all_objects();
  EXPECT_EQ(V_Get_scan_state()->next, objects_[0]);
  EXPECT_EQ(objects_[0]->next, nullptr);
  EXPECT_EQ(Chain(objects_[0], kVrLine), all);
  V_Free_records_of_type(kVrLine);
  EXPECT_EQ(objects_[0]->object.chains[kVrLine], nullptr);
}

// The scan against a plain model of the chains: whatever is deleted or retyped during the scan,
// each kind is walked as its chains stand when the scan reaches it.
TEST_F(RecordScanTest, RandomEditsDuringAScanMatchAPlainListModel) {
  std::mt19937 random(2601);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Each round begins with an empty object list, so nothing from the round before can be
    // visited.
    V_Set_first_object(nullptr);
    int objectCount = 1 + static_cast<int>(random() % 4);
    std::vector<VrObject*> objects(objectCount);
    using Chains = std::vector<std::vector<VrRecord*>>;
    std::vector<Chains> model(objectCount, Chains(kVrChainCount));
    for (int o = objectCount - 1; o >= 0; --o) {
      objects[o] = NewWorkObject();
      for (int n = static_cast<int>(random() % 12); n > 0; --n) {
        int kind = static_cast<int>(random() % kVrChainCount);
        VrRecord* r = V_Create_record(kind);
        if (random() % 4 == 0) r->flags |= kVrMarkOwned;
        V_Link_record(r);
        // V_Link_record puts a record at the head of its chain, so the model inserts at the front
        // as well.
        model[o][kind].insert(model[o][kind].begin(), r);
      }
    }
    int work = static_cast<int>(random() % objectCount);
    V_Set_work_object(objects[work]);
    // Bit 15 is masked off, so objects are not returned and each record met belongs to one of the
    // modelled chains.
    auto mask = static_cast<std::uint16_t>(random() & 0x7fff);
    int skipping = static_cast<int>(random() % 2);

    std::vector<VrRecord*> expected, visited;
    int nextKind = 0;
    // Appends to expected the chains of the kinds up to upTo, as the model holds them at that
    // moment. Since nextKind only moves forward, each kind is recorded once, and later edits to a
    // kind already recorded do not change what is expected.
    auto snapshot = [&](int upTo) {
      for (; nextKind <= upTo; ++nextKind) {
        if (!(mask & (1u << nextKind))) continue;
        for (int o = 0; o < objectCount; ++o)
          for (VrRecord* r : model[o][nextKind])
            if (!skipping || !VrIsMarked(r)) expected.push_back(r);
      }
    };
    // Searches all the chains, because the object holding the record is not known here; a retyped
    // record may have moved to the work object.
    auto eraseFromModel = [&](VrRecord* r) {
      for (Chains& chains : model)
        for (auto& chain : chains) chain.erase(std::remove(chain.begin(), chain.end(), r), chain.end());
    };
    V_Start_scan(mask, skipping);
    while (VrRecord* r = V_Next_scan_record()) {
      int kind = VrKind(r);
      // Must come before the edit below: the first record of a kind shows that the scan has just
      // reached it, so its chains are recorded as they stand now. Kinds passed on the way are
      // recorded too, and if one held a record due for a visit, the lists would differ.
      snapshot(kind);
      visited.push_back(r);
      switch (random() % 4) {
        case 0:
          eraseFromModel(r);
          V_Delete_record(r);
          break;
        case 1: {
          // A record moved to a later kind in the mask is expected a second time, when the scan
          // gets there. One moved to an earlier kind is not, since that kind has already been
          // recorded.
          int to = static_cast<int>(random() % kVrChainCount);
          if (to == kind) break;
          eraseFromModel(r);
          V_Change_record_type(r, to);
          model[work][to].insert(model[work][to].begin(), r);
          break;
        }
        case 2: {
          // A record of a kind the scan has not reached yet goes away.
          int ahead = kind + 1 + static_cast<int>(random() % kVrChainCount);
          // The draw runs from kind + 1 to kind + kVrChainCount, so it often lies past the last
          // kind, and that step then edits nothing.
          if (ahead >= kVrChainCount) break;
          auto& chain = model[random() % objectCount][ahead];
          if (chain.empty()) break;
          // The pointer is copied out first, because erasing from the model changes the vector
          // that chain refers to.
          VrRecord* victim = chain[random() % chain.size()];
          eraseFromModel(victim);
          V_Delete_record(victim);
          break;
        }
        default:
          break;
      }
    }
    // Adds the kinds after the last one met. A scan that stopped too early then leaves visited
    // shorter than expected.
    snapshot(kVrChainCount - 1);
    EXPECT_EQ(visited, expected);
    for (int o = 0; o < objectCount; ++o)
      for (int kind = 0; kind < kVrChainCount; ++kind)
        ASSERT_EQ(Chain(objects[o], kind), model[o][kind]) << o << " kind " << kind;
  }
}

// Outside a scan, with no work object, a head is found by searching the objects; the search
// starts where the last one ended. Heads taken out in any order, and whole objects going away
// (the one found last among them), leave every chain as a plain model has it.
TEST_F(RecordScanTest, HeadsLeaveTheirChainsInAnyOrderOutsideAScan) {
  std::mt19937 random(4913);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    V_Set_first_object(nullptr);
    const int objectCount = 2 + static_cast<int>(random() % 5);
    std::vector<VrObject*> objects(objectCount);
    using Chains = std::vector<std::vector<VrRecord*>>;
    std::vector<Chains> model(objectCount, Chains(kVrChainCount));
    for (int o = objectCount - 1; o >= 0; --o) {
      objects[o] = NewWorkObject();
      for (int n = 1 + static_cast<int>(random() % 10); n > 0; --n) {
        const int kind = static_cast<int>(random() % 3);
        VrRecord* r = V_Create_record(kind);
        V_Link_record(r);
        model[o][kind].insert(model[o][kind].begin(), r);
      }
    }
    // Without a work object, and with no scan running, nothing hints at which object owns a head,
    // so the deletion has to look for it.
    V_Set_work_object(nullptr);
    for (int step = 0; step < 40; ++step) {
      const int o = static_cast<int>(random() % objectCount);
      if (objects[o] == nullptr) continue;
      // About one step in eight removes a whole object. Its chains are freed and set to null
      // first, so that no freed record is still reachable when the object itself is deleted.
      if (random() % 8 == 0) {
        for (int kind = 0; kind < kVrChainCount; ++kind) {
          VrFreeChain(objects[o]->object.chains[kind]);
          objects[o]->object.chains[kind] = nullptr;
          model[o][kind].clear();
        }
        V_Delete_record(objects[o]);
        objects[o] = nullptr;
        continue;
      }
      auto& chain = model[o][random() % 3];
      if (chain.empty()) continue;
      // Mostly the head, the case the search serves.
      const std::size_t at = random() % 3 == 0 ? random() % chain.size() : 0;
      // The record is deleted before the model entry goes, since chain[at] supplies the pointer.
      V_Delete_record(chain[at]);
      chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(at));
    }
    for (int o = 0; o < objectCount; ++o) {
      if (objects[o] == nullptr) continue;
      for (int kind = 0; kind < kVrChainCount; ++kind)
        ASSERT_EQ(Chain(objects[o], kind), model[o][kind]) << o << " kind " << kind;
    }
  }
}

}  // namespace

namespace {

// A finished run frees its database; the scan that walked it must not be followed afterwards.
TEST_F(RecordScanTest, AnEndedScanNamesNoObject) {
  Build({kVrLine});
  V_Start_scan(0x0002, 0);
  // One step is enough to make the scan stand on an object; otherwise the null check after
  // V_End_scan would prove little.
  ASSERT_NE(V_Next_scan_record(), nullptr);
  V_End_scan();
  EXPECT_EQ(V_Get_scan_object(), nullptr);
  VrRecord* first = Chain(objects_[1], kVrLine).front();
  V_Unlink_record(first);
  const std::vector<VrRecord*> left = Chain(objects_[1], kVrLine);
  // The unlinked pointer is only compared, not followed, so the check does not depend on what
  // happens to the record after unlinking.
  EXPECT_EQ(std::count(left.begin(), left.end(), first), 0);
}

}  // namespace

}  // namespace cr2vlib_record_scan_test
