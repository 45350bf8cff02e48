// A new entity added to a drawing's model space and closed, checked as it goes.
#pragma once

#include <gtest/gtest.h>

#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/symbol_tables.h"

inline ZcDbObjectId AppendToModelSpace(ZcDbDatabase& db, ZcDbEntity* entity) {
  ZcDbBlockTableRecord* model = nullptr;
  EXPECT_EQ(zcdbOpenObject(model, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
  ZcDbObjectId id;
  EXPECT_EQ(model->appendZcDbEntity(id, entity), Zcad::eOk);
  entity->close();
  model->close();
  return id;
}
