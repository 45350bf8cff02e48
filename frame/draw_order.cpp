#include "frame/draw_order.h"

#include "frame/database_utilities.h"
#include "platform/host/database/sortents_table.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"

namespace {

// Model space's draw-order table open for write while the working drawing's document is locked
// for write. The lock ends with the table, whichever way the operation ends.
class ModelSpaceDrawOrder {
 public:
  ModelSpaceDrawOrder() {
    ZcDbDatabase* database = WorkingDatabase();
    if (database == nullptr) return;
    ZcDbBlockTable* blocks = nullptr;
    if (database->getBlockTable(blocks, ZcDb::kForRead) != Zcad::eOk) {
      zcutPrintf(L"\nCouldn't get the block table");
      return;
    }
    Lock(database);
    ZcDbBlockTableRecord* modelSpace = nullptr;
    if (blocks->getAt(ZCDB_MODEL_SPACE, modelSpace, ZcDb::kForRead) != Zcad::eOk) {
      zcutPrintf(L"\nCouldn't get the MODEL_SPACE block record opened");
      blocks->close();
      return;
    }
    blocks->close();
    if (modelSpace->getSortentsTable(table_, ZcDb::kForWrite, true) != Zcad::eOk) {
      zcutPrintf(L"\nCouldn't get or create AcDbSortEntsTable of Model Space");
      table_ = nullptr;
    }
    modelSpace->close();
  }

  ~ModelSpaceDrawOrder() {
    if (table_ != nullptr) table_->close();
    if (document_ != nullptr) zcDocManagerPtr()->unlockDocument(document_);
  }

  ModelSpaceDrawOrder(const ModelSpaceDrawOrder&) = delete;
  ModelSpaceDrawOrder& operator=(const ModelSpaceDrawOrder&) = delete;

  ZcDbSortentsTable* table() const { return table_; }

 private:
  void Lock(ZcDbDatabase* database) {
    ZcApDocManager* manager = zcDocManagerPtr();
    ZcApDocument* document = manager != nullptr ? manager->document(database) : nullptr;
    if (document != nullptr && manager->lockDocument(document, ZcAp::kWrite) == Zcad::eOk) {
      document_ = document;
    }
  }

  ZcApDocument* document_ = nullptr;
  ZcDbSortentsTable* table_ = nullptr;
};

// The host sorts objects by the draw order only for the operations whose bits of SORTENTS are set;
// the low seven are all of them.
void EnsureSortentsFlags() {
  constexpr int kAllSortingBits = 127;
  resbuf value{};
  if (zcedGetVar(L"SORTENTS", &value) != RTNORM || value.restype != RTSHORT) return;
  if ((value.resval.rint & kAllSortingBits) == kAllSortingBits) return;
  value.resval.rint = static_cast<short>(value.resval.rint | kAllSortingBits);
  zcedSetVar(L"SORTENTS", &value);
}

// The draw-order table of the block that owns the entity, open for write; null when there is none
// and none can be made.
ZcDbSortentsTable* OwnerDrawOrderTable(const ZcDbEntity& entity) {
  if (entity.ownerId().isNull()) return nullptr;
  ZcDbBlockTableRecord* owner = nullptr;
  if (zcdbOpenObject(owner, entity.ownerId(), ZcDb::kForRead) != Zcad::eOk) return nullptr;
  ZcDbSortentsTable* table = nullptr;
  if (owner->getSortentsTable(table, ZcDb::kForWrite, true) != Zcad::eOk) table = nullptr;
  owner->close();
  return table;
}

}  // namespace

void SetRelativeDrawOrder(ZcDbObjectId first, ZcDbObjectId second) {
  ModelSpaceDrawOrder order;
  if (order.table() == nullptr) return;
  ZcDbObjectIdArray ids;
  ids.append(first);
  ids.append(second);
  const Zcad::ErrorStatus status = order.table()->setRelativeDrawOrder(ids);
  if (status != Zcad::eOk) {
    zcutPrintf(L" Cannot set relative draw order: %s\n", zcadErrorStatusText(status));
  }
}

void MoveEntityToTop(ZcDbObjectId id) {
  ModelSpaceDrawOrder order;
  if (order.table() == nullptr) return;
  ZcDbObjectIdArray ids;
  ids.append(id);
  const Zcad::ErrorStatus status = order.table()->moveToTop(ids);
  if (status != Zcad::eOk) {
    zcutPrintf(L" Cannot move entity to top of draw order: %s\n", zcadErrorStatusText(status));
  }
}

int MoveEntityToBottom(ZcDbObjectId id) {
  EnsureSortentsFlags();
  ZcDbEntity* entity = nullptr;
  if (zcdbOpenObject(entity, id, ZcDb::kForWrite) != Zcad::eOk) return 0;
  ZcDbSortentsTable* table = OwnerDrawOrderTable(*entity);
  entity->close();
  if (table == nullptr) return 0;
  ZcDbObjectIdArray ids;
  ids.append(id);
  table->moveToBottom(ids);
  table->close();
  return 1;
}
