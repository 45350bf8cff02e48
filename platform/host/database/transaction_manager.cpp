/*
 * Implements transactions by recording the whole drawing at each start and comparing against that
 * record on abort. Open snapshots form a stack: starting pushes one, ending drops the top one
 * without touching the drawing, and aborting pops it and restores from it. Ending an inner
 * transaction does not make its changes final, since an outer snapshot is older and its abort
 * still undoes them.
 */
#include "platform/host/database/transaction_manager.h"

#include <new>

#include "platform/host/database/database.h"
#include "platform/host/database/object_access.h"

// What every object of the drawing was when the transaction started: its definition, extended
// data and erased state; objects with a handle from `nextHandle` on were made later.
class ZcDbTransactionManager::Snapshot : public ZcTransaction {
 public:
  struct Kept {
    ZcDbObjectId id;
    bool erased = false;
    DxfGroupList groups;
    DxfGroupList xdata;
  };
  std::uint64_t nextHandle = 0;
  std::vector<Kept> objects;
};

ZcDbTransactionManager::ZcDbTransactionManager(ZcDbDatabase* database) : database_(database) {}

// Defined here because destroying the stack needs the complete Snapshot type, which the header
// only declares.
ZcDbTransactionManager::~ZcDbTransactionManager() = default;

ZcTransaction* ZcDbTransactionManager::topTransaction() const {
  return open_.empty() ? nullptr : open_.back().get();
}

ZcTransaction* ZcDbTransactionManager::startTransaction() {
  try {
    auto snapshot = std::make_unique<Snapshot>();
    // Handles split old objects from new ones on abort: if this is 0x50, an object with handle
    // 0x4F is restored and one with 0x50 is erased.
    snapshot->nextHandle = database_->nextHandle();
    for (const ZcDbObjectId& id : database_->allObjectIds()) {
      const ZcDbObject* object = id.stub()->object.get();
      if (!object) continue;
      Snapshot::Kept kept{id, object->isErased(), {}, ZcDbObjectAccess::xdata(object)};
      object->dxfOutFields(kept.groups);
      snapshot->objects.push_back(std::move(kept));
    }
    // Pushed only once complete, so running out of memory earlier leaves the stack unchanged. The
    // stack owns the snapshot; the returned pointer is valid until the transaction ends or aborts.
    open_.push_back(std::move(snapshot));
    return open_.back().get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Zcad::ErrorStatus ZcDbTransactionManager::endTransaction() {
  if (open_.empty()) return Zcad::eNotApplicable;
  open_.pop_back();
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbTransactionManager::abortTransaction() {
  if (open_.empty()) return Zcad::eNotApplicable;
  // Taken off the stack before any restoring, so the transaction is closed even when the result is
  // an error, and a second abort concerns the next outer one.
  std::unique_ptr<Snapshot> snapshot = std::move(open_.back());
  open_.pop_back();
  Zcad::ErrorStatus result = Zcad::eOk;
  // Objects made since the start go again.
  for (const ZcDbObjectId& id : database_->allObjectIds()) {
    if (id.handle() < snapshot->nextHandle) continue;
    ZcDbObject* object = id.stub()->object.get();
    if (!object || object->isErased()) continue;
    if (ZcDbObjectAccess::isOpen(object)) {
      result = Zcad::eWasOpenForWrite;
      continue;
    }
    ZcDbObjectAccess::setErased(object, true);
  }
  // Objects that were there come back as they were.
  for (const Snapshot::Kept& kept : snapshot->objects) {
    ZcDbObject* object = kept.id.stub()->object.get();
    if (!object) continue;
    DxfGroupList now;
    object->dxfOutFields(now);
    const bool sameDefinition = now == kept.groups;
    const bool sameXData = ZcDbObjectAccess::xdata(object) == kept.xdata;
    // Unchanged objects are skipped before the open check, so one that is merely open, without
    // changes, does not turn the result into an error.
    if (sameDefinition && sameXData && object->isErased() == kept.erased) continue;
    if (ZcDbObjectAccess::isOpen(object)) {
      result = Zcad::eWasOpenForWrite;
      continue;
    }
    ZcDbObject* opened = nullptr;
    if (ZcDbObjectAccess::open(object, ZcDb::kForWrite, true, opened) != Zcad::eOk) {
      result = Zcad::eWasOpenForWrite;
      continue;
    }
    // A definition that is refused is reported, but the extended data and erased state are still
    // put back.
    if (!sameDefinition && opened->dxfInFields(kept.groups) != Zcad::eOk) result = Zcad::eInvalidInput;
    if (!sameXData) ZcDbObjectAccess::xdata(opened) = kept.xdata;
    ZcDbObjectAccess::setErased(opened, kept.erased);
    opened->close();
  }
  return result;
}

ZcDbTransactionManager* ZcDbDatabase::transactionManager() {
  if (!transactions_) transactions_ = std::make_unique<ZcDbTransactionManager>(this);
  return transactions_.get();
}
