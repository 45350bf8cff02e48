#include "image/definition_entities.h"

#include <memory>

#include "frame/database_utilities.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "image/image_dictionary.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/command_line.h"

namespace {
void AppendOnce(ZcDbObjectIdArray& list, ZcDbObjectId id) {
  if (!list.contains(id)) list.append(id);
}

bool ReadEntity(void* reactorEntry, DefinitionEntity& found) {
  if (!zcdbIsPersistentReactor(reactorEntry)) return false;
  ZcDbObject* reactor = nullptr;
  if (zcdbOpenObject(reactor, zcdbPersistentReactorObjectId(reactorEntry), ZcDb::kForNotify) !=
      Zcad::eOk)
    return false;
  const bool isDefinitionReactor = ZcDbCast<ZcDbRasterImageDefReactor>(reactor) != nullptr;
  found.entity = reactor->ownerId();
  reactor->close();
  if (!isDefinitionReactor) return false;
  ZcDbEntity* entity = nullptr;
  if (zcdbOpenObject(entity, found.entity, ZcDb::kForNotify, true) != Zcad::eOk) return true;
  found.erased = entity->isErased();
  ZcDbLayerTableRecord* layer = nullptr;
  if (zcdbOpenObject(layer, entity->layerId(), ZcDb::kForRead) == Zcad::eOk) {
    found.opened = true;
    found.locked = layer->isLocked();
    found.frozen = layer->isFrozen();
    found.hidden = layer->isHidden();
    found.off = layer->isOff();
    layer->close();
  }
  entity->close();
  return true;
}

// Entities outside model space are named once per walk that meets them.
void ReportOutsideModelSpace() {
  zcutPrintf(L"%s", PromptText(prompt::kImageOutsideModelSpace));
  zcutPrintf(L"\n");
}
}  // namespace

std::vector<DefinitionEntity> WalkDefinitionEntities(const ZcDbRasterImageDef* definition) {
  std::vector<DefinitionEntity> result;
  const ZcDbVoidPtrArray* reactors = definition != nullptr ? definition->reactors() : nullptr;
  if (reactors == nullptr) return result;
  // A snapshot: opening entities for notify may let reactors change the list.
  const ZcDbVoidPtrArray entries = *reactors;
  for (void* entry : entries) {
    DefinitionEntity found;
    if (ReadEntity(entry, found)) result.push_back(found);
  }
  return result;
}

bool CImageEntityArrs::TestLayer(bool locked, bool frozen, bool hidden, bool off,
                                 ZcDbObjectId entity) {
  if (skipLayerTest) return true;
  if (locked) ++lockedCount;
  if (frozen) ++frozenCount;
  if (hidden) ++hiddenCount;
  if (off) ++offCount;
  const bool refusedHere = locked || frozen || hidden || off;
  if (refusedHere) AppendOnce(refused, entity);
  return !refusedHere;
}

int IsmGatherDefEntities(const ZcDbRasterImageDef* definition, CImageEntityArrs& arrays) {
  const std::vector<DefinitionEntity> walked = WalkDefinitionEntities(definition);
  if (walked.empty()) return 0;
  ZcDbObjectId modelSpace;
  if (GetModelSpaceId(modelSpace) != Zcad::eOk) return 0;
  int count = 0;
  ZcDbObjectId previous;
  for (const DefinitionEntity& found : walked) {
    const bool usable =
        found.opened && !found.erased &&
        arrays.TestLayer(found.locked, found.frozen, found.hidden, found.off, found.entity);
    if (!usable) continue;
    if (!IsEntityOwnedBy(modelSpace, found.entity)) {
      ReportOutsideModelSpace();
      ++arrays.outsideCount;
      AppendOnce(arrays.refused, found.entity);
      continue;
    }
    if (found.entity != previous) ++count;
    previous = found.entity;
    AppendOnce(arrays.entities, found.entity);
  }
  return count;
}

int IsmCollectDefEntities(ZcDbObjectId definitionId, ZcDbObjectIdArray& entities,
                          int& outsideCount) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) return 0;
  CImageEntityArrs arrays;
  arrays.skipLayerTest = 1;
  const int count = IsmGatherDefEntities(definition, arrays);
  definition->close();
  entities = arrays.entities;
  outsideCount = arrays.outsideCount;
  return count;
}

int IsmCountUsableEntities(const ZcDbRasterImageDef* definition, ZcDbObjectId& last) {
  const std::vector<DefinitionEntity> walked = WalkDefinitionEntities(definition);
  if (walked.empty()) return 0;
  ZcDbObjectId modelSpace;
  if (GetModelSpaceId(modelSpace) != Zcad::eOk) return 0;
  int count = 0;
  ZcDbObjectId previous;
  for (const DefinitionEntity& found : walked) {
    if (!found.usable()) continue;
    if (!IsEntityOwnedBy(modelSpace, found.entity)) {
      ReportOutsideModelSpace();
      continue;
    }
    if (found.entity != previous) ++count;
    previous = found.entity;
    last = found.entity;
  }
  return count;
}

int IsmCountUsableEntities(ZcDbObjectId definitionId, ZcDbObjectId& last) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) return 0;
  const int count = IsmCountUsableEntities(definition, last);
  definition->close();
  return count;
}

bool IsmUsableEntitiesOfDef(const ZcDbRasterImageDef* definition, ZcDbObjectIdArray& entities) {
  const ZcDbVoidPtrArray* reactors = definition != nullptr ? definition->reactors() : nullptr;
  if (reactors == nullptr || reactors->empty()) return false;
  for (const DefinitionEntity& found : WalkDefinitionEntities(definition))
    if (found.usable()) entities.append(found.entity);
  return true;
}


int IsmCountImageDefs(ZcDbObjectId& bitonalEntity, ZcDbObjectId& otherEntity, int& bitonalCount,
                      int& otherCount) {
  bitonalEntity = otherEntity = ZcDbObjectId();
  bitonalCount = otherCount = 0;
  ForEachImageDefinition(true, [&](const ZcDbRasterImageDef* definition, const wchar_t*) {
    ZcDbObjectId last;
    const int count = IsmCountUsableEntities(definition, last);
    const bool bitonal = definition->organization() == 0;
    (bitonal ? bitonalCount : otherCount) += count;
    if (count > 0) (bitonal ? bitonalEntity : otherEntity) = last;
  });
  return bitonalCount + otherCount != 0 ? 1 : 0;
}

int IsmCountImagesByKind(ZcDbObjectId& entity, int bitonalFirst, int& bitonalCount,
                         int& otherCount) {
  ZcDbObjectId bitonalEntity, otherEntity;
  if (!IsmCountImageDefs(bitonalEntity, otherEntity, bitonalCount, otherCount)) return 0;
  if (bitonalFirst) {
    if (bitonalCount == 1) entity = bitonalEntity;
    if (bitonalCount > 0) return 1;
  }
  if (otherCount == 1) entity = otherEntity;
  return 1;
}

int IsmCountAllUsableEntities(int& total) {
  total = 0;
  const int walked =
      ForEachImageDefinition(true, [&](const ZcDbRasterImageDef* definition, const wchar_t*) {
        ZcDbObjectId last;
        total += IsmCountUsableEntities(definition, last);
      });
  return walked < 0 ? 0 : 1;
}
