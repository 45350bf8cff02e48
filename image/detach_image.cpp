#include "image/detach_image.h"

#include "frame/database_utilities.h"
#include "frame/image_layer_calls.h"
#include "image/definition_entities.h"
#include "image/reduced_originals.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

namespace {

bool Reported(Zcad::ErrorStatus status) {
  if (status == Zcad::eOk) return false;
  zcutPrintf(L"%s\n", zcadErrorStatusText(status));
  return true;
}

bool OpenImageDictionary(ZcDbDictionary*& dictionary) {
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return false;
  const ZcDbObjectId id = ZcDbRasterImageDef::imageDictionary(database);
  if (id.isNull()) {
    Reported(Zcad::eKeyNotFound);
    return false;
  }
  return !Reported(zcdbOpenObject(dictionary, id, ZcDb::kForWrite));
}

// Erases the definition once the dictionary no longer holds it.
int EraseDefinition(ZcDbObjectId id) {
  ZcDbRasterImageDef* definition = nullptr;
  if (Reported(zcdbOpenObject(definition, id, ZcDb::kForWrite))) return 0;
  const bool erased = !Reported(definition->erase(true));
  definition->close();
  if (erased) IsmForgetReducedOriginal(id);
  return erased ? 1 : 0;
}

// Erases the image entities that show the definition: an entity left behind would show nothing
// and still be saved, with the definition it names, although the image was reported detached.
void EraseEntitiesOf(ZcDbObjectId id) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, id, ZcDb::kForRead) != Zcad::eOk) return;
  const std::vector<DefinitionEntity> entities = WalkDefinitionEntities(definition);
  definition->close();
  for (const DefinitionEntity& found : entities) {
    if (found.opened && !found.erased) EraseObjectById(found.entity);
  }
}

}  // namespace

int IsmDetachImageDef(ZcDbObjectId definition) {
  ZcDbDictionary* dictionary = nullptr;
  if (!OpenImageDictionary(dictionary)) return 0;
  const bool removed = !Reported(dictionary->remove(definition));
  dictionary->close();
  if (!removed) return 0;
  EraseEntitiesOf(definition);
  return EraseDefinition(definition);
}

int IsmRemoveImageDefByName(const wchar_t* key) {
  ZcDbDictionary* dictionary = nullptr;
  if (!OpenImageDictionary(dictionary)) return 0;
  ZcDbObjectId definition;
  bool removed = !Reported(dictionary->getAt(key, definition));
  if (removed) removed = !Reported(dictionary->remove(key));
  dictionary->close();
  return removed ? EraseDefinition(definition) : 0;
}

namespace {

// The frame removes through this the definition it attached last when a command fails.
[[maybe_unused]] const bool kRemovalRegistered = RegisterRemoveImageDef(IsmRemoveImageDefByName);

}  // namespace
