#include "image/def_dictionary.h"

#include "frame/database_utilities.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

namespace {
// The pick dictionary opened for write; null when the drawing has none.
ZcDbDictionary* OpenPickDictionary(ZcDbDictionary* named) {
  ZcDbDictionary* dictionary = nullptr;
  if (named->getAt(kPickDictionaryName, dictionary, ZcDb::kForWrite) != Zcad::eOk) return nullptr;
  return dictionary;
}
}  // namespace

int JcDefDictionary::removeImageKey() {
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return 1;
  ZcDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, ZcDb::kForWrite) != Zcad::eOk) return 1;
  ZcDbDictionary* dictionary = OpenPickDictionary(named);
  named->close();
  if (dictionary == nullptr) return 1;
  ZcDbObjectId removed;
  Zcad::ErrorStatus status = dictionary->remove(kPickDefinitionKey, removed);
  dictionary->close();
  if (status == Zcad::eKeyNotFound) return 1;
  if (status != Zcad::eOk) {
    zcutPrintf(L"%s\n", zcadErrorStatusText(status));
    return 0;
  }
  return EraseObjectById(removed);
}

int JcDefDictionary::removeEntry(ZcDbObjectId definition) {
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return 0;
  ZcDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, ZcDb::kForWrite) != Zcad::eOk) return 0;
  ZcDbDictionary* dictionary = OpenPickDictionary(named);
  named->close();
  if (dictionary == nullptr) return 0;
  const Zcad::ErrorStatus status = dictionary->remove(definition);
  dictionary->close();
  return status == Zcad::eOk ? 1 : 0;
}

int JcDefDictionary::setImageDef(ZcDbRasterImageDef* definition, ZcDbObjectId& id) {
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr || definition == nullptr) return 0;
  ZcDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, ZcDb::kForWrite) != Zcad::eOk) return 0;
  ZcDbDictionary* dictionary = nullptr;
  Zcad::ErrorStatus status = named->getAt(kPickDictionaryName, dictionary, ZcDb::kForWrite);
  if (status == Zcad::eKeyNotFound) {
    dictionary = new ZcDbDictionary();
    ZcDbObjectId dictionaryId;
    status = named->setAt(kPickDictionaryName, dictionary, dictionaryId);
    if (status != Zcad::eOk) {
      delete dictionary;
      dictionary = nullptr;
    }
  }
  named->close();
  if (status != Zcad::eOk || dictionary == nullptr) return 0;
  if (dictionary->has(kPickDefinitionKey)) {
    dictionary->close();
    return 0;
  }
  status = dictionary->setAt(kPickDefinitionKey, definition, id);
  dictionary->close();
  if (status != Zcad::eOk) return 0;
  definition->close();
  return 1;
}
