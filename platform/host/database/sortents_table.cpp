#include "platform/host/database/sortents_table.h"

#include "platform/host/database/database.h"
#include "platform/host/database/symbol_tables.h"

Zcad::ErrorStatus ZcDbSortentsTable::setBlockId(ZcDbObjectId block) {
  if (!block.isValid() || !dynamic_cast<ZcDbBlockTableRecord*>(block.stub()->object.get()))
    return Zcad::eWrongObjectType;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  block_ = block;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSortentsTable::getFullDrawOrder(ZcDbObjectIdArray& ids) const {
  ids.clear();
  if (!block_.isValid()) return Zcad::eInvalidOwnerObject;
  auto* block = dynamic_cast<ZcDbBlockTableRecord*>(block_.stub()->object.get());
  if (!block) return Zcad::eInvalidOwnerObject;
  const ZcDbObjectIdArray& members = block->entityIds();
  for (const ZcDbObjectId& id : order_)
    if (members.contains(id) && !id.isErased()) ids.append(id);
  for (const ZcDbObjectId& id : members)
    if (!id.isErased() && !ids.contains(id)) ids.append(id);
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSortentsTable::checkMembers(const ZcDbObjectIdArray& ids,
                                                  const ZcDbObjectIdArray& order) const {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!order.contains(ids[i])) return Zcad::eInvalidInput;
    for (std::size_t j = 0; j < i; ++j)
      if (ids[j] == ids[i]) return Zcad::eInvalidInput;
  }
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSortentsTable::moveToEnd(const ZcDbObjectIdArray& ids, bool top) {
  ZcDbObjectIdArray order;
  if (Zcad::ErrorStatus status = getFullDrawOrder(order); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = checkMembers(ids, order); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  // The moved entities keep their order among themselves.
  ZcDbObjectIdArray result;
  for (bool moved : {!top, top})
    for (const ZcDbObjectId& id : order)
      if (ids.contains(id) == moved) result.append(id);
  order_ = result;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSortentsTable::moveToTop(const ZcDbObjectIdArray& ids) { return moveToEnd(ids, true); }

Zcad::ErrorStatus ZcDbSortentsTable::moveToBottom(const ZcDbObjectIdArray& ids) { return moveToEnd(ids, false); }

Zcad::ErrorStatus ZcDbSortentsTable::setRelativeDrawOrder(const ZcDbObjectIdArray& ids) {
  ZcDbObjectIdArray order;
  if (Zcad::ErrorStatus status = getFullDrawOrder(order); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = checkMembers(ids, order); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  std::size_t next = 0;
  for (ZcDbObjectId& id : order)
    if (ids.contains(id)) id = ids[next++];
  order_ = order;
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
  for (const DxfGroup& g : groups) {
    if (g.code != 331) continue;
    if (!g.id.isValid() || order.contains(g.id)) return Zcad::eBadDxfSequence;
    order.append(g.id);
  }
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  block_ = block->id;
  order_ = order;
  return Zcad::eOk;
}
