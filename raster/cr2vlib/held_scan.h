// What a scan of some kinds of records meets, in its order, read once and held while no chain of
// those kinds and no object changes. A pass that looks at every junction or every compound many
// times over, with few of them linked or unlinked in between, reads a list of addresses in place
// of walking the chains each time.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/cr2vlib/vector_records.h"

class HeldScan {
 public:
  explicit HeldScan(std::uint16_t mask) : mask_(mask) {}
  // Between Hold and Drop the records read are kept; otherwise every look walks the chains.
  void Hold() { holding_ = true; }
  void Drop();
  // The records as a scan of the kinds would meet them; a scan in progress goes on.
  const std::vector<VrRecord*>& Current();
  // For a scan of blobs and nodes: the nodes were each turned into a blob, in this order, after
  // the last look, and so went to the head of the work object's blob chain.
  void NodesBecameBlobs(const std::vector<VrRecord*>& turned);

 private:
  std::uint64_t Changes() const;
  void Mark();
  std::uint16_t mask_;
  std::vector<VrRecord*> records_;
  std::uint64_t changes_ = 0;
  bool holding_ = false, held_ = false;
};
