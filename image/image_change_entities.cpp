#include "image/image_change_entities.h"

#include <cstdint>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"

namespace {

struct ChangedEntity {
  ZcDbObjectId id;
  bool made = true;  // false: erased by the change
  bool toggledByUndo = false;
};

struct ChangeRecord {
  ImageChangeKind kind = ImageChangeKind::kConversion;
  ZcDbDatabase* drawing = nullptr;
  std::uint64_t firstHandle = 0;  // the first handle the change could give out
  ReditUndoMark markBefore;
  std::vector<ChangedEntity> entities;
  ReditUndoMark mark;
};

ChangeRecord Pending;
ChangeRecord Last;
bool LastValid = false;

ZcDbDatabase* Working() { return zcdbHostApplicationServices()->workingDatabase(); }

// An entity of model or paper space that is not erased.
bool StandsInALayout(ZcDbDatabase* drawing, ZcDbObjectId id) {
  ZcDbEntity* entity = nullptr;
  if (zcdbOpenObject(entity, id, ZcDb::kForRead) != Zcad::eOk) return false;
  const ZcDbObjectId owner = entity->ownerId();
  entity->close();
  return owner == drawing->modelSpaceId() || owner == drawing->paperSpaceId();
}

// Whether the entity is still as the change left it: standing when the change made it, erased
// when the change erased it.
bool AsTheChangeLeftIt(const ChangedEntity& entity) {
  if (!entity.id.isValid()) return false;
  return entity.made ? !entity.id.isErased() : entity.id.isErased();
}

bool Toggle(ZcDbObjectId id) {
  zds_name name;
  return zcdbGetZdsName(name, id) == Zcad::eOk && zcdbEntDel(name) == RTNORM;
}

}  // namespace

void BeginImageChangeEntities(ImageChangeKind kind) {
  Pending = ChangeRecord{};
  Pending.kind = kind;
  Pending.drawing = Working();
  if (Pending.drawing != nullptr) Pending.firstHandle = Pending.drawing->nextHandle();
  Pending.markBefore = ReditCurrentUndoMark();
}

void NoteEntityErasedByImageChange(const zds_name entity) {
  ZcDbObjectId id;
  if (Pending.drawing == nullptr || zcdbGetObjectId(id, entity) != Zcad::eOk) return;
  Pending.entities.push_back({id, false});
}

int EndImageChangeEntities() {
  ZcDbDatabase* drawing = Pending.drawing;
  const ReditUndoMark mark = ReditCurrentUndoMark();
  if (drawing == nullptr || drawing != Working()) return 0;
  if (mark == Pending.markBefore || !ReditUndoRecorded()) {
    // The image kept no change for JUNDO to take back, so nothing could bring back what the
    // change erased: it goes back into the drawing now rather than being lost.
    int restored = 0;
    for (const ChangedEntity& entity : Pending.entities)
      if (!entity.made && AsTheChangeLeftIt(entity) && Toggle(entity.id)) ++restored;
    Pending = ChangeRecord{};
    return restored;
  }
  // Only the handles given out since the beginning are looked at, whatever the drawing holds.
  for (std::uint64_t handle = Pending.firstHandle; handle < drawing->nextHandle(); ++handle) {
    const ZcDbObjectId id = drawing->idFromHandle(handle);
    if (!id.isNull() && StandsInALayout(drawing, id)) Pending.entities.push_back({id, true});
  }
  Pending.mark = mark;
  Last = std::move(Pending);
  Pending = ChangeRecord{};
  LastValid = !Last.entities.empty();
  return 0;
}

bool ImageChangeIsLast(const ReditUndoMark& mark, ImageChangeKind& kind) {
  if (!LastValid || Last.drawing != Working() || !(Last.mark == mark)) return false;
  kind = Last.kind;
  return true;
}

ImageChangeToggle ToggleImageChangeEntities(bool undo) {
  ImageChangeToggle changed;
  for (ChangedEntity& entity : Last.entities) {
    if (undo ? !AsTheChangeLeftIt(entity) : !entity.toggledByUndo) continue;
    if (!Toggle(entity.id)) continue;
    entity.toggledByUndo = undo;
    ++(entity.made ? changed.made : changed.erased);
  }
  return changed;
}
