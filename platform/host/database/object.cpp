#include "platform/host/database/object.h"

#include <algorithm>

#include "platform/host/database/block_entity_index.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/object_access.h"

const ZcDbObjectId ZcDbObjectId::kNull;

bool ZcDbObjectId::isValid() const { return stub_ && stub_->object; }
bool ZcDbObjectId::isErased() const { return isValid() && stub_->object->isErased(); }
ZcDbDatabase* ZcDbObjectId::database() const { return stub_ ? stub_->database : nullptr; }
std::uint64_t ZcDbObjectId::handle() const { return stub_ ? stub_->handle : 0; }

bool ZcDbObjectIdArray::contains(const ZcDbObjectId& id) const {
  return std::find(begin(), end(), id) != end();
}

bool ZcDbObjectIdArray::find(const ZcDbObjectId& id, int& index) const {
  auto it = std::find(begin(), end(), id);
  if (it == end()) return false;
  index = int(it - begin());
  return true;
}

bool ZcDbObjectIdArray::remove(const ZcDbObjectId& id) {
  auto it = std::find(begin(), end(), id);
  if (it == end()) return false;
  erase(it);
  return true;
}

bool zcdbIsPersistentReactor(void* reactor) {
  return (reinterpret_cast<std::uintptr_t>(reactor) & 1u) != 0;
}

ZcDbObjectId zcdbPersistentReactorObjectId(void* reactor) {
  if (!zcdbIsPersistentReactor(reactor)) return ZcDbObjectId();
  return ZcDbObjectId(
      reinterpret_cast<ZcDbStub*>(reinterpret_cast<std::uintptr_t>(reactor) & ~std::uintptr_t(1)));
}

ZcDbObject::~ZcDbObject() = default;

bool ZcDbObject::isWriteEnabled() const {
  if (!id_.isValid()) return true;
  return std::find(opens_.begin(), opens_.end(), ZcDb::kForWrite) != opens_.end();
}

bool ZcDbObject::isNotifyEnabled() const {
  return std::find(opens_.begin(), opens_.end(), ZcDb::kForNotify) != opens_.end();
}

Zcad::ErrorStatus zcdbOpenObject(ZcDbObject*& object, ZcDbObjectId id, ZcDb::OpenMode mode,
                                 bool openErased) {
  object = nullptr;
  if (id.isNull()) return Zcad::eNullObjectId;
  if (!id.isValid()) return Zcad::eNotInDatabase;
  ZcDbObject* target = id.stub()->object.get();
  return ZcDbObjectAccess::open(target, mode, openErased, object);
}

