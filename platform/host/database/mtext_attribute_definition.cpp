#include "platform/host/database/mtext_attribute_definition.h"

#include <algorithm>

#include "platform/host/database/mtext.h"

std::wstring ZcDbAttributeDefinition::textString() const { return DxfTextOr(groups(), 1, L""); }

std::wstring ZcDbAttributeDefinition::tag() const { return DxfTextOr(groups(), 2, L""); }

bool ZcDbAttributeDefinition::isInvisible() const { return (DxfIntOr(groups(), 70, 0) & 1) != 0; }

bool ZcDbAttributeDefinition::isConstant() const { return (DxfIntOr(groups(), 70, 0) & 2) != 0; }

bool ZcDbAttributeDefinition::isMTextAttributeDefinition() const { return FindDxfGroup(groups(), 101) != nullptr; }

ZcDbMText* ZcDbAttributeDefinition::getMTextAttributeDefinition() const { return EmbeddedMTextOf(*this); }

ZcDbMText* EmbeddedMTextOf(const ZcDbGroupEntity& entity) {
  const DxfGroupList& all = entity.groups();
  auto embedded = std::find_if(all.begin(), all.end(), [](const DxfGroup& g) { return g.code == 101; });
  if (embedded == all.end()) return nullptr;
  auto* mtext = new ZcDbMText;
  DxfGroupList own{DxfText(100, L"AcDbMText")};
  own.insert(own.end(), embedded + 1, all.end());
  // The entity's own text style stands for the embedded text when it names none.
  if (!FindDxfGroup(own, 7) && FindDxfGroup(all, 7)) own.push_back(*FindDxfGroup(all, 7));
  Zcad::ErrorStatus status = mtext->setGroups(own);
  if (status == Zcad::eOk && entity.layerId().isValid()) status = mtext->setLayer(entity.layerId(), true, true);
  if (status == Zcad::eOk && entity.linetypeId().isValid()) status = mtext->setLinetype(entity.linetypeId());
  if (status == Zcad::eOk) status = mtext->setColorIndex(entity.colorIndex());
  if (status == Zcad::eOk) status = mtext->setLinetypeScale(entity.linetypeScale());
  if (status != Zcad::eOk) {
    delete mtext;
    return nullptr;
  }
  return mtext;
}

ZcDbGroupEntity* NewGroupEntityOfKind(const std::wstring& dxfName) {
  if (dxfName == L"MTEXT") return new ZcDbMText;
  if (dxfName == L"ATTDEF") return new ZcDbAttributeDefinition;
  return new ZcDbGroupEntity(dxfName);
}
