#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "raster/cr2vlib/held_junction_order.h"
#include "raster/cr2vlib/junction_edits.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/database_builder.h"

namespace cr2vlib_held_junction_order_test {

namespace {

class HeldJunctionOrderTest : public Cr2vTest {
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
TEST_F(HeldJunctionOrderTest, TheHeldOrderIsTheScansOrderAfterEveryEdit) {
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
      HeldJunctionOrder order;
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

}  // namespace

}  // namespace cr2vlib_held_junction_order_test
