/*
 * Turns symbol-table records and dimension styles of the working drawing into result-buffer lists
 * of DXF groups. Both entry points map the table name to a kind, collect the records that a walk
 * visits and hand the chosen one to a list builder. They share one cursor per drawing and kind: a
 * search with setNext places it, and a step reads and advances it. Dimension styles and shape
 * files bypass the symbol tables, because the database keeps them as ready-made group lists.
 */
#include "platform/host/database/table_lists.h"

#include <map>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/symbol_tables.h"

namespace {

enum class Table { kLayer, kLinetype, kStyle, kBlock, kDimensionStyle, kNone };

// SameName does the matching; a null or unknown name gives kNone, which both entry points answer
// with null.
Table TableNamed(const ZCHAR* name) {
  if (!name) return Table::kNone;
  const std::wstring n = name;
  if (SameName(n, L"LAYER")) return Table::kLayer;
  if (SameName(n, L"LTYPE")) return Table::kLinetype;
  if (SameName(n, L"STYLE")) return Table::kStyle;
  if (SameName(n, L"BLOCK")) return Table::kBlock;
  if (SameName(n, L"DIMSTYLE")) return Table::kDimensionStyle;
  return Table::kNone;
}

// Dimension styles have no table id here, so they get the default id, and callers must handle that
// kind before walking records.
ZcDbObjectId TableId(ZcDbDatabase* db, Table table) {
  switch (table) {
    case Table::kLayer: return db->layerTableId();
    case Table::kLinetype: return db->linetypeTableId();
    case Table::kStyle: return db->textStyleTableId();
    case Table::kBlock: return db->blockTableId();
    case Table::kDimensionStyle:
    case Table::kNone: break;
  }
  return ZcDbObjectId();
}

// The records a walk of the table visits.
ZcDbObjectIdArray WalkedRecords(ZcDbDatabase* db, Table table) {
  ZcDbObjectIdArray walked;
  ZcDbObjectId tableId = TableId(db, table);
  // The cast of a null object also gives null, so an invalid id, an id without an object and an
  // object of another class all end in an empty walk.
  auto* symbols = tableId.isValid() ? dynamic_cast<ZcDbSymbolTable*>(tableId.stub()->object.get()) : nullptr;
  if (!symbols) return walked;
  for (const ZcDbObjectId& id : symbols->recordIds()) {
    if (id.isErased()) continue;
    auto* block = dynamic_cast<ZcDbBlockTableRecord*>(id.stub()->object.get());
    // Only block records can be layouts; for records of the other tables the cast fails and they
    // are kept.
    if (block && block->isLayout()) continue;
    walked.append(id);
  }
  return walked;
}

// The record's class picks the branch, not the table it came from. A record of any other class
// gives null.
resbuf* RecordList(ZcDbObjectId id) {
  ZcDbObject* object = id.stub()->object.get();
  DxfGroupList groups;
  if (auto* layer = dynamic_cast<ZcDbLayerTableRecord*>(object)) {
    groups.push_back(DxfText(0, L"LAYER"));
    groups.push_back(DxfText(2, layer->name()));
    // Bit 1 is frozen and bit 4 is locked, so a layer that is both gets 5.
    groups.push_back(DxfInt(70, (layer->isFrozen() ? 1 : 0) | (layer->isLocked() ? 4 : 0)));
    const int color = layer->color().colorIndex();
    // The sign carries the off state: colour 7 is written as 7 when the layer is on and as -7 when
    // it is off.
    groups.push_back(DxfInt(62, layer->isOff() ? -color : color));
    groups.push_back(DxfText(6, SymbolName(layer->linetypeObjectId())));
  } else if (auto* linetype = dynamic_cast<ZcDbLinetypeTableRecord*>(object)) {
    groups.push_back(DxfText(0, L"LTYPE"));
    groups.push_back(DxfText(2, linetype->name()));
    groups.push_back(DxfInt(70, 0));
    groups.push_back(DxfText(3, linetype->comments()));
    groups.push_back(DxfInt(72, 65));
    groups.push_back(DxfInt(73, linetype->numDashes()));
    groups.push_back(DxfReal(40, linetype->patternLength()));
    for (int i = 0; i < linetype->numDashes(); ++i) {
      groups.push_back(DxfReal(49, linetype->dashLengthAt(i)));
      const DxfGroupList element = linetype->elementAt(i);
      // Each dash must have a 74 after its 49, so a plain dash, whose element brings none, gets a
      // zero here; a complex one supplies its own.
      if (!FindDxfGroup(element, 74)) groups.push_back(DxfInt(74, 0));
      groups.insert(groups.end(), element.begin(), element.end());
    }
  } else if (auto* style = dynamic_cast<ZcDbTextStyleTableRecord*>(object)) {
    groups.push_back(DxfText(0, L"STYLE"));
    groups.push_back(DxfText(2, style->name()));
    groups.push_back(DxfInt(70, style->isShapeFile() ? 1 : 0));
    groups.push_back(DxfReal(40, style->textSize()));
    groups.push_back(DxfReal(41, style->xScale()));
    groups.push_back(DxfReal(50, style->obliquingAngle()));
    groups.push_back(DxfInt(71, style->flagBits()));
    groups.push_back(DxfReal(42, style->textSize()));
    groups.push_back(DxfText(3, style->fileName()));
    groups.push_back(DxfText(4, style->bigFontFileName()));
  } else if (auto* block = dynamic_cast<ZcDbBlockTableRecord*>(object)) {
    groups.push_back(DxfText(0, L"BLOCK"));
    groups.push_back(DxfText(2, block->name()));
    groups.push_back(DxfInt(70, 0));
    const ZcGePoint3d origin = block->origin();
    groups.push_back(DxfPoint(10, origin.x, origin.y, origin.z));
    // Only the first entity that is not erased is wanted. A block that is empty, or whose entities
    // are all erased, gets no -2 group at all.
    for (const ZcDbObjectId& member : block->entityIds()) {
      if (member.isErased()) continue;
      groups.push_back(DxfId(-2, member));
      break;
    }
  } else {
    return nullptr;
  }
  return DxfGroupsToResbufs(groups);
}

// The stored groups follow 0 and 2 unchanged, in their stored order.
resbuf* DimensionStyleList(const std::pair<std::wstring, DxfGroupList>& style) {
  DxfGroupList groups = {DxfText(0, L"DIMSTYLE"), DxfText(2, style.first)};
  groups.insert(groups.end(), style.second.begin(), style.second.end());
  return DxfGroupsToResbufs(groups);
}

// Where zcdbTblNext goes on, per table and drawing.
std::map<std::pair<ZcDbDatabase*, Table>, std::size_t>& Cursors() {
  // Function-local and static, so the positions outlive the calls and are created on first use.
  static std::map<std::pair<ZcDbDatabase*, Table>, std::size_t> cursors;
  return cursors;
}

}  // namespace

