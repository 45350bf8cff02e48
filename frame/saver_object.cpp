#include "frame/saver_object.h"

#include <new>

#include "frame/database_utilities.h"
#include "frame/save_watch.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/runtime/host_heap.h"
#include "platform/host/runtime/rx_dictionary.h"
#include "platform/host/runtime/rx_object.h"

ZcRxClass* SaverClassDesc = nullptr;

namespace {
constexpr const wchar_t* kSaverKey = L"SAVER";
}  // namespace

void* Saver::operator new(std::size_t size) {
  if (void* block = zcHeapAlloc(size)) return block;
  throw std::bad_alloc();
}

// Pairs with operator new: the object lives on the host's heap.
void Saver::operator delete(void* block) { zcHeapFree(block); }

Saver* Saver::create() {
  try {
    return new Saver();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Zcad::ErrorStatus Saver::dwgOutFields(ZcDbDwgFiler* filer) const {
  if (Zcad::ErrorStatus status = ZcDbObject::dwgOutFields(filer); status != Zcad::eOk) return status;
  if (SaveWatchInstance != nullptr && filer != nullptr) SaveWatchInstance->savedVersion = filer->dwgVersion();
  return filer != nullptr ? filer->filerStatus() : Zcad::eOk;
}

Zcad::ErrorStatus Saver::dwgInFields(ZcDbDwgFiler* filer) {
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = ZcDbObject::dwgInFields(filer); status != Zcad::eOk) return status;
  return filer != nullptr ? filer->filerStatus() : Zcad::eOk;
}

Zcad::ErrorStatus Saver::decomposeForSave(int version, ZcDbObject*& replacement, ZcDbObjectId&, bool&) {
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  replacement = create();
  if (SaveWatchInstance != nullptr) SaveWatchInstance->savedVersion = version;
  return Zcad::eOk;
}

void RegisterSaverClass() {
  ZcRxClass* known = zcrxFindZcRxClass(L"Saver");
  if (SaverClassDesc != nullptr && known != nullptr) {
    if (known != SaverClassDesc) zcrx_abort(L"Class mismatch");
  } else {
    zcrxHostClass(L"ZcDbObject", ZcRxObject::desc());
    // Drawing objects are not run-time objects of this host, so the class has no
    // pseudo-constructor: Saver::create makes them.
    SaverClassDesc = newZcRxClass(L"Saver", L"ZcDbObject", 1, 1, 1024, nullptr, L"SAVER", L"\"\"");
  }
  zcrxBuildClassHierarchy();
  zcrxRegisterService(L"SAVER");
}

void UnregisterSaverClass() {
  if (SaverClassDesc == nullptr) return;
  deleteZcRxClass(SaverClassDesc);
  SaverClassDesc = nullptr;
}

int StoreSaverObject() {
  if (zcrxServiceIsRegistered(L"SAVER")) EraseSaverObject();
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return Zcad::eNoDatabase;
  ZcDbDictionary* dictionary = nullptr;
  const Zcad::ErrorStatus status = database->getNamedObjectsDictionary(dictionary, ZcDb::kForWrite);
  if (status != Zcad::eOk) return status;
  if (dictionary == nullptr) return Zcad::eNullObjectPointer;
  if (Saver* saver = Saver::create()) {
    ZcDbObjectId id;
    if (dictionary->setAt(kSaverKey, saver, id) == Zcad::eOk) saver->close();
    else delete saver;
  }
  return dictionary->close();
}

int EraseSaverObject() {
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return 0;
  ZcDbDictionary* dictionary = nullptr;
  const Zcad::ErrorStatus status = database->getNamedObjectsDictionary(dictionary, ZcDb::kForRead);
  if (status != Zcad::eOk || dictionary == nullptr) return status;
  ZcDbObject* saver = nullptr;
  if (dictionary->has(kSaverKey) && dictionary->getAt(kSaverKey, saver, ZcDb::kForWrite) == Zcad::eOk) {
    saver->erase();
    saver->close();
  }
  return dictionary->close();
}
