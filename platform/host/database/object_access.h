// The database's own access to the bookkeeping inside objects: opening, adding to a drawing,
// and the state that drawing files carry (erased flag, owner, reactors, extended data).
// Not for the plug-in's use.
#pragma once

#include <algorithm>

#include "platform/host/database/block_entity_index.h"
#include "platform/host/database/database.h"
#include "platform/host/database/object.h"

// Persistent reactors sit in an object's reactor list as their stub's address with the low bit
// set; stubs are allocated with at least 8-byte alignment, so transient reactors never have it.
inline void* PersistentReactorEntry(ZcDbObjectId id) {
  return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(id.stub()) | 1u);
}

struct ZcDbObjectAccess {
  static Zcad::ErrorStatus open(ZcDbObject* target, ZcDb::OpenMode mode, bool openErased,
                                ZcDbObject*& object) {
    if (target->erased_ && !openErased) return Zcad::eWasErased;
    auto& opens = target->opens_;
    bool writing = std::find(opens.begin(), opens.end(), ZcDb::kForWrite) != opens.end();
    int readers = int(std::count(opens.begin(), opens.end(), ZcDb::kForRead));
    if (mode == ZcDb::kForWrite) {
      if (writing) return Zcad::eWasOpenForWrite;
      if (readers > 0) return Zcad::eWasOpenForRead;
      target->modified_ = false;
      target->notifiedOpenForModify_ = false;
    } else if (mode == ZcDb::kForRead) {
      if (writing) return Zcad::eWasOpenForWrite;
      if (readers >= 256) return Zcad::eAtMaxReaders;
    } else if (mode != ZcDb::kForNotify) {
      return Zcad::eInvalidInput;
    }
    opens.push_back(mode);
    object = target;
    return Zcad::eOk;
  }
  // The object joins the drawing under the id, open for write.
  static void attach(ZcDbObject* object, ZcDbObjectId id) {
    object->id_ = id;
    object->opens_.assign(1, ZcDb::kForWrite);
    object->modified_ = false;
    object->notifiedOpenForModify_ = false;
  }
  static bool isOpen(const ZcDbObject* object) { return !object->opens_.empty(); }
  static void setErased(ZcDbObject* object, bool erased) {
    if (object->erased_ != erased) NoteErasedStateChanged(object->id_);
    object->erased_ = erased;
  }
  static void setOwner(ZcDbObject* object, ZcDbObjectId owner) { object->owner_ = owner; }
  static void setExtensionDictionary(ZcDbObject* object, ZcDbObjectId id) {
    object->extensionDictionary_ = id;
  }
  static ZcDbObjectIdArray persistentReactors(const ZcDbObject* object) {
    ZcDbObjectIdArray ids;
    for (void* entry : object->reactors_)
      if (zcdbIsPersistentReactor(entry)) ids.append(zcdbPersistentReactorObjectId(entry));
    return ids;
  }
  static void addPersistentReactor(ZcDbObject* object, ZcDbObjectId id) {
    object->reactors_.push_back(PersistentReactorEntry(id));
  }
  static DxfGroupList& xdata(ZcDbObject* object) { return object->xdata_; }
  static const DxfGroupList& xdata(const ZcDbObject* object) { return object->xdata_; }
};
