#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "raster/cr2vlib/held_scan.h"
#include "raster/cr2vlib/junction_edits.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/database_builder.h"

namespace cr2vlib_held_scan_test {

namespace {

class HeldScanTest : public Cr2vTest {
 protected:
  std::vector<VrRecord*> Scan() {
    std::vector<VrRecord*> seen;
    V_Start_scan((1u << kVrBlob) | (1u << kVrNode), 0);
    while (VrRecord* r = V_Next_scan_record()) seen.push_back(r);
    V_End_scan();
    return seen;
  }
  VrRecord* Any(std::mt19937& random, int kind) {
    std::vector<VrRecord*> of;
    for (VrRecord* r : Scan())
      if (VrKind(r) == kind) of.push_back(r);
    return of.empty() ? nullptr : of[random() % of.size()];
  }
};

// Random edits of databases of one and of several objects, as the finishing of split lines makes
// them (junctions made, deleted, merged, nodes turned into blobs while a link is forgotten, links
// linked and deleted): after every edit the held order is the order a fresh scan meets.
TEST_F(HeldScanTest, TheHeldOrderIsTheScansOrderAfterEveryEdit) {
  for (int objects : {1, 2, 3}) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(testing::Message() << objects << " objects, seed " << seed);
      std::mt19937 random(seed);
      V_Set_first_object(nullptr);
      std::vector<VrObject*> made;
      for (int o = 0; o < objects; ++o) {
        made.push_back(NewWorkObject());
        for (int i = 0; i < 30; ++i) NewJunction(random() % 2 ? kVrNode : kVrBlob, i, o);
      }
      HeldScan order((1u << kVrBlob) | (1u << kVrNode));
      order.Hold();
      for (int step = 0; step < 200; ++step) {
        switch (random() % 6) {
          case 0:
            NewJunction(random() % 2 ? kVrNode : kVrBlob, step, 0);
            break;
          case 1:
            if (VrRecord* gone = Any(random, random() % 2 ? kVrNode : kVrBlob)) V_Delete_record(gone);
            break;
          case 2: {
            VrRecord* keep = Any(random, kVrBlob);
            VrRecord* gone = Any(random, kVrNode);
            if (keep && gone) V_Merge_junctions(keep, gone);
            break;
          }
          case 3: {
            // A link forgotten: nodes naming it become blobs in the order the look met them.
            std::vector<VrRecord*> turned;
            for (VrRecord* junction : order.Current())
              if (VrKind(junction) == kVrNode && random() % 4 == 0) turned.push_back(junction);
            for (VrRecord* junction : turned) V_Node_to_blob(junction);
            order.NodesBecameBlobs(turned);
            break;
          }
          case 4:
            V_Delete_record(NewLink(kVrLine, nullptr, nullptr));
            break;
          default:
            V_Set_work_object(made[random() % made.size()]);
            break;
        }
        ASSERT_EQ(order.Current(), Scan()) << "step " << step;
      }
      order.Drop();
      V_Set_work_object(made.front());
      ASSERT_EQ(order.Current(), Scan());
    }
  }
}


// Junctions of a page of several objects merged at random while compounds end on them, come and
// go: the compounds' ends follow every merge alike whether the merges read a held list of the
// compounds or walk every object's chains.
std::vector<int> CompoundEndsAfterMerges(unsigned seed, bool held) {
  std::mt19937 random(seed);
  V_Set_first_object(nullptr);
  std::vector<VrObject*> objects;
  std::vector<VrRecord*> junctions, compounds;
  const int kinds[] = {kVrJoinedLine, kVrJoinedStroke, kVrJoinedArc, kVrJoinedCircle};
  auto newCompound = [&] {
    VrRecord* compound = V_Create_record(kinds[random() % 4]);
    compound->link.start_junction = junctions[random() % junctions.size()];
    compound->link.end_junction = junctions[random() % junctions.size()];
    V_Link_record(compound);
    compounds.push_back(compound);
  };
  for (int o = 0; o < 3; ++o) {
    objects.push_back(NewWorkObject());
    for (int i = 0; i < 20; ++i) junctions.push_back(NewJunction(kVrBlob, i, o));
  }
  for (int i = 0; i < 30; ++i) newCompound();
  {
    std::optional<CompoundsHeldForMerges> holder;
    if (held) holder.emplace();
    for (int step = 0; step < 40 && junctions.size() > 2; ++step) {
      V_Set_work_object(objects[random() % objects.size()]);
      if (random() % 4 == 0) {
        newCompound();
      } else if (random() % 4 == 0 && !compounds.empty()) {
        const std::size_t at = random() % compounds.size();
        V_Delete_record(compounds[at]);
        compounds.erase(compounds.begin() + long(at));
      } else {
        const std::size_t keep = random() % junctions.size();
        std::size_t gone = random() % junctions.size();
        if (gone == keep) gone = (gone + 1) % junctions.size();
        V_Merge_junctions(junctions[keep], junctions[gone]);
        junctions.erase(junctions.begin() + long(gone));
      }
    }
  }
  std::vector<int> ends;
  // -1 for a junction no longer there.
  auto index = [&](const VrRecord* junction) {
    auto at = std::find(junctions.begin(), junctions.end(), junction);
    return at == junctions.end() ? -1 : int(at - junctions.begin());
  };
  for (const VrRecord* compound : compounds) {
    ends.push_back(index(compound->link.start_junction));
    ends.push_back(index(compound->link.end_junction));
  }
  return ends;
}

TEST_F(HeldScanTest, MergesRepointCompoundsAlikeWithTheListHeldOrWalked) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const std::vector<int> walked = CompoundEndsAfterMerges(seed, false);
    const std::vector<int> held = CompoundEndsAfterMerges(seed, true);
    EXPECT_EQ(held, walked);
    // Every end names a junction still there.
    for (int end : held) EXPECT_GE(end, 0);
  }
}

}  // namespace

}  // namespace cr2vlib_held_scan_test
