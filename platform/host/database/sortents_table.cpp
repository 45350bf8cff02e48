#include "platform/host/database/sortents_table.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/block_entity_index.h"
#include "platform/host/database/symbol_tables.h"

namespace {

using IdSet = std::unordered_set<const ZcDbStub*>;

IdSet SetOf(const ZcDbObjectIdArray& ids) {
  IdSet set;
  set.reserve(ids.size());
  for (const ZcDbObjectId& id : ids) set.insert(id.stub());
  return set;
}

ZcDbBlockTableRecord* BlockOf(ZcDbObjectId block) {
  return block.isValid() ? dynamic_cast<ZcDbBlockTableRecord*>(block.stub()->object.get()) : nullptr;
}

}  // namespace

Zcad::ErrorStatus ZcDbSortentsTable::setBlockId(ZcDbObjectId block) {
  if (!block.isValid() || !dynamic_cast<ZcDbBlockTableRecord*>(block.stub()->object.get()))
    return Zcad::eWrongObjectType;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  block_ = block;
  fullOrder_ = FullOrderStamp();
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSortentsTable::getFullDrawOrder(ZcDbObjectIdArray& ids) const {
  ids.clear();
  const ZcDbBlockTableRecord* block = BlockOf(block_);
  if (!block) return Zcad::eInvalidOwnerObject;
  if (updatedFullOrder(ids)) return Zcad::eOk;
  ids.clear();
  const ZcDbObjectIdArray& members = block->entityIds();
  ids.reserve(members.size());
  // Which of the block's entities the order lists, by their place in the block.
  std::vector<char> listed(members.size(), 0);
  std::size_t place = 0;
  for (const ZcDbObjectId& id : order_)
    if (FindBlockEntity(*block, id, place) && !id.isErased()) {
      ids.append(id);
      listed[place] = 1;
    }
  for (std::size_t i = 0; i < members.size(); ++i)
    if (!listed[i] && !members[i].isErased()) ids.append(members[i]);
  return Zcad::eOk;
}

bool ZcDbSortentsTable::updatedFullOrder(ZcDbObjectIdArray& ids) const {
  const ZcDbBlockTableRecord* block = BlockOf(block_);
  std::vector<ZcDbObjectId> changed;
  if (!fullOrder_.valid || !block || fullOrder_.reads != BlockListReads() ||
      block->entityIds().size() < fullOrder_.blockLength ||
      !ErasedStateChangesSince(fullOrder_.erasures, changed))
    return false;
  // order_ held every live entity then. Since then entities were appended and some of the
  // block's entities were erased (they leave the order) or brought back (they join the entities
  // the order does not list, drawn last in block order, with the appended ones).
  ids = order_;
  std::vector<std::pair<std::size_t, ZcDbObjectId>> unlisted;
  std::size_t place = 0;
  for (const ZcDbObjectId& id : changed) {
    if (!FindBlockEntity(*block, id, place)) continue;
    const auto at = std::find(ids.begin(), ids.end(), id);
    if (id.isErased()) {
      if (at != ids.end()) ids.erase(at);
    } else if (place < fullOrder_.blockLength &&
               std::find(order_.begin(), order_.end(), id) == order_.end()) {
      unlisted.emplace_back(place, id);
    }
  }
  const ZcDbObjectIdArray& members = block->entityIds();
  for (std::size_t i = fullOrder_.blockLength; i < members.size(); ++i)
    if (!members[i].isErased()) unlisted.emplace_back(i, members[i]);
  std::sort(unlisted.begin(), unlisted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  unlisted.erase(std::unique(unlisted.begin(), unlisted.end()), unlisted.end());
  for (const auto& [at, id] : unlisted) ids.append(id);
  return true;
}

bool ZcDbSortentsTable::orderIsFull() const {
  const ZcDbBlockTableRecord* block = BlockOf(block_);
  return fullOrder_.valid && block && fullOrder_.reads == BlockListReads() &&
         fullOrder_.erasures == ErasureChanges() && fullOrder_.blockLength == block->entityIds().size();
}

void ZcDbSortentsTable::setFullOrder(ZcDbObjectIdArray order) {
  order_ = std::move(order);
  fullOrder_.valid = true;
  fullOrder_.reads = BlockListReads();
  fullOrder_.erasures = ErasureChanges();
  fullOrder_.blockLength = BlockOf(block_)->entityIds().size();
}

Zcad::ErrorStatus ZcDbSortentsTable::checkMembers(const ZcDbObjectIdArray& ids) const {
  // The full draw order holds every live entity of the block.
  const ZcDbBlockTableRecord* block = BlockOf(block_);
  IdSet seen;
  std::size_t place = 0;
  for (const ZcDbObjectId& id : ids)
    if (!block || !FindBlockEntity(*block, id, place) || id.isErased() || !seen.insert(id.stub()).second)
      return Zcad::eInvalidInput;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSortentsTable::moveToEnd(const ZcDbObjectIdArray& ids, bool top) {
  // An entity already drawn last moves nowhere: the order stays as it is, unwritten.
  if (top && ids.size() == 1 && !order_.empty() && order_.back() == ids.front() &&
      !ids.front().isErased() && orderIsFull())
    return Zcad::eOk;
  ZcDbObjectIdArray order;
  if (Zcad::ErrorStatus status = getFullDrawOrder(order); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = checkMembers(ids); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  // The moved entities keep their order among themselves.
  const IdSet moving = SetOf(ids);
  ZcDbObjectIdArray result;
  result.reserve(order.size());
  for (bool moved : {!top, top})
    for (const ZcDbObjectId& id : order)
      if (moving.contains(id.stub()) == moved) result.append(id);
  setFullOrder(std::move(result));
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSortentsTable::moveToTop(const ZcDbObjectIdArray& ids) { return moveToEnd(ids, true); }

Zcad::ErrorStatus ZcDbSortentsTable::moveToBottom(const ZcDbObjectIdArray& ids) { return moveToEnd(ids, false); }

Zcad::ErrorStatus ZcDbSortentsTable::setRelativeDrawOrder(const ZcDbObjectIdArray& ids) {
  ZcDbObjectIdArray order;
  if (Zcad::ErrorStatus status = getFullDrawOrder(order); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = checkMembers(ids); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  const IdSet given = SetOf(ids);
  std::size_t next = 0;
  for (ZcDbObjectId& id : order)
    if (given.contains(id.stub())) id = ids[next++];
  setFullOrder(std::move(order));
  return Zcad::eOk;
}

bool ZcDbSortentsTable::firstEntityIsDrawnBeforeSecond(ZcDbObjectId first, ZcDbObjectId second) const {
  ZcDbObjectIdArray order;
  int a = 0, b = 0;
  return getFullDrawOrder(order) == Zcad::eOk && order.find(first, a) && order.find(second, b) && a < b;
}

void ZcDbSortentsTable::dxfOutFields(DxfGroupList& groups) const {
  groups.push_back(DxfId(330, block_));
  for (const ZcDbObjectId& id : order_) groups.push_back(DxfId(331, id));
}

Zcad::ErrorStatus ZcDbSortentsTable::dxfInFields(const DxfGroupList& groups) {
  const DxfGroup* block = FindDxfGroup(groups, 330);
  if (!block || !block->id.isValid() ||
      !dynamic_cast<ZcDbBlockTableRecord*>(block->id.stub()->object.get()))
    return Zcad::eInvalidOwnerObject;
  ZcDbObjectIdArray order;
  IdSet seen;
  for (const DxfGroup& g : groups) {
    if (g.code != 331) continue;
    if (!g.id.isValid() || !seen.insert(g.id.stub()).second) return Zcad::eBadDxfSequence;
    order.append(g.id);
  }
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  block_ = block->id;
  order_ = order;
  fullOrder_ = FullOrderStamp();
  return Zcad::eOk;
}
