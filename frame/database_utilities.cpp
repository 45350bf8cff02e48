#include "frame/database_utilities.h"

#include <cstdlib>

#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/error_status.h"
#include "platform/host/database/units.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"

namespace {

// Opens a block record through the block table, which is closed right after the lookup.
Zcad::ErrorStatus OpenBlockRecord(const wchar_t* name, ZcDb::OpenMode mode,
                                  ZcDbBlockTableRecord*& record, bool nameInMessage) {
  record = nullptr;
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return Zcad::eNoDatabase;
  ZcDbBlockTable* table = nullptr;
  Zcad::ErrorStatus status = database->getBlockTable(table, ZcDb::kForRead);
  if (status != Zcad::eOk) {
    zcutPrintf(L"\nError cannot access block table: %s", zcadErrorStatusText(status));
    return status;
  }
  status = table->getAt(name, record, mode);
  table->close();
  if (status != Zcad::eOk) {
    if (nameInMessage) {
      zcutPrintf(L"\nError - Cannot access blocktable record: %s,  %s", name, zcadErrorStatusText(status));
    } else {
      zcutPrintf(L"\nError - Cannot access blocktable record: %s", zcadErrorStatusText(status));
    }
  }
  return status;
}

Zcad::ErrorStatus BlockRecordId(const wchar_t* name, ZcDbObjectId& id, bool nameInMessage) {
  ZcDbBlockTableRecord* record = nullptr;
  const Zcad::ErrorStatus status = OpenBlockRecord(name, ZcDb::kForRead, record, nameInMessage);
  if (status != Zcad::eOk) return status;
  id = record->objectId();
  record->close();
  return Zcad::eOk;
}

short ShortValue(const resbuf& value) {
  if (value.restype == RTSHORT) return value.resval.rint;
  if (value.restype == RTLONG) return static_cast<short>(value.resval.rlong);
  if (value.restype == RTSTR) std::free(value.resval.rstring);
  return 0;
}

constexpr const wchar_t* kUnitNames[21] = {
    L"Undefined", L"Inch",       L"Foot",       L"Mile",      L"Millimeter", L"Centimeter",
    L"Meter",     L"Kilometer",  L"Microinch",  L"Mils",      L"Yard",       L"Angstrom",
    L"Nanometer", L"Micron",     L"Decimeter",  L"Dekameter", L"Hectometer", L"Gigameter",
    L"Astronomical", L"LightYear", L"Parsec"};

}  // namespace

ZcDbDatabase* WorkingDatabase() { return zcdbHostApplicationServices()->workingDatabase(); }

int DocumentCount() {
  ZcApDocManager* manager = zcDocManagerPtr();
  return manager != nullptr ? manager->documentCount() : 0;
}

ZcDbBlockTableRecord* OpenModelSpace(ZcDb::OpenMode mode) {
  ZcDbBlockTableRecord* record = nullptr;
  OpenBlockRecord(ZCDB_MODEL_SPACE, mode, record, false);
  return record;
}

int GetModelSpaceId(ZcDbObjectId& id) { return BlockRecordId(ZCDB_MODEL_SPACE, id, false); }

int GetBlockRecordId(const wchar_t* name, ZcDbObjectId& id) {
  return BlockRecordId(name, id, true);
}

int GetModelSpaceIdByName(ZcDbObjectId& id) { return GetBlockRecordId(ZCDB_MODEL_SPACE, id); }

int AppendToModelSpace(ZcDbObjectId& id, ZcDbEntity* entity) {
  ZcDbBlockTableRecord* record = nullptr;
  Zcad::ErrorStatus status = OpenBlockRecord(ZCDB_MODEL_SPACE, ZcDb::kForWrite, record, false);
  if (status != Zcad::eOk) return status;
  status = record->appendZcDbEntity(id, entity);
  if (status != Zcad::eOk) {
    zcutPrintf(L"\nError - Cannot add to entity to model space: %s", zcadErrorStatusText(status));
  }
  record->close();
  return status;
}

int EraseObject(ZcDbObjectId id) {
  ZcDbObject* object = nullptr;
  Zcad::ErrorStatus status = zcdbOpenObject(object, id, ZcDb::kForWrite);
  if (status != Zcad::eOk) return status;
  status = object->erase();
  object->close();
  return status;
}

