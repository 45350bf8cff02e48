// Keys of the image dictionary, purging unused definitions, and live objects of a class.
#include <cwchar>
#include <memory>

#include "image/definition_services.h"
#include "image/image_dictionary.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

int IsmDictionaryKeyOf(const ZcDbDictionary* dictionary, ZcDbObjectId object, std::wstring& key) {
  ZCHAR* name = nullptr;
  const Zcad::ErrorStatus status = dictionary->nameAt(object, name);
  if (status == Zcad::eOk) key = name;
  delete[] name;
  return status;
}

int IsmRenameDefKey(ZcDbObjectId definition, const wchar_t* suffix, std::wstring& fileName,
                    int add) {
  Zcad::ErrorStatus status;
  ZcDbDictionary* dictionary = OpenImageDictionary(ZcDb::kForWrite, status);
  if (dictionary == nullptr) {
    if (status != Zcad::eKeyNotFound) zcutPrintf(L"%s\n", zcadErrorStatusText(status));
    return 0;
  }
  std::wstring key;
  if (dictionary->numEntries() == 0) {
    dictionary->close();
    return 0;
  }
  if (status = Zcad::ErrorStatus(IsmDictionaryKeyOf(dictionary, definition, key));
      status != Zcad::eOk) {
    dictionary->close();
    zcutPrintf(L"%s\n", zcadErrorStatusText(status));
    return 0;
  }
  const std::wstring ending = suffix != nullptr ? suffix : L"";
  const bool endsWithSuffix =
      key.size() >= ending.size() && key.compare(key.size() - ending.size(), ending.size(), ending) == 0;
  if (add) {
    if (!endsWithSuffix) dictionary->setName(key.c_str(), (key + ending).c_str());
    fileName = key;
  } else {
    std::wstring renamed = key;
    if (key.size() > ending.size()) {
      renamed = key.substr(0, key.size() - ending.size());
      dictionary->setName(key.c_str(), renamed.c_str());
    }
    fileName = renamed;
  }
  dictionary->close();
  return 1;
}

int IsmPurgeUnusedImageDefs() {
  Zcad::ErrorStatus status;
  ZcDbDictionary* dictionary = OpenImageDictionary(ZcDb::kForWrite, status);
  if (dictionary == nullptr) {
    if (status != Zcad::eKeyNotFound) zcutPrintf(L"\nError:  %s\n", zcadErrorStatusText(status));
    return 0;
  }
  if (dictionary->numEntries() == 0) {
    dictionary->close();
    return 0;
  }
  std::unique_ptr<ZcDbDictionaryIterator> entries(dictionary->newIterator());
  for (; !entries->done(); entries->next()) {
    ZcDbRasterImageDef* definition = nullptr;
    if (zcdbOpenObject(definition, entries->objectId(), ZcDb::kForRead) != Zcad::eOk) continue;
    if (definition->entityCount() != 0 || definition->isEmbedded() || definition->isProxy()) {
      definition->close();
      continue;
    }
    status = definition->upgradeOpen();
    if (status == Zcad::eOk) status = definition->erase();
    definition->close();
    if (status == Zcad::eOk) status = dictionary->remove(entries->name());
    if (status != Zcad::eOk) zcutPrintf(L"%s\n", zcadErrorStatusText(status));
  }
  dictionary->close();
  return 1;
}

int IsObjectOfClassAlive(ZcDbObjectId id, ObjectClassTest isOfClass) {
  ZcDbObject* object = nullptr;
  if (zcdbOpenObject(object, id, ZcDb::kForNotify) != Zcad::eOk) return 0;
  const bool alive = isOfClass(object) && !object->isErased();
  object->close();
  return alive ? 1 : 0;
}

int IsmFindReactorOfClass(ZcDbObjectId id, ObjectClassTest isOfClass, ZcDbObjectId& reactor) {
  ZcDbObject* object = nullptr;
  if (zcdbOpenObject(object, id, ZcDb::kForRead) != Zcad::eOk) return 0;
  const ZcDbVoidPtrArray reactors = *object->reactors();
  object->close();
  int found = 0;
  for (void* entry : reactors) {
    if (!zcdbIsPersistentReactor(entry)) continue;
    const ZcDbObjectId candidate = zcdbPersistentReactorObjectId(entry);
    if (IsObjectOfClassAlive(candidate, isOfClass)) {
      reactor = candidate;
      found = 1;
    }
  }
  return found;
}
