#include "platform/host/database/entity.h"

#include <algorithm>
#include <cmath>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/symbol_tables.h"

void ZcDbExtents::addPoint(const ZcGePoint3d& p) {
  minPoint = {std::min(minPoint.x, p.x), std::min(minPoint.y, p.y), std::min(minPoint.z, p.z)};
  maxPoint = {std::max(maxPoint.x, p.x), std::max(maxPoint.y, p.y), std::max(maxPoint.z, p.z)};
}

ZcDbObjectId LookUpSymbol(ZcDbDatabase* database, ZcDbObjectId table, const std::wstring& name) {
  if (!database || !table.isValid()) return ZcDbObjectId();
  auto* symbols = dynamic_cast<ZcDbSymbolTable*>(table.stub()->object.get());
  ZcDbObjectId id;
  if (!symbols || symbols->getAt(name.c_str(), id) != Zcad::eOk) return ZcDbObjectId();
  return id;
}

std::wstring SymbolName(ZcDbObjectId record) {
  if (!record.isValid()) return std::wstring();
  auto* symbol = dynamic_cast<ZcDbSymbolTableRecord*>(record.stub()->object.get());
  return symbol ? symbol->name() : std::wstring();
}

ZcDbDatabase* ZcDbEntity::namesDatabase() const {
  if (database()) return database();
  return zcdbHostApplicationServices()->workingDatabase();
}

Zcad::ErrorStatus ZcDbEntity::setLayer(const ZCHAR* name, bool doSubents, bool allowHiddenLayer) {
  if (!name) return Zcad::eInvalidInput;
  ZcDbDatabase* db = namesDatabase();
  if (!db) return Zcad::eNoDatabase;
  ZcDbObjectId id = LookUpSymbol(db, db->layerTableId(), name);
  if (id.isNull()) return Zcad::eKeyNotFound;
  return setLayer(id, doSubents, allowHiddenLayer);
}

