// The junctions of the current database in scan order (blobs, then nodes), read once and held
// while no blob or node chain and no object changes. A pass that looks at every junction many
// times over, with few junctions linked or unlinked in between, reads a list of addresses in
// place of walking the chains each time.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/cr2vlib/vector_records.h"

class HeldJunctionOrder {
 public:
  // Between Hold and Drop the order read is kept; otherwise every look walks the chains.
  void Hold() { holding_ = true; }
  void Drop();
  // The junctions as a scan of blobs and nodes meets them; ends any scan in progress, as such a
  // scan would.
  const std::vector<VrRecord*>& Current();
  // The nodes were each turned into a blob, in this order, after the last look: each went to the
  // head of the work object's blob chain.
  void NodesBecameBlobs(const std::vector<VrRecord*>& turned);

 private:
  void Mark();
  std::vector<VrRecord*> junctions_;
  std::uint64_t blobChanges_ = 0, nodeChanges_ = 0;
  bool holding_ = false, held_ = false;
};
