#include "raster/cr2vlib/held_scan.h"

#include <algorithm>

#include "raster/cr2vlib/current_database.h"

void HeldScan::Drop() {
  holding_ = held_ = false;
  records_.clear();
}

const std::vector<VrRecord*>& HeldScan::Current() {
  if (!held_ || Changes() != changes_) {
    // As a scan meets them (kind by kind, object by object, chain order), leaving the scan
    // cursor alone.
    records_.clear();
    for (int kind = 0; kind < kVrChainCount; ++kind) {
      if (!(mask_ & (1u << kind))) continue;
      for (VrObject* object = V_Get_scan_state()->next; object; object = object->next)
        for (VrRecord* record = object->object.chains[kind]; record; record = record->next)
          records_.push_back(record);
    }
    Mark();
  }
  return records_;
}

void HeldScan::NodesBecameBlobs(const std::vector<VrRecord*>& turned) {
  if (turned.empty() || !held_) return;
  // A blob joins the head of the work object's chain, the front of the scan only when the
  // database is that one object.
  const VrObject* work = V_Get_work_object();
  if (!work || V_Get_scan_state()->next != work || work->next) {
    held_ = false;
    return;
  }
  for (VrRecord* junction : turned) {
    auto at = std::find(records_.begin(), records_.end(), junction);
    if (at == records_.end()) {
      held_ = false;
      return;
    }
    std::rotate(records_.begin(), at, at + 1);
  }
  Mark();
}

// Every count only grows, so their sum changes whenever one of them does.
std::uint64_t HeldScan::Changes() const {
  std::uint64_t sum = 0;
  for (int kind = 0; kind < kVrChainCount; ++kind)
    if (mask_ & (1u << kind)) sum += V_Chain_changes(kind);
  return sum;
}

void HeldScan::Mark() {
  changes_ = Changes();
  held_ = holding_;
}
