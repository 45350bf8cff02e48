/*
 * Hides the rest of model space around one entity, then undoes it in a second walk. The first walk
 * records only what was invisible before, so the second can show everything else. EntityIsolation
 * ties both walks to a scope and carries the list between them.
 */
#include "frame/entity_isolation.h"

#include <memory>

#include "frame/database_utilities.h"

int IsolateEntity(ZcDbObjectId entity, ZcDbObjectIdArray& alreadyHidden, int flag) {
  if (flag == 0) alreadyHidden.clear();
  ZcDbBlockTableRecord* modelSpace = OpenModelSpace(ZcDb::kForWrite);
  if (modelSpace == nullptr) return 0;
  ZcDbBlockTableRecordIterator* walk = nullptr;
  if (modelSpace->newIterator(walk, true, true) != Zcad::eOk || walk == nullptr) {
    modelSpace->close();
    return 0;
  }
  std::unique_ptr<ZcDbBlockTableRecordIterator> iterator(walk);
  for (; !iterator->done(); iterator->step()) {
    ZcDbEntity* current = nullptr;
    if (iterator->getEntity(current, ZcDb::kForWrite) != Zcad::eOk) continue;
    const ZcDbObjectId id = current->objectId();
    if (flag == 0) {
      if (id != entity) {
        if (current->visibility() == ZcDb::kVisible) {
          current->setVisibility(ZcDb::kInvisible, true);
        } else {
          alreadyHidden.append(id);
        }
      }
    } else if (!alreadyHidden.contains(id)) {
      current->setVisibility(ZcDb::kVisible, true);
    }
    current->close();
  }
  // The iterator works on the open block, so it is destroyed before the block is closed.
  iterator.reset();
  modelSpace->close();
  return 1;
}

EntityIsolation::EntityIsolation(ZcDbObjectId entity) : entity_(entity) {
  isolated_ = IsolateEntity(entity_, alreadyHidden_, 0) != 0;
}

EntityIsolation::~EntityIsolation() {
  // After a failed first walk the list is empty, and a second walk would reveal entities hidden
  // beforehand.
  if (isolated_) IsolateEntity(entity_, alreadyHidden_, 1);
}
