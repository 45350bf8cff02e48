// The draw order of one block's entities ("ACAD_SORTENTS" in the block's extension
// dictionary): entities it does not list are drawn after the listed ones, in block order.
#pragma once

#include <cstdint>

#include "platform/host/database/object.h"

class ZcDbSortentsTable : public ZcDbObject {
 public:
  const ZCHAR* dxfName() const override { return L"SORTENTSTABLE"; }
  ZcDbObjectId blockId() const { return block_; }
  Zcad::ErrorStatus setBlockId(ZcDbObjectId block);
  // Every live entity of the block, first drawn first.
  Zcad::ErrorStatus getFullDrawOrder(ZcDbObjectIdArray& ids) const;
  Zcad::ErrorStatus moveToTop(const ZcDbObjectIdArray& ids);
  Zcad::ErrorStatus moveToBottom(const ZcDbObjectIdArray& ids);
  // The given entities take the places they held among themselves, in the given order.
  Zcad::ErrorStatus setRelativeDrawOrder(const ZcDbObjectIdArray& ids);
  bool firstEntityIsDrawnBeforeSecond(ZcDbObjectId first, ZcDbObjectId second) const;

  void dxfOutFields(DxfGroupList& groups) const override;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

 private:
  // eInvalidInput when an id is not a live entity of the block or appears twice.
  Zcad::ErrorStatus checkMembers(const ZcDbObjectIdArray& ids) const;
  // The entities drawn last (top) or first, the others after or before them.
  Zcad::ErrorStatus moveToEnd(const ZcDbObjectIdArray& ids, bool top);
  // Whether order_ is still the full draw order it was made as: no entity was added, erased or
  // brought back since.
  bool orderIsFull() const;
  // The full draw order from order_ made as one and what changed since (the entities appended
  // to the block, the erasures told): false when that cannot be had, and all is looked at.
  bool updatedFullOrder(ZcDbObjectIdArray& ids) const;
  void setFullOrder(ZcDbObjectIdArray order);
  // When order_ was made as the full draw order: the counts of changes and the block's length.
  struct FullOrderStamp {
    bool valid = false;
    std::uint64_t reads = 0, erasures = 0;
    std::size_t blockLength = 0;
  };
  ZcDbObjectId block_;
  ZcDbObjectIdArray order_;
  FullOrderStamp fullOrder_;
};