Zcad::ErrorStatus ZcDbEntity::setLayer(ZcDbObjectId layer, bool, bool allowHiddenLayer) {
  if (!layer.isValid()) return Zcad::eNullObjectId;
  auto* record = dynamic_cast<ZcDbLayerTableRecord*>(layer.stub()->object.get());
  if (!record) return Zcad::eWrongObjectType;
  if (record->isHidden() && !allowHiddenLayer) return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  layer_ = layer;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setColorIndex(std::uint16_t index, bool) {
  if (index > 256) return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  color_ = index;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setLinetype(const ZCHAR* name, bool doSubents) {
  if (!name) return Zcad::eInvalidInput;
  ZcDbDatabase* db = namesDatabase();
  if (!db) return Zcad::eNoDatabase;
  ZcDbObjectId id = LookUpSymbol(db, db->linetypeTableId(), name);
  if (id.isNull()) return Zcad::eKeyNotFound;
  return setLinetype(id, doSubents);
}

Zcad::ErrorStatus ZcDbEntity::setLinetype(ZcDbObjectId linetype, bool) {
  if (!linetype.isValid()) return Zcad::eNullObjectId;
  if (!dynamic_cast<ZcDbLinetypeTableRecord*>(linetype.stub()->object.get()))
    return Zcad::eWrongObjectType;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  linetype_ = linetype;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setLinetypeScale(double scale, bool) {
  if (!(scale > 0)) return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  linetypeScale_ = scale;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setVisibility(ZcDb::Visibility visibility, bool) {
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  visibility_ = visibility;
  return Zcad::eOk;
}

void ZcDbEntity::setDatabaseDefaults(ZcDbDatabase* database) {
  if (!database) return;
  if (layer_.isNull()) layer_ = database->clayer().isNull() ? database->layerZero() : database->clayer();
  if (linetype_.isNull()) linetype_ = database->byLayerLinetype();
}

void ZcDbEntity::fireModifiedGraphics() {
  notifyTransient([this](ZcDbObjectReactor* r) {
    if (auto* entityReactor = dynamic_cast<ZcDbEntityReactor*>(r)) entityReactor->modifiedGraphics(this);
  });
}

bool IsKeptPropertyGroup(int code) {
  return code == 39 || code == 210 || code == 370 || code == 420 || code == 430;
}

namespace {

// The properties among the groups (the first of each code); false for a value out of range.
bool TakeKeptProperties(const DxfGroupList& groups, DxfGroupList& kept) {
  kept.clear();
  for (const DxfGroup& g : groups) {
    if (g.code == 0) break;
    if (!IsKeptPropertyGroup(g.code) || FindDxfGroup(kept, g.code)) continue;
    switch (g.code) {
      case 39:
        if (!std::isfinite(g.real)) return false;
        break;
      case 210:
        if (!std::isfinite(g.point[0]) || !std::isfinite(g.point[1]) || !std::isfinite(g.point[2]) ||
            (g.point[0] == 0 && g.point[1] == 0 && g.point[2] == 0))
          return false;
        break;
      case 370:  // -3 default, -2 by block, -1 by layer, else hundredths of a millimetre
        if (g.integer < -3 || g.integer > 211) return false;
        break;
      case 420:
        if (g.integer < 0 || g.integer > 0xFFFFFF) return false;
        break;
      default:
        break;
    }
    kept.push_back(g);
  }
  return true;
}

}  // namespace

Zcad::ErrorStatus ZcDbEntity::setKeptProperties(const DxfGroupList& groups) {
  DxfGroupList kept;
  if (!TakeKeptProperties(groups, kept)) return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  keptProperties_ = std::move(kept);
  return Zcad::eOk;
}

void ZcDbEntity::dxfOutFields(DxfGroupList& groups) const {
  groups.push_back(DxfText(8, SymbolName(layer_)));
  if (!linetype_.isNull() && !SameName(SymbolName(linetype_), L"BYLAYER"))
    groups.push_back(DxfText(6, SymbolName(linetype_)));
  if (color_ != 256) groups.push_back(DxfInt(62, color_));
  if (linetypeScale_ != 1.0) groups.push_back(DxfReal(48, linetypeScale_));
  if (visibility_ == ZcDb::kInvisible) groups.push_back(DxfInt(60, 1));
  groups.insert(groups.end(), keptProperties_.begin(), keptProperties_.end());
  entityFieldsOut(groups);
}

Zcad::ErrorStatus ZcDbEntity::dxfInFields(const DxfGroupList& groups) {
  ZcDbDatabase* db = namesDatabase();
  if (!db) return Zcad::eNoDatabase;
  ZcDbObjectId layer = layer_, linetype = linetype_;
  std::uint16_t color = 256;
  double scale = 1.0;
  ZcDb::Visibility visibility = ZcDb::kVisible;
  std::wstring newLayer;
  for (const DxfGroup& g : groups) {
    if (g.code == 0) break;  // sub-entities of a complex entity follow
    switch (g.code) {
      case 8:
        if (g.text.empty()) return Zcad::eInvalidInput;
        layer = LookUpSymbol(db, db->layerTableId(), g.text);
        if (layer.isNull()) newLayer = g.text;
        break;
      case 6:
        linetype = LookUpSymbol(db, db->linetypeTableId(), g.text);
        if (linetype.isNull()) return Zcad::eKeyNotFound;
        break;
      case 62:
        if (g.integer < 0 || g.integer > 256) return Zcad::eInvalidInput;
        color = std::uint16_t(g.integer);
        break;
      case 48:
        if (!(g.real > 0)) return Zcad::eInvalidInput;
        scale = g.real;
        break;
      case 60:
        if (g.integer != 0 && g.integer != 1) return Zcad::eInvalidInput;
        visibility = g.integer ? ZcDb::kInvisible : ZcDb::kVisible;
        break;
      default: break;
    }
  }
  DxfGroupList kept;
  if (keepsPropertiesApart() && !TakeKeptProperties(groups, kept)) return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (!newLayer.empty()) {
    // A layer named by the definition but missing from the drawing is made, as the host does;
    // when the layer table cannot take it, the definition is refused.
    ZcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, ZcDb::kForWrite) != Zcad::eOk) return Zcad::eKeyNotFound;
    auto* record = new ZcDbLayerTableRecord;
    Zcad::ErrorStatus status = record->setName(newLayer.c_str());
    if (status == Zcad::eOk) status = table->add(layer, record);
    table->close();
    if (status != Zcad::eOk) {
      delete record;
      return status;
    }
    record->setLinetypeObjectId(db->continuousLinetype());
    record->close();
  }
  if (Zcad::ErrorStatus status = entityFieldsIn(groups); status != Zcad::eOk) return status;
  layer_ = layer;
  linetype_ = linetype;
  color_ = color;
  linetypeScale_ = scale;
  visibility_ = visibility;
  keptProperties_ = std::move(kept);
  // Without a layer or line type group the entity takes the drawing's defaults.
  ZcDbEntity::setDatabaseDefaults(db);
  return Zcad::eOk;
}
