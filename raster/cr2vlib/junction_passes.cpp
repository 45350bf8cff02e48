/*
 * Settles the junctions of the current database: link ends move to where the links meet, and the
 * links are then refitted to their new ends. process_junction_records sets the order of the
 * passes, and the FixPendingEnds calls between them bring geometry up to date before the next pass
 * measures it. Crossover junctions are treated before the remaining ones, and the passes share one
 * work area whose lists describe a single junction at a time.
 */
#include <cassert>
#include <cstdint>

#include "raster/cr2vlib/crossovers.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/junction_processing.h"
#include "raster/cr2vlib/junction_work_area.h"
#include "raster/cr2vlib/record_names.h"
#include "raster/cr2vlib/split_lines.h"

namespace {

constexpr std::uint16_t kJunctionKinds = 1u << kVrBlob | 1u << kVrNode;

// A junction with crossovers, loops or links passing through: its crossings become four-way
// junctions, its links go to crossings, T-junctions or each other, and the junction is replaced
// by the junctions made for it.
void TreatCrossoverJunction(VrRecord* junction) {
  JunctionWorkArea& work = JunctionWork();
  ClearJunctionLists();
  CrossingPairs(junction);
  if (work.other_count == 1) {
    RefittedLinksTowardsCrossovers(junction);
    LinksTowardsTJunctionPoints(junction);
    LinksTowardsCrossovers(junction);
    SharedTJunctionPoints(junction);
    for (int i = 0; i < work.link_count; ++i) FixLinkEnds(work.links[i]);
    PairwiseJoins(junction);
  } else {
    CrossoverJunctionStep(junction);
  }
  MakeTJunctionsAndReplace(junction);
}

void CrossoverJunctions() {
  JunctionWorkArea& work = JunctionWork();
  V_Start_scan(kJunctionKinds, 0);
  while (VrRecord* junction = V_Next_scan_record()) {
    // One link with one other entry is not enough for this treatment, so such a junction stays for
    // RemainingJunctions; two links with one other entry go on.
    if (!CollectJunctionLinks(junction) || work.other_count == 0 || work.link_count == 0 ||
        (work.other_count == 1 && work.link_count == 1))
      continue;
    TreatCrossoverJunction(junction);
  }
  V_End_scan();
}

void RemainingJunctions() {
  V_Start_scan(kJunctionKinds, 0);
  while (VrRecord* junction = V_Next_scan_record()) {
    if (junction->flags & kJunctionNew) continue;
    ClearJunctionLists();
    TreatRemainingJunction(junction);
  }
  V_End_scan();
}

}  // namespace

void process_junction_records(const VrDatabaseHandle* handle) {
  ResetSplitState();
  ClearMovePicture();
  if (handle)
    SetMovePicture(handle->first_column, handle->first_row, handle->last_column,
                   handle->last_row);
  StraightenStrokes();
  FixCrossoverEnds();
  OwnerJunctionPoints();
  FixPendingEnds();
  // Has to follow the fixing of the compounds' ends, because it copies their geometry to the
  // pieces and then frees them.
  TakeOwnerGeometryOfPieces();
  PlainJunctionPoints();
  FixPendingEnds();
  CrossoverJunctions();
  FixPendingEnds();
  RemainingJunctions();
  FixPendingEnds();
  FinishSplitLines();
  StraightenSmallArcs();
  ClearJunctionLists();
  ClearMovePicture();
  assert(VrDanglingNames().empty() && "a link or a junction names a deleted record");
}
