// Shared set-up of the tests of the crossover rules and the split lines: extended-integer
// databases made with the de-segmentation fixture, an empty junction work area and no split
// state before and after every test.
#pragma once

#include <algorithm>
#include <vector>

#include "raster/cr2vlib/consistency_checks.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/junction_work_area.h"
#include "raster/cr2vlib/record_names.h"
#include "raster/cr2vlib/split_lines.h"
#include "raster/cr2vlib/topology_references.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"

// Pixels in extended units.
inline int E(int pixels) { return pixels << 10; }

class JunctionSplitTest : public Cr2vTest {
 protected:
  void SetUp() override {
    Cr2vTest::SetUp();
    set_geom_tolerance(1);
    ResetSplitState();
    ClearWork();
  }
  void TearDown() override {
    ResetSplitState();
    ClearWork();
    VrClearErrorSite();
    set_geom_tolerance(1);
    Cr2vTest::TearDown();
  }
  static void ClearWork() {
    ClearJunctionLists();
    JunctionWork().link_count = 0;
    JunctionWork().other_count = 0;
  }
};

inline bool Alive(const VrRecord* record) {
  const std::vector<VrRecord*> live = VrLiveRecords();
  return std::find(live.begin(), live.end(), record) != live.end();
}

inline int References(VrRecord* junction, const VrRecord* record) {
  int n = 0;
  for (int i = 0; i < VrReferenceCount(junction); ++i) n += V_Get_topo_ref(junction, i) == record;
  return n;
}
