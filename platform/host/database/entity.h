// The base of every entity: layer, colour, line type and its scale, visibility and extents;
// its definition as DXF groups (the common groups 8, 6, 62, 48 and 60, then its own).
#pragma once

#include <limits>

#include "platform/host/database/geometry_types.h"
#include "platform/host/database/object.h"

class ZcDbDatabase;

struct ZcDbExtents {
  ZcGePoint3d minPoint{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                       std::numeric_limits<double>::max()};
  ZcGePoint3d maxPoint{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                       -std::numeric_limits<double>::max()};
  void addPoint(const ZcGePoint3d& p);
  bool isEmpty() const { return minPoint.x > maxPoint.x; }
};

class ZcDbEntity : public ZcDbObject {
 public:
  ZcDbObjectId layerId() const { return layer_; }
  // The name must be a layer of the entity's drawing (or of the working drawing while the
  // entity is not in one); a hidden layer only with allowHiddenLayer.
  Zcad::ErrorStatus setLayer(const ZCHAR* name, bool doSubents = true, bool allowHiddenLayer = false);
  Zcad::ErrorStatus setLayer(ZcDbObjectId layer, bool doSubents = true, bool allowHiddenLayer = false);
  std::uint16_t colorIndex() const { return color_; }
  // 0 BYBLOCK, 1..255, 256 BYLAYER.
  Zcad::ErrorStatus setColorIndex(std::uint16_t index, bool doSubents = true);
  ZcDbObjectId linetypeId() const { return linetype_; }
  Zcad::ErrorStatus setLinetype(const ZCHAR* name, bool doSubents = true);
  Zcad::ErrorStatus setLinetype(ZcDbObjectId linetype, bool doSubents = true);
  double linetypeScale() const { return linetypeScale_; }
  Zcad::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);
  ZcDb::Visibility visibility() const { return visibility_; }
  Zcad::ErrorStatus setVisibility(ZcDb::Visibility visibility, bool doSubents = true);
  // eInvalidExtents-like answer (eNotApplicable) for entities without geometry of their own.
  virtual Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const = 0;

  // Lineweight (370), true colour (420) and its name (430), thickness (39) and extrusion (210),
  // as the drawing's file gave them: kept and written back, but the entity's geometry and looks
  // do not use them.
  const DxfGroupList& keptProperties() const { return keptProperties_; }
  // Takes those of the groups that are such properties; refused for a value out of range.
  Zcad::ErrorStatus setKeptProperties(const DxfGroupList& groups);

  void dxfOutFields(DxfGroupList& groups) const final;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) final;

  // Fills unset layer and line type from the drawing's defaults (current layer, BYLAYER).
  virtual void setDatabaseDefaults(ZcDbDatabase* database);

 protected:
  // The entity's own groups after the common ones.
  virtual void entityFieldsOut(DxfGroupList& groups) const = 0;
  // Checks and takes the entity's own groups; changes nothing when it answers an error.
  virtual Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) = 0;
  void fireModifiedGraphics() override;
  // Whether the entity keeps those properties apart; one that keeps all its groups as they
  // came holds them among its own.
  virtual bool keepsPropertiesApart() const { return true; }
  // The drawing whose tables resolve names: the entity's own, else the working drawing.
  ZcDbDatabase* namesDatabase() const;

 private:
  ZcDbObjectId layer_;
  ZcDbObjectId linetype_;
  std::uint16_t color_ = 256;
  double linetypeScale_ = 1.0;
  ZcDb::Visibility visibility_ = ZcDb::kVisible;
  DxfGroupList keptProperties_;
};

// Whether the group is one of the properties an entity keeps apart.
bool IsKeptPropertyGroup(int code);

// Reads a name of a symbol table of the drawing: the record's id, or null when there is none.
ZcDbObjectId LookUpSymbol(ZcDbDatabase* database, ZcDbObjectId table, const std::wstring& name);
// The record's name, or empty for the null id.
std::wstring SymbolName(ZcDbObjectId record);