Zcad::ErrorStatus ZcDbObject::setOwnerId(ZcDbObjectId owner) {
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  owner_ = owner;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::assertWriteEnabled() {
  if (!isWriteEnabled()) return Zcad::eNotOpenForWrite;
  if (id_.isValid() && !notifiedOpenForModify_) {
    notifiedOpenForModify_ = true;
    notifyTransient([this](ZcDbObjectReactor* r) { r->openedForModify(this); });
  }
  modified_ = true;
  return Zcad::eOk;
}

void ZcDbObject::fireModifiedNotifications() {
  fireModifiedGraphics();
  notifyTransient([this](ZcDbObjectReactor* r) { r->modified(this); });
}

Zcad::ErrorStatus ZcDbObject::close() {
  if (!id_.isValid()) return Zcad::eNotInDatabase;
  if (opens_.empty()) return Zcad::eInvalidInput;
  ZcDb::OpenMode mode = opens_.back();
  if (mode == ZcDb::kForWrite && modified_) {
    modified_ = false;
    fireModifiedNotifications();
  }
  opens_.pop_back();
  if (mode == ZcDb::kForWrite) {
    notifiedOpenForModify_ = false;
    if (erased_ && opens_.empty()) releaseErasedData();
    ZcDbObjectId id = id_;
    notifyTransient([id](ZcDbObjectReactor* r) { r->objectClosed(id); });
  }
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::upgradeOpen() {
  if (!id_.isValid()) return Zcad::eNotInDatabase;
  if (opens_.empty()) return Zcad::eInvalidInput;
  if (opens_.back() == ZcDb::kForWrite) return Zcad::eWasOpenForWrite;
  if (std::count(opens_.begin(), opens_.end(), ZcDb::kForRead) > 1) return Zcad::eWasOpenForRead;
  if (isWriteEnabled()) return Zcad::eWasOpenForWrite;
  opens_.back() = ZcDb::kForWrite;
  modified_ = false;
  notifiedOpenForModify_ = false;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::downgradeOpen() {
  if (!id_.isValid()) return Zcad::eNotInDatabase;
  if (opens_.empty() || opens_.back() != ZcDb::kForWrite) return Zcad::eWasNotOpenForWrite;
  if (modified_) {
    modified_ = false;
    fireModifiedNotifications();
  }
  opens_.back() = ZcDb::kForRead;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::erase(bool erasing) {
  if (!id_.isValid()) return Zcad::eNotInDatabase;
  if (erased_ == erasing) return erasing ? Zcad::eAlreadyErased : Zcad::eWasNotErased;
  // Erasing changes no data or graphics: reactors hear "erased" and, at the close, only
  // "objectClosed", so that the last notification tells them the object went.
  const bool modified = modified_;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  modified_ = modified;
  erased_ = erasing;
  NoteErasedStateChanged(id_);
  notifyTransient([this, erasing](ZcDbObjectReactor* r) { r->erased(this, erasing); });
  return Zcad::eOk;
}

void ZcDbObject::addReactor(ZcDbObjectReactor* reactor) {
  if (!reactor) return;
  if (std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end())
    reactors_.push_back(reactor);
}

void ZcDbObject::removeReactor(ZcDbObjectReactor* reactor) {
  auto it = std::find(reactors_.begin(), reactors_.end(), static_cast<void*>(reactor));
  if (it != reactors_.end()) reactors_.erase(it);
}

Zcad::ErrorStatus ZcDbObject::addPersistentReactor(ZcDbObjectId reactor) {
  if (reactor.isNull()) return Zcad::eNullObjectId;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (!hasPersistentReactor(reactor)) reactors_.push_back(PersistentReactorEntry(reactor));
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::removePersistentReactor(ZcDbObjectId reactor) {
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  auto it = std::find(reactors_.begin(), reactors_.end(), PersistentReactorEntry(reactor));
  if (it == reactors_.end()) return Zcad::eKeyNotFound;
  reactors_.erase(it);
  return Zcad::eOk;
}

bool ZcDbObject::hasPersistentReactor(ZcDbObjectId reactor) const {
  return !reactor.isNull() &&
         std::find(reactors_.begin(), reactors_.end(), PersistentReactorEntry(reactor)) != reactors_.end();
}

Zcad::ErrorStatus ZcDbObject::createExtensionDictionary() {
  ZcDbDatabase* db = database();
  if (!db) return Zcad::eNotInDatabase;
  if (!extensionDictionary_.isNull() && !extensionDictionary_.isErased())
    return Zcad::eAlreadyInDb;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  auto* dictionary = new ZcDbDictionary;
  ZcDbObjectId id;
  if (Zcad::ErrorStatus status = db->addZcDbObject(id, dictionary); status != Zcad::eOk) {
    delete dictionary;
    return status;
  }
  dictionary->setOwnerId(id_);
  dictionary->close();
  extensionDictionary_ = id;
  return Zcad::eOk;
}

namespace {

// The extended data of one application: from its 1001 group up to the next one.
bool SectionOf(const DxfGroupList& xdata, const std::wstring& application, std::size_t& first,
               std::size_t& end) {
  for (std::size_t i = 0; i < xdata.size(); ++i) {
    if (xdata[i].code != 1001 || xdata[i].text != application) continue;
    first = i;
    end = i + 1;
    while (end < xdata.size() && xdata[end].code != 1001) ++end;
    return true;
  }
  return false;
}

}  // namespace

resbuf* ZcDbObject::xData(const ZCHAR* application) const {
  if (!application) return xdata_.empty() ? nullptr : DxfGroupsToResbufs(xdata_);
  std::size_t first = 0, end = 0;
  if (!SectionOf(xdata_, application, first, end)) return nullptr;
  return DxfGroupsToResbufs(DxfGroupList(xdata_.begin() + long(first), xdata_.begin() + long(end)));
}

Zcad::ErrorStatus ZcDbObject::setXData(const resbuf* list) {
  DxfGroupList incoming;
  if (!ResbufsToDxfGroups(list, database(), incoming, nullptr)) return Zcad::eInvalidInput;
  if (!incoming.empty() && incoming.front().code != 1001) return Zcad::eInvalidInput;
  for (const DxfGroup& g : incoming)
    if (g.code < 1000 || g.code > 1071) return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  std::size_t i = 0;
  while (i < incoming.size()) {
    std::size_t end = i + 1;
    while (end < incoming.size() && incoming[end].code != 1001) ++end;
    std::size_t oldFirst = 0, oldEnd = 0;
    if (SectionOf(xdata_, incoming[i].text, oldFirst, oldEnd))
      xdata_.erase(xdata_.begin() + long(oldFirst), xdata_.begin() + long(oldEnd));
    // An application name alone removes that application's data.
    if (end - i > 1) xdata_.insert(xdata_.end(), incoming.begin() + long(i), incoming.begin() + long(end));
    i = end;
  }
  notifyTransient([this](ZcDbObjectReactor* r) { r->modifiedXData(this); });
  return Zcad::eOk;
}

void ZcDbObject::dxfOutFields(DxfGroupList&) const {}
Zcad::ErrorStatus ZcDbObject::dxfInFields(const DxfGroupList&) { return Zcad::eOk; }

Zcad::ErrorStatus ZcDbObject::dwgOutFields(ZcDbDwgFiler* filer) const {
  return filer ? filer->filerStatus() : Zcad::eNullObjectPointer;
}

Zcad::ErrorStatus ZcDbObject::dwgInFields(ZcDbDwgFiler* filer) {
  return filer ? filer->filerStatus() : Zcad::eNullObjectPointer;
}

Zcad::ErrorStatus ZcDbObject::decomposeForSave(int, ZcDbObject*& replacement,
                                               ZcDbObjectId& replacementId, bool& exchangeXData) {
  replacement = nullptr;
  replacementId = ZcDbObjectId();
  exchangeXData = false;
  return Zcad::eOk;
}