int EraseObjectById(ZcDbObjectId id) {
  ZcDbObject* object = nullptr;
  if (Zcad::ErrorStatus status = zcdbOpenObject(object, id, ZcDb::kForWrite, true);
      status != Zcad::eOk) {
    zcutPrintf(L"%s", zcadErrorStatusText(status));
    zcutPrintf(L" Can't open object to erase from ACAD database\n");
    return 0;
  }
  const Zcad::ErrorStatus status = object->erase(true);
  if (status != Zcad::eOk) zcutPrintf(L"%s", zcadErrorStatusText(status));
  object->close();
  return status == Zcad::eOk ? 1 : 0;
}

int GetEntityExtents(ZcDbObjectId id, ZcDbExtents& extents) {
  ZcDbEntity* entity = nullptr;
  if (zcdbOpenObject(entity, id, ZcDb::kForRead) != Zcad::eOk) return 0;
  const Zcad::ErrorStatus status = entity->getGeomExtents(extents);
  entity->close();
  return status == Zcad::eOk ? 1 : 0;
}

int GetLastEntityId(ZcDbObjectId& id) {
  id = ZcDbObjectId();
  zds_name last = {0, 0};
  if (zcdbEntLast(last) != RTNORM) return kNoLastEntity;
  return zcdbGetObjectId(id, last);
}

bool IsEntityOwnedBy(ZcDbObjectId blockRecord, ZcDbObjectId entity) {
  ZcDbEntity* opened = nullptr;
  if (zcdbOpenObject(opened, entity, ZcDb::kForRead) != Zcad::eOk) return false;
  const ZcDbObjectId owner = opened->ownerId();
  opened->close();
  return owner == blockRecord;
}

int GetLinetypeId(const wchar_t* name, ZcDbObjectId& id) {
  ZcDbDatabase* database = WorkingDatabase();
  ZcDbLinetypeTable* table = nullptr;
  if (database == nullptr || database->getLinetypeTable(table, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L"Can't access line type table\n");
    return 0;
  }
  const Zcad::ErrorStatus status = table->getAt(name, id);
  table->close();
  if (status != Zcad::eOk) {
    zcutPrintf(L"Can't access line type: %s\n", name);
    return 0;
  }
  return 1;
}

int MakeLayer(const wchar_t* name, int colourIndex) {
  if (name == nullptr || name[0] == 0) return 0;
  ZcDbDatabase* database = WorkingDatabase();
  ZcDbLayerTable* table = nullptr;
  if (database == nullptr || database->getLayerTable(table, ZcDb::kForWrite) != Zcad::eOk ||
      table == nullptr) {
    return 0;
  }
  if (table->has(name)) {
    table->close();
    return 1;
  }
  auto* layer = new ZcDbLayerTableRecord;
  if (layer->setName(name) != Zcad::eOk) {
    zcutPrintf(L"Unable to set layer name: %s\n", name);
    delete layer;
    table->close();
    return 0;
  }
  layer->setIsFrozen(false);
  layer->setIsOff(false);
  layer->setVPDFLT(false);
  layer->setIsLocked(false);
  ZcCmColor colour;
  colour.setColorIndex(static_cast<std::uint16_t>(colourIndex));
  layer->setColor(colour);
  ZcDbObjectId continuous;
  if (!GetLinetypeId(L"CONTINUOUS", continuous)) {
    delete layer;
    table->close();
    return 0;
  }
  layer->setLinetypeObjectId(continuous);
  const Zcad::ErrorStatus status = table->add(layer);
  table->close();
  if (status != Zcad::eOk) {
    zcutPrintf(L"Unable to add layer: %s\n", name);
    delete layer;
    return 0;
  }
  layer->close();
  return 1;
}

int IsDrawingWritable() {
  resbuf value{};
  if (zcedGetVar(L"WRITESTAT", &value) != RTNORM) return 0;
  return ShortValue(value) != 0 ? 1 : 0;
}

int ExchangeRasterizeSysVar(int value) {
  resbuf current{};
  if (zcedGetVar(PromptText(prompt::kHighlightVariable), &current) != RTNORM) return 0;
  const short previous = ShortValue(current);
  resbuf next{};
  next.restype = RTSHORT;
  next.resval.rint = static_cast<short>(value);
  zcedSetVar(PromptText(prompt::kHighlightVariable), &next);
  return previous;
}

const wchar_t* UnitName(int code) {
  if (code < 1 || code > 20) return kUnitNames[1];
  return kUnitNames[code];
}

int ConvertUnits(int fromCode, int toCode, double* factor) {
  *factor = 1.0;
  double result = 0;
  if (zcutCvUnit(1.0, UnitName(fromCode), UnitName(toCode), &result) != RTNORM) return 0;
  *factor = result;
  return 1;
}
