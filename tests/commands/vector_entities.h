// The entities of model space other than the images, standing ones only, in the drawing's order.
#pragma once

#include <string>
#include <vector>

#include "frame/database_utilities.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/symbol_tables.h"

inline std::vector<ZcDbObjectId> VectorEntities() {
  std::vector<ZcDbObjectId> ids;
  ZcDbBlockTableRecord* space = OpenModelSpace(ZcDb::kForRead);
  if (space == nullptr) return ids;
  ZcDbBlockTableRecordIterator* it = nullptr;
  space->newIterator(it);
  for (; !it->done(); it->step()) {
    ZcDbObjectId id;
    it->getEntityId(id);
    ZcDbEntity* entity = nullptr;
    if (zcdbOpenObject(entity, id, ZcDb::kForRead) != Zcad::eOk) continue;
    const std::wstring type = entity->dxfName();
    entity->close();
    if (type != L"IMAGE") ids.push_back(id);
  }
  delete it;
  space->close();
  return ids;
}
