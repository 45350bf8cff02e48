#include "platform/host/database/object_factory.h"

#include "platform/host/database/dictionary.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/group_entity.h"
#include "platform/host/database/mtext_attribute_definition.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/sortents_table.h"
#include "platform/host/database/symbol_tables.h"

std::unique_ptr<ZcDbObject> NewObjectOfKind(const std::wstring& name) {
  if (name == L"LINE") return std::make_unique<ZcDbLine>();
  if (name == L"POINT") return std::make_unique<ZcDbPoint>();
  if (name == L"CIRCLE") return std::make_unique<ZcDbCircle>();
  if (name == L"ARC") return std::make_unique<ZcDbArc>();
  if (name == L"SOLID") return std::make_unique<ZcDbSolid>();
  if (name == L"TEXT") return std::make_unique<ZcDbText>();
  if (name == L"LWPOLYLINE") return std::make_unique<ZcDbPolyline>();
  if (name == L"POLYLINE") return std::make_unique<ZcDb2dPolyline>();
  if (name == L"SPLINE") return std::make_unique<ZcDbSpline>();
  if (name == L"INSERT") return std::make_unique<ZcDbBlockReference>();
  if (name == L"IMAGE") return std::make_unique<ZcDbRasterImage>();
  if (IsGroupEntityKind(name)) return std::unique_ptr<ZcDbObject>(NewGroupEntityOfKind(name));
  if (name == L"DICTIONARY") return std::make_unique<ZcDbDictionary>();
  if (name == L"IMAGEDEF") return std::make_unique<ZcDbRasterImageDef>();
  if (name == L"IMAGEDEF_REACTOR") return std::make_unique<ZcDbRasterImageDefReactor>();
  if (name == L"RASTERVARIABLES") return std::make_unique<ZcDbRasterVariables>();
  if (name == L"SORTENTSTABLE") return std::make_unique<ZcDbSortentsTable>();
  if (name == L"BLOCK_RECORD") return std::make_unique<ZcDbBlockTableRecord>();
  if (name == L"LAYER") return std::make_unique<ZcDbLayerTableRecord>();
  if (name == L"LTYPE") return std::make_unique<ZcDbLinetypeTableRecord>();
  if (name == L"STYLE") return std::make_unique<ZcDbTextStyleTableRecord>();
  if (name == L"BLOCK_TABLE") return std::make_unique<ZcDbBlockTable>();
  if (name == L"LAYER_TABLE") return std::make_unique<ZcDbLayerTable>();
  if (name == L"LTYPE_TABLE") return std::make_unique<ZcDbLinetypeTable>();
  if (name == L"STYLE_TABLE") return std::make_unique<ZcDbTextStyleTable>();
  return nullptr;
}

bool IsEntityKind(const std::wstring& name) {
  std::unique_ptr<ZcDbObject> object = NewObjectOfKind(name);
  return dynamic_cast<ZcDbEntity*>(object.get()) != nullptr;
}
