// The lookups the walk and the geometry handlers share: pen widths by colour, line types by the
// by-block and by-layer rules, an entity's class kind, and the answer for what cannot be burnt
// yet.
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/error_status.h"
#include "platform/host/database/group_entity.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/table_lists.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/sysvars.h"
#include "rasterize/attribute_definitions.h"
#include "rasterize/entity_walk.h"
#include "rasterize/walk_state.h"

namespace {

// Rounds, then limits: 0.3 gives 1, 2.6 gives 3 and 40000 gives 32767. The first test is written
// negated so that a NaN also ends as 1, and the conversion to int sees only values in range.
int ClampPen(double pixels) {
  const double rounded = std::round(pixels);
  if (!(rounded >= 1)) return 1;
  return rounded > 32767 ? 32767 : int(rounded);
}

// The name the by-block and by-layer rules make of the entity's line type.
std::wstring ResolvedLinetype(const std::wstring& inherited, const std::wstring& layer,
                              const std::wstring& entity) {
  // By block is tested first and gives the inherited name, which is empty at top level; the
  // callers take an empty result as no line type. An entity that names none counts as by layer, so
  // an empty name on a layer with DASHED gives DASHED.
  if (SameName(entity, PromptText(prompt::kByBlock))) return inherited;
  if (entity.empty() || SameName(entity, PromptText(prompt::kByLayer))) return layer;
  return entity;
}

wchar_t* NewHostString(const std::wstring& text) {
  // Allocated with malloc because the receiver releases it with free(). The extra element holds
  // the terminator, and a failed allocation gives null.
  auto* copy = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

double GlobalLinetypeScale() {
  resbuf value{};
  // The type is checked before the value is read as a real. The negated comparison also turns away
  // a NaN, so callers can multiply by the result without a test.
  if (zcedGetVar(PromptText(prompt::kLtScaleVariable), &value) != RTNORM ||
      value.restype != RTREAL || !(value.resval.rreal > 0))
    return 1.0;
  return value.resval.rreal;
}

int PenWidthForColor(int colour, int imageMode) {
  const ImageRecord& record = *CurrentImageRecord;
  // The first entry for the colour wins. Its width is in inches: 0.02 at a resolution of 300 gives
  // 6 pixels. The mode matters only when no entry matches.
  for (const PenTableEntry& entry : record.penTable)
    if (entry.pen == colour) return ClampPen(record.resolution * entry.width);
  return LineWidthPixels(imageMode);
}

int LineWidthPixels(int imageMode) {
  const ImageRecord& record = *CurrentImageRecord;
  const double width = imageMode ? record.lineWidth : record.secondLineWidth;
  // The width is in drawing units and is brought to inches first: 0.5 at 25.4 units per inch and a
  // resolution of 300 is 5.9, so 6 pixels.
  return ClampPen(record.resolution * width / record.unitsPerInch);
}

int ReadLinetypePattern(const std::wstring& inherited, const std::wstring& layer,
                        const std::wstring& entity, double scale, LinetypePattern& pattern) {
  // Cleared before anything can fail, so an answer of 0 never leaves the dashes of an earlier line
  // type in the caller's pattern.
  pattern = LinetypePattern();
  const std::wstring name = ResolvedLinetype(inherited, layer, entity);
  if (name.empty()) return 0;
  resbuf* record = zcdbTblSearch(PromptText(prompt::kLineTypeTable), name.c_str(), 0);
  if (!record) return 0;
  // The length and the dashes take the same factor and keep their signs, by which gaps are told
  // from dashes. With a drawing scale of 2 and scale 1.5 the factor is 3, and 0.5, -0.25 become
  // 1.5, -0.75.
  const double factor = GlobalLinetypeScale() * scale;
  // The dashes present count, whatever the record's dash count claims.
  for (const resbuf* rb = record; rb; rb = rb->rbnext) {
    if (rb->restype == 40) pattern.length = rb->resval.rreal * factor;
    if (rb->restype == 49) pattern.elements.push_back(rb->resval.rreal * factor);
    if (rb->restype == 74 && rb->resval.rint != 0) pattern.hasShapesOrText = true;
  }
  zcutRelRb(record);
  return int(pattern.elements.size());
}

ZcDbLinetypeTableRecord* OpenEntityLinetype(const std::wstring& inherited, const std::wstring& layer,
                                            const std::wstring& entity) {
  const std::wstring name = ResolvedLinetype(inherited, layer, entity);
  ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
  if (name.empty() || !db) return nullptr;
  ZcDbLinetypeTable* table = nullptr;
  if (db->getLinetypeTable(table, ZcDb::kForRead) != Zcad::eOk) return nullptr;
  ZcDbLinetypeTableRecord* record = nullptr;
  table->getAt(name.c_str(), record, ZcDb::kForRead);
  // The table is closed on success and failure alike; the record stays open and becomes the
  // caller's to close.
  table->close();
  return record;
}

wchar_t* EntityLayerName(const ZcDbEntity* entity) {
  // A null entity or an entity without a layer id gives null, which the caller has to tell from an
  // empty name.
  if (!entity || entity->layerId().isNull()) return nullptr;
  return NewHostString(SymbolName(entity->layerId()));
}

wchar_t* EntityLinetypeName(const ZcDbEntity* entity) {
  if (!entity || entity->linetypeId().isNull()) return nullptr;
  return NewHostString(SymbolName(entity->linetypeId()));
}

ZcDbEntity* OpenEntityClassKind(const std::int64_t* entity, int& kind) {
  // Set before anything else, so that each null answer goes with kind -1.
  kind = -1;
  ZcDbEntity* object = OpenEntityOfClassChecked(entity, nullptr);
  if (!object) return nullptr;
  const std::wstring name = object->dxfName();
  // Classes are tried before type names, and the first match decides, so the order matters for an
  // object that would fit more than one test.
  if (dynamic_cast<ZcDbPolyline*>(object)) kind = 0;
  else if (dynamic_cast<ZcDb2dPolyline*>(object)) kind = 1;
  else if (dynamic_cast<ZcDbText*>(object)) kind = 2;
  else if (name == L"MTEXT") kind = 3;
  else if (name == L"LEADER") kind = 4;
  else if (name == L"ATTDEF") kind = 5;
  if (kind >= 0) return object;
  zcutPrintf(L"%s%s\n", PromptText(prompt::kClassCannotBeDrawn), name.c_str());
  // A refused object is closed here, since the caller gets null and could not do it.
  object->close();
  return nullptr;
}

// These casts neither open nor close anything: the result is the same object, still owned by
// whoever opened it. A null object gives null.
ZcDb2dPolyline* AsPolyline2d(ZcDbObject* object) { return dynamic_cast<ZcDb2dPolyline*>(object); }
ZcDbPolyline* AsLwPolyline(ZcDbObject* object) { return dynamic_cast<ZcDbPolyline*>(object); }
ZcDbSpline* AsSpline(ZcDbObject* object) { return dynamic_cast<ZcDbSpline*>(object); }
ZcDbText* AsText(ZcDbObject* object) { return dynamic_cast<ZcDbText*>(object); }
ZcDbTextStyleTableRecord* AsTextStyle(ZcDbObject* object) {
  return dynamic_cast<ZcDbTextStyleTableRecord*>(object);
}

int NotYetRasterized(const wchar_t* what) {
  zcutPrintf(L"\nThis build cannot burn %s into the image; the entity is kept.", what);
  // The value equals kWalkFailed, so a handler can return it directly as its answer to the walk.
  return 2;
}
