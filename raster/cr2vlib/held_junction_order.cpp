/*
 * Scans the current database's blobs and nodes into a list and answers it again while both change
 * counts stay as Mark took them. Without Hold, Mark leaves held_ false and the next look scans
 * anew. NodesBecameBlobs reorders the held list to spare a rescan, or gives it up.
 */
#include "raster/cr2vlib/held_junction_order.h"

#include <algorithm>

#include "raster/cr2vlib/current_database.h"

namespace {

constexpr std::uint16_t kJunctionMask = (1u << kVrBlob) | (1u << kVrNode);

}  // namespace

void HeldJunctionOrder::Drop() {
  holding_ = held_ = false;
  junctions_.clear();
}

const std::vector<VrRecord*>& HeldJunctionOrder::Current() {
  if (!held_ || V_Chain_changes(kVrBlob) != blobChanges_ || V_Chain_changes(kVrNode) != nodeChanges_) {
    junctions_.clear();
    V_Start_scan(kJunctionMask, 0);
    for (VrRecord* junction = V_Next_scan_record(); junction; junction = V_Next_scan_record())
      junctions_.push_back(junction);
    Mark();
  }
  V_End_scan();
  return junctions_;
}

void HeldJunctionOrder::NodesBecameBlobs(const std::vector<VrRecord*>& turned) {
  if (turned.empty() || !held_) return;
  // A blob joins the head of the work object's chain, the front of the scan only when the
  // database is that one object.
  const VrObject* work = V_Get_work_object();
  if (!work || V_Get_scan_state()->next != work || work->next) {
    held_ = false;
    return;
  }
  for (VrRecord* junction : turned) {
    auto at = std::find(junctions_.begin(), junctions_.end(), junction);
    if (at == junctions_.end()) {
      held_ = false;
      return;
    }
    // Moves one junction to the front: from [a, b, n, m], turning n and then m gives [m, n, a, b].
    std::rotate(junctions_.begin(), at, at + 1);
  }
  Mark();
}

void HeldJunctionOrder::Mark() {
  blobChanges_ = V_Chain_changes(kVrBlob);
  nodeChanges_ = V_Chain_changes(kVrNode);
  held_ = holding_;
}