resbuf* zcdbTblSearch(const ZCHAR* table, const ZCHAR* name, int setNext) {
  ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
  const Table kind = TableNamed(table);
  if (!db || kind == Table::kNone || !name) return nullptr;
  if (kind == Table::kDimensionStyle) {
    const auto& styles = db->dimensionStyles();
    for (std::size_t i = 0; i < styles.size(); ++i) {
      if (!SameName(styles[i].first, name)) continue;
      // The position is that of the following record: a match at index 2 stores 3, so the next
      // step returns the fourth style. A search that fails leaves the cursor where it was.
      if (setNext) Cursors()[{db, kind}] = i + 1;
      return DimensionStyleList(styles[i]);
    }
    return nullptr;
  }
  ZcDbObjectIdArray records = WalkedRecords(db, kind);
  for (int i = 0; i < records.length(); ++i) {
    if (!SameName(SymbolName(records.at(i)), name)) continue;
    if (setNext) Cursors()[{db, kind}] = std::size_t(i) + 1;
    return RecordList(records.at(i));
  }
  return nullptr;
}

resbuf* zcdbTblNext(const ZCHAR* table, int rewind) {
  ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
  const Table kind = TableNamed(table);
  if (!db || kind == Table::kNone) return nullptr;
  // Indexing the map creates a missing entry as zero, so a first call starts at the first record
  // even without rewind. The reference lets the increments below write straight into the map.
  std::size_t& cursor = Cursors()[{db, kind}];
  if (rewind) cursor = 0;
  if (kind == Table::kStyle) {
    // The shape files come after the text styles, as the file's records without names.
    const ZcDbObjectIdArray records = WalkedRecords(db, kind);
    const auto& shapes = db->shapeFileStyles();
    if (cursor < std::size_t(records.length())) return RecordList(records.at(int(cursor++)));
    // One cursor runs over both lists. With 3 text styles and 2 shape files, cursors 0 to 2 give
    // text styles, 3 gives shape 0, 4 gives shape 1, and 5 gives null.
    const std::size_t shape = cursor - std::size_t(records.length());
    if (shape >= shapes.size()) return nullptr;
    ++cursor;
    DxfGroupList groups = {DxfText(0, L"STYLE")};
    groups.insert(groups.end(), shapes[shape].begin(), shapes[shape].end());
    return DxfGroupsToResbufs(groups);
  }
  if (kind == Table::kDimensionStyle) {
    const auto& styles = db->dimensionStyles();
    return cursor < styles.size() ? DimensionStyleList(styles[cursor++]) : nullptr;
  }
  ZcDbObjectIdArray records = WalkedRecords(db, kind);
  // At the end the cursor stays put, so further calls keep returning null until a rewind, a search
  // with setNext or an added record.
  if (cursor >= std::size_t(records.length())) return nullptr;
  return RecordList(records.at(int(cursor++)));
}
