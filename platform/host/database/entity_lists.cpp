#include "platform/host/database/entity_lists.h"

#include <cstdio>

#include "platform/host/database/block_entity_index.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/object_access.h"
#include "platform/host/database/object_factory.h"
#include "platform/host/database/symbol_tables.h"

namespace {

ZcDbDatabase* Working() { return zcdbHostApplicationServices()->workingDatabase(); }

void SetName(zds_name name, ZcDbObjectId id) {
  name[0] = std::int64_t(id.handle());
  name[1] = id.isNull() ? 0 : std::int64_t(reinterpret_cast<std::intptr_t>(id.database()));
}

// The list split into its definition groups (kind and bookkeeping items left out) and its
// extended data (after -3).
struct SplitList {
  std::wstring kind;
  ZcDbObjectId name;
  DxfGroupList groups;
  DxfGroupList xdata;
  bool hasXData = false;
};

bool Split(const resbuf* list, ZcDbDatabase* db, SplitList& split) {
  DxfGroupList all;
  if (!ResbufsToDxfGroups(list, db, all, nullptr)) return false;
  bool inXData = false;
  for (const DxfGroup& g : all) {
    if (g.code == -3) {
      inXData = split.hasXData = true;
      continue;
    }
    if (inXData) {
      split.xdata.push_back(g);
    } else if (g.code == 0 && split.kind.empty()) {
      split.kind = g.text;
    } else if (g.code == -1) {
      split.name = g.id;
    } else if (g.code != 5 && g.code != 330 && g.code != 100 && g.code != -2) {
      split.groups.push_back(g);
    }
  }
  return true;
}

Zcad::ErrorStatus ApplyXData(ZcDbObject* object, const DxfGroupList& xdata) {
  resbuf* list = DxfGroupsToResbufs(xdata);
  if (!list && !xdata.empty()) return Zcad::eOutOfMemory;
  Zcad::ErrorStatus status = object->setXData(list);
  zcutRelRb(list);
  return status;
}

Zcad::ErrorStatus AppendToModelSpace(ZcDbDatabase* db, ZcDbEntity* entity) {
  ZcDbBlockTableRecord* space = nullptr;
  Zcad::ErrorStatus status = zcdbOpenObject(space, db->modelSpaceId(), ZcDb::kForWrite);
  if (status != Zcad::eOk) return status;
  status = space->appendZcDbEntity(entity);
  space->close();
  return status;
}

ZcDbEntity* EntityOf(ZcDbObjectId id) {
  return id.isValid() ? dynamic_cast<ZcDbEntity*>(id.stub()->object.get()) : nullptr;
}

int MakeVertex(ZcDbDatabase* db, const SplitList& split) {
  auto* polyline = dynamic_cast<ZcDb2dPolyline*>(db->pendingComplexEntity().get());
  ZcDbPolylineVertex vertex;
  if (!polyline || ZcDb2dPolyline::vertexFromGroups(split.groups, vertex) != Zcad::eOk) {
    db->pendingComplexEntity().reset();
    return RTREJ;
  }
  polyline->appendVertex(vertex);
  return RTNORM;
}

int FinishPolyline(ZcDbDatabase* db) {
  std::unique_ptr<ZcDbEntity> polyline = std::move(db->pendingComplexEntity());
  if (!polyline) return RTREJ;
  if (AppendToModelSpace(db, polyline.get()) != Zcad::eOk) return RTREJ;
  polyline.release()->close();
  return RTNORM;
}

const ZcDbBlockTableRecord* BlockOf(ZcDbObjectId id) {
  return id.isValid() ? dynamic_cast<const ZcDbBlockTableRecord*>(id.stub()->object.get()) : nullptr;
}

// The first entity of the block from index `from` on that is not erased.
bool FirstLiveEntity(const ZcDbBlockTableRecord* block, std::size_t from, ZcDbObjectId& found) {
  if (!block) return false;
  const ZcDbObjectIdArray& ids = block->entityIds();
  for (std::size_t i = from; i < ids.size(); ++i)
    if (!ids[i].isErased()) {
      found = ids[i];
      return true;
    }
  return false;
}

}  // namespace

ZcDbObjectIdArray MainEntityIds(ZcDbDatabase* db) {
  ZcDbObjectIdArray ids;
  for (ZcDbObjectId spaceId : {db->modelSpaceId(), db->paperSpaceId()}) {
    if (!spaceId.isValid()) continue;
    auto* space = dynamic_cast<ZcDbBlockTableRecord*>(spaceId.stub()->object.get());
    for (const ZcDbObjectId& id : space->entityIds())
      if (!id.isErased()) ids.append(id);
  }
  return ids;
}

