// The base of every drawing object: open and close, erase, owner, reactors, extension
// dictionary and extended data, and its definition as DXF groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/database/dxf_group.h"
#include "platform/host/database/error_status.h"
#include "platform/host/database/object_id.h"
#include "platform/host/database/resbuf.h"

namespace ZcDb {
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum Visibility { kVisible = 0, kInvisible = 1 };
}  // namespace ZcDb

class ZcDbObject;
class ZcDbEntity;
typedef std::vector<void*> ZcDbVoidPtrArray;

bool zcdbIsPersistentReactor(void* reactor);
ZcDbObjectId zcdbPersistentReactorObjectId(void* reactor);

// Transient reactors: called synchronously while the object is worked on. A reactor may remove
// itself (or others) inside a notification; removed reactors get no later notification.
class ZcDbObjectReactor {
 public:
  virtual ~ZcDbObjectReactor() = default;
  virtual void cancelled(const ZcDbObject*) {}
  virtual void copied(const ZcDbObject*, const ZcDbObject*) {}
  virtual void erased(const ZcDbObject*, bool /*erasing*/) {}
  virtual void goodbye(const ZcDbObject*) {}
  virtual void openedForModify(const ZcDbObject*) {}
  virtual void modified(const ZcDbObject*) {}
  virtual void subObjModified(const ZcDbObject*, const ZcDbObject*) {}
  virtual void modifyUndone(const ZcDbObject*) {}
  virtual void modifiedXData(const ZcDbObject*) {}
  virtual void unappended(const ZcDbObject*) {}
  virtual void reappended(const ZcDbObject*) {}
  virtual void objectClosed(const ZcDbObjectId) {}
};

class ZcDbEntityReactor : public ZcDbObjectReactor {
 public:
  virtual void modifiedGraphics(const ZcDbEntity*) {}
  virtual void dragCloneToBeDeleted(const ZcDbEntity*, const ZcDbEntity*) {}
};

namespace ZcDb {
// The drawing-file version this database writes.
enum { kCurrentDrawingVersion = 33 };
}  // namespace ZcDb

// The filer that objects write themselves to when a drawing is saved: it answers which
// drawing-file version is written.
class ZcDbDwgFiler {
 public:
  virtual ~ZcDbDwgFiler() = default;
  virtual int dwgVersion() const = 0;
  virtual Zcad::ErrorStatus filerStatus() const { return Zcad::eOk; }
};

class ZcDbObject {
 public:
  ZcDbObject() = default;
  virtual ~ZcDbObject();
  ZcDbObject(const ZcDbObject&) = delete;
  ZcDbObject& operator=(const ZcDbObject&) = delete;

  ZcDbObjectId objectId() const { return id_; }
  ZcDbObjectId ownerId() const { return owner_; }
  Zcad::ErrorStatus setOwnerId(ZcDbObjectId owner);
  ZcDbDatabase* database() const { return id_.database(); }

  Zcad::ErrorStatus close();
  Zcad::ErrorStatus upgradeOpen();
  Zcad::ErrorStatus downgradeOpen();
  Zcad::ErrorStatus erase(bool erasing = true);
  bool isErased() const { return erased_; }
  bool isReadEnabled() const { return !opens_.empty() || !id_.isValid(); }
  bool isWriteEnabled() const;
  bool isNotifyEnabled() const;
  bool isNewObject() const { return !id_.isValid(); }
  bool isProxy() const { return false; }
  // Refused (eNotOpenForWrite) unless the object may be changed; marks it modified.
  Zcad::ErrorStatus assertWriteEnabled();

  void addReactor(ZcDbObjectReactor* reactor);
  void removeReactor(ZcDbObjectReactor* reactor);
  Zcad::ErrorStatus addPersistentReactor(ZcDbObjectId reactor);
  Zcad::ErrorStatus removePersistentReactor(ZcDbObjectId reactor);
  bool hasPersistentReactor(ZcDbObjectId reactor) const;
  // Transient reactors and persistent ones (tell them apart with zcdbIsPersistentReactor).
  const ZcDbVoidPtrArray* reactors() const { return &reactors_; }

  ZcDbObjectId extensionDictionary() const { return extensionDictionary_; }
  Zcad::ErrorStatus createExtensionDictionary();

  // Extended data as a list of groups 1001 (application) and 1000..1071; null when none (or
  // none of the named application). The caller releases the list.
  resbuf* xData(const ZCHAR* application = nullptr) const;
  Zcad::ErrorStatus setXData(const resbuf* list);

  // The name of the object's kind in entity lists and drawing files ("LINE", "DICTIONARY").
  virtual const ZCHAR* dxfName() const = 0;
  // The groups that define the object beyond the common ones, in DXF order.
  virtual void dxfOutFields(DxfGroupList& groups) const;
  // Takes the object's definition from groups; the object is unchanged when it answers an error.
  virtual Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups);

  virtual Zcad::ErrorStatus dwgOutFields(ZcDbDwgFiler* filer) const;
  virtual Zcad::ErrorStatus dwgInFields(ZcDbDwgFiler* filer);
  // Called instead of dwgOutFields when the drawing is written in an older version.
  virtual Zcad::ErrorStatus decomposeForSave(int version, ZcDbObject*& replacement,
                                             ZcDbObjectId& replacementId, bool& exchangeXData);

 protected:
  friend class ZcDbDatabase;
  friend struct ZcDbObjectAccess;
  void fireModifiedNotifications();
  virtual void fireModifiedGraphics() {}
  // Called when an erase is committed (the object closed from write while erased). The drawing
  // keeps an erased object for its id alone, since nothing here can undo the erase: an object
  // that holds bulky data (an image) lets it go here.
  virtual void releaseErasedData() {}
  // Calls the transient reactors; one removed by an earlier call is not called any more.
  template <class Call>
  void notifyTransient(Call call) {
    ZcDbVoidPtrArray snapshot = reactors_;
    for (void* entry : snapshot) {
      if (zcdbIsPersistentReactor(entry)) continue;
      bool present = false;
      for (void* current : reactors_) present = present || current == entry;
      if (present) call(static_cast<ZcDbObjectReactor*>(entry));
    }
  }

 private:
  ZcDbObjectId id_;
  ZcDbObjectId owner_;
  ZcDbObjectId extensionDictionary_;
  std::vector<ZcDb::OpenMode> opens_;  // one entry per open, the latest last
  bool erased_ = false;
  bool modified_ = false;
  bool notifiedOpenForModify_ = false;
  ZcDbVoidPtrArray reactors_;
  DxfGroupList xdata_;
};

Zcad::ErrorStatus zcdbOpenObject(ZcDbObject*& object, ZcDbObjectId id, ZcDb::OpenMode mode,
                                 bool openErased = false);

// Opens the object as the given class; eWrongObjectType (nothing left open) when it is not one.
template <class T>
Zcad::ErrorStatus zcdbOpenObject(T*& object, ZcDbObjectId id, ZcDb::OpenMode mode,
                                 bool openErased = false) {
  object = nullptr;
  ZcDbObject* plain = nullptr;
  Zcad::ErrorStatus status = zcdbOpenObject(plain, id, mode, openErased);
  if (status != Zcad::eOk) return status;
  object = dynamic_cast<T*>(plain);
  if (!object) {
    plain->close();
    return Zcad::eWrongObjectType;
  }
  return Zcad::eOk;
}


// The object as the class, or null: the host's run-time cast.
template <class T>
T* ZcDbCast(ZcDbObject* object) {
  return dynamic_cast<T*>(object);
}
