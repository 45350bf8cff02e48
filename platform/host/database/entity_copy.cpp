#include "platform/host/database/entity_copy.h"

#include "platform/host/database/group_entity.h"
#include "platform/host/database/mtext_attribute_definition.h"
#include "platform/host/database/object_access.h"
#include "platform/host/database/object_factory.h"

std::unique_ptr<ZcDbEntity> CopyOfEntity(const ZcDbEntity& source) {
  std::unique_ptr<ZcDbEntity> copy;
  if (dynamic_cast<const ZcDbGroupEntity*>(&source)) {
    copy.reset(NewGroupEntityOfKind(source.dxfName()));
  } else {
    std::unique_ptr<ZcDbObject> object = NewObjectOfKind(source.dxfName());
    if (auto* entity = dynamic_cast<ZcDbEntity*>(object.get())) {
      object.release();
      copy.reset(entity);
    }
  }
  if (!copy) return nullptr;
  DxfGroupList groups;
  source.dxfOutFields(groups);
  if (copy->dxfInFields(groups) != Zcad::eOk) return nullptr;
  const DxfGroupList& xdata = ZcDbObjectAccess::xdata(&source);
  if (!xdata.empty()) {
    resbuf* list = DxfGroupsToResbufs(xdata);
    const Zcad::ErrorStatus status = copy->setXData(list);
    zcutRelRb(list);
    if (status != Zcad::eOk) return nullptr;
  }
  return copy;
}