int zcdbEntMake(const resbuf* list) {
  ZcDbDatabase* db = Working();
  SplitList split;
  if (!db || !list || !Split(list, db, split) || split.kind.empty()) return RTREJ;
  if (split.kind == L"VERTEX") return MakeVertex(db, split);
  if (split.kind == L"SEQEND") return FinishPolyline(db);
  // Anything else while a polyline waits for its vertices abandons that polyline.
  bool abandoned = db->pendingComplexEntity() != nullptr;
  db->pendingComplexEntity().reset();
  if (abandoned) return RTREJ;
  std::unique_ptr<ZcDbObject> object = NewObjectOfKind(split.kind);
  auto* entity = dynamic_cast<ZcDbEntity*>(object.get());
  if (!entity || entity->dxfInFields(split.groups) != Zcad::eOk) return RTREJ;
  if (split.hasXData && ApplyXData(entity, split.xdata) != Zcad::eOk) return RTREJ;
  entity->setDatabaseDefaults(db);
  if (split.kind == L"POLYLINE") {
    const DxfGroup* follow = FindDxfGroup(split.groups, 66);
    if (follow && follow->integer == 1) {
      object.release();
      db->pendingComplexEntity().reset(entity);
      return RTNORM;
    }
  }
  if (AppendToModelSpace(db, entity) != Zcad::eOk) return RTREJ;
  object.release();
  entity->close();
  return RTNORM;
}

int zcdbEntLast(zds_name result) {
  SetName(result, ZcDbObjectId());
  ZcDbDatabase* db = Working();
  if (!db) return RTERROR;
  const ZcDbObjectId model = db->modelSpaceId(), paper = db->paperSpaceId();
  // The entity of model or paper space with the highest handle, found from the newest object
  // back: making an entity and asking for it again costs the same in any drawing.
  const ZcDbObjectId last = db->newestObject([&](ZcDbObjectId id) {
    const ZcDbEntity* entity = EntityOf(id);
    if (!entity || entity->isErased()) return false;
    const ZcDbObjectId owner = entity->ownerId();
    return !owner.isNull() && (owner == model || owner == paper);
  });
  if (last.isNull()) return RTERROR;
  SetName(result, last);
  return RTNORM;
}

int zcdbEntNext(const zds_name entity, zds_name result) {
  SetName(result, ZcDbObjectId());
  ZcDbDatabase* db = Working();
  if (!db) return RTERROR;
  // Model space, then paper space, make one list; any other block is a list of its own.
  const ZcDbBlockTableRecord* model = BlockOf(db->modelSpaceId());
  const ZcDbBlockTableRecord* paper = BlockOf(db->paperSpaceId());
  ZcDbObjectId next;
  if (!entity || (entity[0] == 0 && entity[1] == 0)) {
    if (!FirstLiveEntity(model, 0, next) && !FirstLiveEntity(paper, 0, next)) return RTERROR;
    SetName(result, next);
    return RTNORM;
  }
  ZcDbObjectId id;
  if (zcdbGetObjectId(id, entity) != Zcad::eOk) return RTERROR;
  ZcDbEntity* current = EntityOf(id);
  if (!current || !current->ownerId().isValid()) return RTERROR;
  auto* owner = dynamic_cast<ZcDbBlockTableRecord*>(current->ownerId().stub()->object.get());
  if (!owner) return RTERROR;
  // The walk goes on from an erased entity too (one the caller has just exploded or erased).
  std::size_t place = 0;
  bool found = false;
  if (owner == model || owner == paper) {
    if (model && FindBlockEntity(*model, id, place))
      found = FirstLiveEntity(model, place + 1, next) || FirstLiveEntity(paper, 0, next);
    else if (paper && FindBlockEntity(*paper, id, place))
      found = FirstLiveEntity(paper, place + 1, next);
    else
      return RTERROR;
  } else {
    if (!FindBlockEntity(*owner, id, place)) return RTERROR;
    found = FirstLiveEntity(owner, place + 1, next);
  }
  if (!found) return RTERROR;
  SetName(result, next);
  return RTNORM;
}

