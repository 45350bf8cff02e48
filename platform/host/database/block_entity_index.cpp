#include "platform/host/database/block_entity_index.h"

#include <array>
#include <unordered_map>

#include "platform/host/database/symbol_tables.h"

namespace {

// A block's entities by stub, with the length of the list they were taken from. A block changes
// its list only by appending (kept up here) or by reading it whole (which drops the index); an
// index whose length differs from the list's is made again on its next use.
struct Places {
  std::unordered_map<const ZcDbStub*, std::size_t> at;
  std::size_t length = 0;
  const ZcDbDatabase* database = nullptr;  // the block's drawing, kept so that a gone block is never read
};

std::unordered_map<const ZcDbBlockTableRecord*, Places>& Indexes() {
  static std::unordered_map<const ZcDbBlockTableRecord*, Places> indexes;
  return indexes;
}

std::uint64_t Reads = 0;
// The objects of the latest erasures, the change numbered n at n % its size.
std::array<ZcDbObjectId, 64> LatestErasures;
std::uint64_t Erasures = 0;

Places& Rebuilt(const ZcDbBlockTableRecord& block) {
  Places& places = Indexes()[&block];
  const ZcDbObjectIdArray& ids = block.entityIds();
  places.at.clear();
  places.at.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) places.at.emplace(ids[i].stub(), i);
  places.length = ids.size();
  places.database = block.database();
  return places;
}

}  // namespace

bool FindBlockEntity(const ZcDbBlockTableRecord& block, ZcDbObjectId id, std::size_t& index) {
  const ZcDbObjectIdArray& ids = block.entityIds();
  auto known = Indexes().find(&block);
  Places& places = known != Indexes().end() && known->second.length == ids.size() ? known->second
                                                                                  : Rebuilt(block);
  const auto found = places.at.find(id.stub());
  if (found == places.at.end()) return false;
  index = found->second;
  return true;
}

std::uint64_t BlockListReads() { return Reads; }

std::uint64_t ErasureChanges() { return Erasures; }

bool ErasedStateChangesSince(std::uint64_t since, std::vector<ZcDbObjectId>& changed) {
  changed.clear();
  if (since > Erasures || Erasures - since > LatestErasures.size()) return false;
  for (std::uint64_t n = since; n < Erasures; ++n) changed.push_back(LatestErasures[n % LatestErasures.size()]);
  return true;
}

void NoteBlockEntityAppended(const ZcDbBlockTableRecord& block, ZcDbObjectId id, std::size_t index) {
  auto known = Indexes().find(&block);
  if (known == Indexes().end()) return;
  if (known->second.length == index) {
    known->second.at.emplace(id.stub(), index);
    known->second.length = index + 1;
  } else {
    Indexes().erase(known);
  }
}

void NoteBlockEntitiesRead(const ZcDbBlockTableRecord& block) {
  ++Reads;
  Indexes().erase(&block);
}

void NoteErasedStateChanged(ZcDbObjectId id) {
  LatestErasures[Erasures % LatestErasures.size()] = id;
  ++Erasures;
}

void ForgetBlockEntities(const ZcDbDatabase& database) {
  std::erase_if(Indexes(), [&](const auto& entry) { return entry.second.database == &database; });
}
