// The drawing's image dictionary, where every image definition is kept under a key.
#pragma once

#include <memory>

#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

// The working drawing's image dictionary opened in the mode; null when the drawing has none
// (status eKeyNotFound) or it cannot be opened (the host's status).
ZcDbDictionary* OpenImageDictionary(ZcDb::OpenMode mode, Zcad::ErrorStatus& status);

// Calls `visit` with each image definition of the drawing that is not a proxy (open for read,
// with its key), in dictionary order; with loadedOnly, definitions not loaded are skipped. An
// entry that does not open is reported with the host's text and skipped. Answers 1 after the
// walk, 0 without an image dictionary or when it is empty, -1 when it cannot be opened.
template <class Visit>
int ForEachImageDefinition(bool loadedOnly, Visit visit) {
  Zcad::ErrorStatus status;
  ZcDbDictionary* dictionary = OpenImageDictionary(ZcDb::kForRead, status);
  if (dictionary == nullptr) return status == Zcad::eKeyNotFound ? 0 : -1;
  std::unique_ptr<ZcDbDictionaryIterator> entries(dictionary->newIterator());
  const int count = dictionary->numEntries();
  dictionary->close();
  if (count == 0) return 0;
  for (; !entries->done(); entries->next()) {
    ZcDbObject* object = nullptr;
    if (Zcad::ErrorStatus opened = entries->getObject(object, ZcDb::kForRead);
        opened != Zcad::eOk) {
      zcutPrintf(L"%s\n", zcadErrorStatusText(opened));
      continue;
    }
    auto* definition = ZcDbCast<ZcDbRasterImageDef>(object);
    if (definition != nullptr && !definition->isProxy() && (!loadedOnly || definition->isLoaded()))
      visit(definition, entries->name());
    object->close();
  }
  return 1;
}