resbuf* zcdbEntGet(const zds_name entity) {
  ZcDbObjectId id;
  if (zcdbGetObjectId(id, entity) != Zcad::eOk) return nullptr;
  ZcDbEntity* object = EntityOf(id);
  if (!object || object->isErased()) return nullptr;
  DxfGroupList groups;
  groups.push_back(DxfId(-1, id));
  groups.push_back(DxfText(0, object->dxfName()));
  groups.push_back(DxfId(330, object->ownerId()));
  wchar_t handle[32];
  std::swprintf(handle, 32, L"%llX", static_cast<unsigned long long>(id.handle()));
  groups.push_back(DxfText(5, handle));
  DxfGroupList own;
  object->dxfOutFields(own);
  // A complex entity's list ends before its sub-entities.
  for (std::size_t i = 0; i < own.size() && own[i].code != 0; ++i) groups.push_back(own[i]);
  return DxfGroupsToResbufs(groups);
}

resbuf* zcdbEntGetX(const zds_name entity, const resbuf* applications) {
  resbuf* list = zcdbEntGet(entity);
  if (!list) return nullptr;
  ZcDbObjectId id;
  zcdbGetObjectId(id, entity);
  const DxfGroupList& xdata = ZcDbObjectAccess::xdata(id.stub()->object.get());
  DxfGroupList chosen;
  bool take = false;
  for (const DxfGroup& g : xdata) {
    if (g.code == 1001) {
      take = false;
      for (const resbuf* app = applications; app; app = app->rbnext)
        if (app->restype == RTSTR && app->resval.rstring &&
            (std::wstring(app->resval.rstring) == L"*" || SameName(app->resval.rstring, g.text)))
          take = true;
    }
    if (take) chosen.push_back(g);
  }
  if (chosen.empty()) return list;
  resbuf* tail = list;
  while (tail->rbnext) tail = tail->rbnext;
  tail->rbnext = zcutNewRb(-3);
  if (tail->rbnext) tail->rbnext->rbnext = DxfGroupsToResbufs(chosen);
  return list;
}

int zcdbEntMod(const resbuf* list) {
  ZcDbDatabase* db = Working();
  SplitList split;
  if (!db || !list || !Split(list, db, split) || split.name.isNull()) return RTREJ;
  ZcDbEntity* entity = nullptr;
  if (zcdbOpenObject(entity, split.name, ZcDb::kForWrite) != Zcad::eOk) return RTREJ;
  int answer = RTNORM;
  if ((!split.kind.empty() && split.kind != entity->dxfName()) ||
      entity->dxfInFields(split.groups) != Zcad::eOk ||
      (split.hasXData && ApplyXData(entity, split.xdata) != Zcad::eOk))
    answer = RTREJ;
  entity->close();
  return answer;
}

int zcdbEntDel(const zds_name entity) {
  ZcDbObjectId id;
  if (zcdbGetObjectId(id, entity) != Zcad::eOk || !EntityOf(id)) return RTERROR;
  ZcDbEntity* object = nullptr;
  if (zcdbOpenObject(object, id, ZcDb::kForWrite, true) != Zcad::eOk) return RTERROR;
  Zcad::ErrorStatus status = object->erase(!object->isErased());
  object->close();
  return status == Zcad::eOk ? RTNORM : RTERROR;
}

int zcdbEntUpd(const zds_name entity) {
  ZcDbObjectId id;
  if (zcdbGetObjectId(id, entity) != Zcad::eOk || !EntityOf(id)) return RTERROR;
  ZcDbEntity* object = nullptr;
  if (zcdbOpenObject(object, id, ZcDb::kForWrite) != Zcad::eOk) return RTERROR;
  object->assertWriteEnabled();
  object->close();
  return RTNORM;
}

Zcad::ErrorStatus zcdbGetObjectId(ZcDbObjectId& id, const zds_name entity) {
  id = ZcDbObjectId();
  if (!entity || (entity[0] == 0 && entity[1] == 0)) return Zcad::eNullObjectId;
  ZcDbDatabase* db = Working();
  if (!db || entity[1] != std::int64_t(reinterpret_cast<std::intptr_t>(db))) return Zcad::eWrongDatabase;
  id = db->idFromHandle(std::uint64_t(entity[0]));
  return id.isNull() ? Zcad::eKeyNotFound : Zcad::eOk;
}

Zcad::ErrorStatus zcdbGetZdsName(zds_name entity, ZcDbObjectId id) {
  SetName(entity, id);
  return id.isNull() ? Zcad::eNullObjectId : Zcad::eOk;
}
