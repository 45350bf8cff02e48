// The image entities of a definition, found through the definition reactors each entity owns,
// and counts of the usable ones over the drawing.
#pragma once

#include <vector>

#include "platform/host/database/object_id.h"

class ZcDbRasterImageDef;

// The entities of one definition, with the reasons others were refused.
class CImageEntityArrs {
 public:
  CImageEntityArrs() : entities(0, 8), refused(0, 8) {}
  virtual ~CImageEntityArrs() = default;

  // Whether an entity on a layer of these states may be used; counts and records the refusals.
  bool TestLayer(bool locked, bool frozen, bool hidden, bool off, ZcDbObjectId entity);

  int skipLayerTest = 0;
  ZcDbObjectIdArray entities;
  ZcDbObjectIdArray refused;
  int outsideCount = 0;
  int spare = 0;
  int hiddenCount = 0, frozenCount = 0, lockedCount = 0, offCount = 0;
};

// Gathers the usable model-space entities of the definition (open for read); the number.
int IsmGatherDefEntities(const ZcDbRasterImageDef* definition, CImageEntityArrs& arrays);
// The definition's entities whatever their layers; the caller's array is replaced.
int IsmCollectDefEntities(ZcDbObjectId definition, ZcDbObjectIdArray& entities, int& outsideCount);
// Usable entities of the definition in model space (only locked layers refuse); the last one
// found goes to `last`, which is unchanged when there is none.
int IsmCountUsableEntities(const ZcDbRasterImageDef* definition, ZcDbObjectId& last);
int IsmCountUsableEntities(ZcDbObjectId definition, ZcDbObjectId& last);
// Appends the entities that are not erased and not on a locked layer; false without reactors.
bool IsmUsableEntitiesOfDef(const ZcDbRasterImageDef* definition, ZcDbObjectIdArray& entities);

// Usable entities by kind over the loaded definitions; 1 when there is any.
int IsmCountImageDefs(ZcDbObjectId& bitonalEntity, ZcDbObjectId& otherEntity, int& bitonalCount,
                      int& otherCount);
// With the flag, any bitonal image answers at once; an only image of a kind goes to `entity`.
int IsmCountImagesByKind(ZcDbObjectId& entity, int bitonalFirst, int& bitonalCount,
                         int& otherCount);
// All usable entities of loaded definitions; 0 when the image dictionary cannot be opened.
int IsmCountAllUsableEntities(int& total);

// The entity behind each persistent definition reactor of a definition, in reactor order, with
// what the walks test of it. Reactors of another class or that do not open are left out.
struct DefinitionEntity {
  ZcDbObjectId entity;
  bool opened = false;  // the entity and its layer could be opened
  bool erased = false;
  bool locked = false, frozen = false, hidden = false, off = false;
  // Not erased and not on a locked layer: what every walk but the gatherer asks.
  bool usable() const { return opened && !erased && !locked; }
};
std::vector<DefinitionEntity> WalkDefinitionEntities(const ZcDbRasterImageDef* definition);
