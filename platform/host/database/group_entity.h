// Entities of the kinds the drawing keeps only as their DXF groups: ellipses, rays, construction
// lines, traces, shapes, dimensions, hatches, multi-line texts, attribute definitions and
// attributes, tolerance frames and the compound kinds. Their definition lists give back exactly
// the groups they were made from (after the common ones), angles in radians.
#pragma once

#include <string>

#include "platform/host/database/entity.h"

// Whether the kind is one that a group entity stands for.
bool IsGroupEntityKind(const std::wstring& dxfName);
// Sub-entities that follow their owner in the drawing's order and are not chosen on their own
// (attributes and the sequence end after a block reference).
bool IsSubentityKind(const std::wstring& dxfName);

class ZcDbGroupEntity : public ZcDbEntity {
 public:
  explicit ZcDbGroupEntity(std::wstring dxfName) : kind_(std::move(dxfName)) {}
  const ZCHAR* dxfName() const override { return kind_.c_str(); }
  const DxfGroupList& groups() const { return groups_; }
  // Takes the entity's own groups (the common ones are left out); refused for a number that is
  // not finite.
  Zcad::ErrorStatus setGroups(const DxfGroupList& groups) { return entityFieldsIn(groups); }
  // The points of its groups 10 to 18 (for picking and extents).
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;
  bool keepsPropertiesApart() const override { return false; }

 private:
  std::wstring kind_;
  DxfGroupList groups_;
};
