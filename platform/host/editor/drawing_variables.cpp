// System variables that belong to the working drawing: its current layer and text style, its
// units and the extents of its model space.
#include "platform/host/editor/drawing_variables.h"

#include <charconv>
#include <cwchar>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/numbers/classic_numbers.h"
#include "platform/host/editor/sysvars.h"

namespace jovhost {
namespace {

ZcDbDatabase* Working() { return zcdbHostApplicationServices()->workingDatabase(); }

std::optional<std::wstring> RecordName(ZcDbObjectId id) {
  ZcDbSymbolTableRecord* record = nullptr;
  if (zcdbOpenObject(record, id, ZcDb::kForRead) != Zcad::eOk) return std::nullopt;
  std::wstring name = record->name();
  record->close();
  return name;
}

// The id of the named record of a table of the working drawing; null when there is none.
template <class Table>
ZcDbObjectId RecordId(ZcDbDatabase* db, const std::wstring& name) {
  Table* table = nullptr;
  ZcDbObjectId id;
  if (db->getSymbolTable(table, ZcDb::kForRead) != Zcad::eOk) return id;
  if (table->getAt(name.c_str(), id) != Zcad::eOk) id = ZcDbObjectId();
  table->close();
  return id;
}

// The model space's extents; nothing for a drawing without measurable entities.
std::optional<ZcDbExtents> ModelExtents() {
  ZcDbDatabase* db = Working();
  if (db == nullptr) return std::nullopt;
  ZcDbBlockTableRecord* model = nullptr;
  if (zcdbOpenObject(model, db->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk) return std::nullopt;
  ZcDbObjectIdArray ids = model->entityIds();
  model->close();
  ZcDbExtents all;
  for (const ZcDbObjectId& id : ids) {
    ZcDbEntity* entity = nullptr;
    if (zcdbOpenObject(entity, id, ZcDb::kForRead) != Zcad::eOk) continue;
    ZcDbExtents one;
    if (entity->getGeomExtents(one) == Zcad::eOk && !one.isEmpty()) {
      all.addPoint(one.minPoint);
      all.addPoint(one.maxPoint);
    }
    entity->close();
  }
  if (all.isEmpty()) return std::nullopt;
  return all;
}

// A variable naming the drawing's current record of a table (layer, text style).
template <class Table>
void LinkRecordName(const wchar_t* variable, ZcDbObjectId (ZcDbDatabase::*current)() const,
                    Zcad::ErrorStatus (ZcDbDatabase::*makeCurrent)(ZcDbObjectId),
                    const char* missing) {
  LinkSysVar(
      variable,
      [current]() -> std::optional<std::wstring> {
        return Working() != nullptr ? RecordName((Working()->*current)()) : std::nullopt;
      },
      [makeCurrent, missing](const std::wstring& text, std::string& error) {
        ZcDbDatabase* db = Working();
        ZcDbObjectId id = db != nullptr ? RecordId<Table>(db, text) : ZcDbObjectId();
        if (id.isNull() || (db->*makeCurrent)(id) != Zcad::eOk) {
          error = missing;
          return false;
        }
        return true;
      });
}

// "%.17g" of the C locale for each coordinate, whatever locale a module switched to.
std::wstring PointText(const ZcGePoint3d& p) {
  std::wstring text;
  for (const double value : {p.x, p.y, p.z}) {
    char number[32];
    const auto written = std::to_chars(number, number + sizeof number, value, std::chars_format::general, 17);
    if (!text.empty()) text += L',';
    text.append(number, written.ptr);
  }
  return text;
}

// A read-only corner of the model space's extents.
void LinkExtent(const wchar_t* variable, ZcGePoint3d ZcDbExtents::*corner) {
  LinkSysVar(
      variable,
      [corner]() -> std::optional<std::wstring> {
        std::optional<ZcDbExtents> extents = ModelExtents();
        return extents ? std::optional(PointText((*extents).*corner)) : std::nullopt;
      },
      nullptr);
}

// One axis of the drawing's user coordinate system; setting it turns the other axis with it.
void LinkUcsAxis(const wchar_t* variable, bool xAxis) {
  LinkSysVar(
      variable,
      [xAxis]() -> std::optional<std::wstring> {
        if (Working() == nullptr) return std::nullopt;
        const ZcGeVector3d axis = xAxis ? Working()->ucsxdir() : Working()->ucsydir();
        return PointText(ZcGePoint3d(axis.x, axis.y, axis.z));
      },
      [variable, xAxis](const std::wstring& text, std::string& error) {
        ZcDbDatabase* db = Working();
        double v[3] = {0, 0, 0};
        const ClassicNumbers classic;
        if (std::swscanf(text.c_str(), L"%lf,%lf,%lf", &v[0], &v[1], &v[2]) < 2) {
          error = "not a direction";
          return false;
        }
        // Without a drawing the host keeps the value itself.
        if (db == nullptr) {
          SetSysVarPoint(variable, v);
          return true;
        }
        // The other axis turns with this one about the system's z axis.
        const ZcGeVector3d axis(v[0], v[1], v[2]);
        const ZcGeVector3d z = db->ucsxdir().crossProduct(db->ucsydir());
        const ZcGeVector3d x = xAxis ? axis : axis.crossProduct(z);
        const ZcGeVector3d y = xAxis ? z.crossProduct(axis) : axis;
        if (db->setUcsAxes(x, y) != Zcad::eOk) {
          error = "not a direction in the plane of the user system";
          return false;
        }
        return true;
      });
}

}  // namespace

void LinkDrawingSysVars() {
  LinkRecordName<ZcDbLayerTable>(L"CLAYER", &ZcDbDatabase::clayer, &ZcDbDatabase::setClayer,
                                 "no such layer in the drawing");
  LinkRecordName<ZcDbTextStyleTable>(L"TEXTSTYLE", &ZcDbDatabase::textstyle,
                                     &ZcDbDatabase::setTextstyle,
                                     "no such text style in the drawing");
  LinkSysVar(
      L"INSUNITS",
      []() -> std::optional<std::wstring> {
        return Working() != nullptr ? std::optional(std::to_wstring(Working()->insunits()))
                                    : std::nullopt;
      },
      [](const std::wstring& text, std::string& error) {
        ZcDbDatabase* db = Working();
        if (db == nullptr || db->setInsunits(std::stoi(text)) != Zcad::eOk) {
          error = "not a unit code of the drawing";
          return false;
        }
        return true;
      });
  LinkExtent(L"EXTMIN", &ZcDbExtents::minPoint);
  LinkExtent(L"EXTMAX", &ZcDbExtents::maxPoint);
  LinkUcsAxis(L"UCSXDIR", true);
  LinkUcsAxis(L"UCSYDIR", false);
  LinkSysVar(
      L"CELTSCALE",
      []() -> std::optional<std::wstring> {
        const ClassicNumbers classic;
        return Working() != nullptr ? std::optional(std::to_wstring(Working()->celtscale()))
                                    : std::nullopt;
      },
      [](const std::wstring& text, std::string& error) {
        ZcDbDatabase* db = Working();
        const ClassicNumbers classic;
        if (db == nullptr || db->setCeltscale(ReadDecimal(text.c_str(), nullptr)) != Zcad::eOk) {
          error = "the line type scale must be above 0";
          return false;
        }
        return true;
      });
}

}  // namespace jovhost
