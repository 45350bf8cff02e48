#include "platform/host/database/symbol_tables.h"

#include <cmath>

#include "platform/host/database/block_entity_index.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/object_fields.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/object_access.h"
#include "platform/host/database/sortents_table.h"

const ZCHAR* const ZCDB_MODEL_SPACE = L"*Model_Space";
const ZCHAR* const ZCDB_PAPER_SPACE = L"*Paper_Space";

namespace {


// Renames of records that belong to a table, over all tables: a table's name index made before
// the last of them may name a record under its old name.
std::uint64_t& RecordRenames() {
  static std::uint64_t renames = 0;
  return renames;
}

bool ValidSymbolName(const std::wstring& name) {
  if (name.empty() || name.size() > 255) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    wchar_t c = name[i];
    if (c < 32 || std::wstring(L"<>/\\\":;?|,=`").find(c) != std::wstring::npos) return false;
    if (c == L'*' && i != 0) return false;
  }
  return true;
}

}  // namespace

// Records

Zcad::ErrorStatus ZcDbSymbolTableRecord::getName(const ZCHAR*& name) const {
  name = name_.c_str();
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSymbolTableRecord::setName(const ZCHAR* name) {
  if (!name || !ValidSymbolName(name)) return Zcad::eInvalidInput;
  if (!ownerId().isNull() && ownerId().isValid()) {
    auto* table = dynamic_cast<ZcDbSymbolTable*>(ownerId().stub()->object.get());
    ZcDbObjectId other;
    if (table && table->getAt(name, other) == Zcad::eOk && other != objectId())
      return Zcad::eDuplicateKey;
  }
  const Zcad::ErrorStatus status = SetField(this, name_, std::wstring(name));
  if (status == Zcad::eOk && !ownerId().isNull()) ++RecordRenames();
  return status;
}

void ZcDbSymbolTableRecord::dxfOutFields(DxfGroupList& groups) const {
  groups.push_back(DxfText(2, name_));
}

Zcad::ErrorStatus ZcDbSymbolTableRecord::dxfInFields(const DxfGroupList& groups) {
  const DxfGroup* name = FindDxfGroup(groups, 2);
  if (!name || !ValidSymbolName(name->text)) return Zcad::eInvalidInput;
  const Zcad::ErrorStatus status = SetField(this, name_, name->text);
  if (status == Zcad::eOk) ++RecordRenames();
  return status;
}

// Tables

const ZcDbSymbolTable::NameIndex& ZcDbSymbolTable::nameIndex() const {
  if (index_.valid && index_.renames == RecordRenames()) return index_;
  index_.byName.clear();
  index_.records.clear();
  for (const ZcDbObjectId& record : records_) {
    index_.records.insert(record.stub());
    if (!record.isValid()) continue;
    if (auto* symbol = dynamic_cast<ZcDbSymbolTableRecord*>(record.stub()->object.get()))
      index_.byName[NameKey(symbol->name())].push_back(record);
  }
  index_.renames = RecordRenames();
  index_.valid = true;
  return index_;
}

Zcad::ErrorStatus ZcDbSymbolTable::getAt(const ZCHAR* name, ZcDbObjectId& id, bool getErased) const {
  id = ZcDbObjectId();
  if (!name) return Zcad::eInvalidInput;
  const NameIndex& index = nameIndex();
  const auto found = index.byName.find(NameKey(name));
  if (found == index.byName.end()) return Zcad::eKeyNotFound;
  for (const ZcDbObjectId& record : found->second) {
    if (!record.isValid() || (record.isErased() && !getErased)) continue;
    id = record;
    return Zcad::eOk;
  }
  return Zcad::eKeyNotFound;
}

bool ZcDbSymbolTable::has(const ZCHAR* name) const {
  ZcDbObjectId id;
  return getAt(name, id) == Zcad::eOk;
}

bool ZcDbSymbolTable::has(ZcDbObjectId id) const {
  return !id.isNull() && nameIndex().records.contains(id.stub()) && !id.isErased();
}

Zcad::ErrorStatus ZcDbSymbolTable::add(ZcDbSymbolTableRecord* record) {
  ZcDbObjectId id;
  return add(id, record);
}

Zcad::ErrorStatus ZcDbSymbolTable::add(ZcDbObjectId& id, ZcDbSymbolTableRecord* record) {
  id = ZcDbObjectId();
  if (!record) return Zcad::eNullObjectPointer;
  if (!acceptsRecord(record) || record->name().empty()) return Zcad::eInvalidInput;
  if (!record->objectId().isNull()) return Zcad::eAlreadyInDb;
  if (has(record->name().c_str())) return Zcad::eDuplicateKey;
  ZcDbDatabase* db = database();
  if (!db) return Zcad::eNotInDatabase;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = db->addZcDbObject(id, record); status != Zcad::eOk) return status;
  ZcDbObjectAccess::setOwner(record, objectId());
  records_.append(id);
  if (index_.valid) {
    index_.records.insert(id.stub());
    index_.byName[NameKey(record->name())].push_back(id);
  }
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSymbolTable::newIterator(ZcDbSymbolTableIterator*& iterator,
                                               bool atBeginning, bool skipDeleted) const {
  ZcDbObjectIdArray ids;
  for (const ZcDbObjectId& id : records_)
    if (!skipDeleted || !id.isErased()) ids.append(id);
  iterator = new ZcDbSymbolTableIterator(std::move(ids), atBeginning);
  return Zcad::eOk;
}

void ZcDbSymbolTable::dxfOutFields(DxfGroupList& groups) const {
  for (const ZcDbObjectId& id : records_) groups.push_back(DxfId(350, id));
}

Zcad::ErrorStatus ZcDbSymbolTable::dxfInFields(const DxfGroupList& groups) {
  ZcDbObjectIdArray records;
  std::unordered_set<const ZcDbStub*> seen;
  for (const DxfGroup& g : groups) {
    if (g.code != 350) continue;
    if (!g.id.isValid() || !seen.insert(g.id.stub()).second) return Zcad::eBadDxfSequence;
    auto* record = dynamic_cast<ZcDbSymbolTableRecord*>(g.id.stub()->object.get());
    if (!record || !acceptsRecord(record)) return Zcad::eWrongObjectType;
    records.append(g.id);
  }
  index_.valid = false;
  return SetField(this, records_, records);
}

// Blocks

Zcad::ErrorStatus ZcDbBlockTableRecord::appendZcDbEntity(ZcDbEntity* entity) {
  ZcDbObjectId id;
  return appendZcDbEntity(id, entity);
}

Zcad::ErrorStatus ZcDbBlockTableRecord::appendZcDbEntity(ZcDbObjectId& id, ZcDbEntity* entity) {
  id = ZcDbObjectId();
  if (!entity) return Zcad::eNullObjectPointer;
  if (!entity->objectId().isNull()) return Zcad::eAlreadyInDb;
  ZcDbDatabase* db = database();
  if (!db) return Zcad::eNotInDatabase;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (Zcad::ErrorStatus status = db->addZcDbObject(id, entity); status != Zcad::eOk) return status;
  entity->setDatabaseDefaults(db);
  ZcDbObjectAccess::setOwner(entity, objectId());
  entities_.append(id);
  NoteBlockEntityAppended(*this, id, entities_.size() - 1);
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbBlockTableRecord::newIterator(ZcDbBlockTableRecordIterator*& iterator,
                                                    bool atBeginning, bool skipErased) const {
  ZcDbObjectIdArray ids;
  for (const ZcDbObjectId& id : entities_)
    if (!skipErased || !id.isErased()) ids.append(id);
  iterator = new ZcDbBlockTableRecordIterator(std::move(ids), atBeginning);
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbBlockTableRecord::getSortentsTable(ZcDbSortentsTable*& table,
                                                         ZcDb::OpenMode mode,
                                                         bool createIfNecessary) {
  table = nullptr;
  if (!database()) return Zcad::eNotInDatabase;
  if (extensionDictionary().isNull() || extensionDictionary().isErased()) {
    if (!createIfNecessary) return Zcad::eKeyNotFound;
    bool upgraded = !isWriteEnabled();
    if (upgraded && upgradeOpen() != Zcad::eOk) return Zcad::eNotOpenForWrite;
    Zcad::ErrorStatus status = createExtensionDictionary();
    if (upgraded) downgradeOpen();
    if (status != Zcad::eOk) return status;
  }
  ZcDbDictionary* dictionary = nullptr;
  Zcad::ErrorStatus status = zcdbOpenObject(dictionary, extensionDictionary(), ZcDb::kForRead);
  if (status != Zcad::eOk) return status;
  ZcDbObjectId tableId;
  if (dictionary->getAt(L"ACAD_SORTENTS", tableId) == Zcad::eOk) {
    dictionary->close();
    return zcdbOpenObject(table, tableId, mode);
  }
  if (!createIfNecessary) {
    dictionary->close();
    return Zcad::eKeyNotFound;
  }
  if ((status = dictionary->upgradeOpen()) != Zcad::eOk) {
    dictionary->close();
    return status;
  }
  auto* created = new ZcDbSortentsTable;
  status = dictionary->setAt(L"ACAD_SORTENTS", created, tableId);
  dictionary->close();
  if (status != Zcad::eOk) {
    delete created;
    return status;
  }
  created->setBlockId(objectId());
  created->close();
  return zcdbOpenObject(table, tableId, mode);
}

Zcad::ErrorStatus ZcDbBlockTableRecord::setOrigin(const ZcGePoint3d& origin) {
  return SetField(this, origin_, origin);
}

bool ZcDbBlockTableRecord::isLayout() const {
  return SameName(name(), ZCDB_MODEL_SPACE) || SameName(name(), ZCDB_PAPER_SPACE);
}

void ZcDbBlockTableRecord::dxfOutFields(DxfGroupList& groups) const {
  ZcDbSymbolTableRecord::dxfOutFields(groups);
  groups.push_back(DxfPoint(10, origin_.x, origin_.y, origin_.z));
  for (const ZcDbObjectId& id : entities_) groups.push_back(DxfId(331, id));
}

Zcad::ErrorStatus ZcDbBlockTableRecord::dxfInFields(const DxfGroupList& groups) {
  ZcDbObjectIdArray entities;
  std::unordered_set<const ZcDbStub*> seen;
  ZcGePoint3d origin;
  for (const DxfGroup& g : groups) {
    if (g.code == 10) {
      if (!std::isfinite(g.point[0]) || !std::isfinite(g.point[1]) || !std::isfinite(g.point[2]))
        return Zcad::eInvalidInput;
      origin = {g.point[0], g.point[1], g.point[2]};
    }
    if (g.code != 331) continue;
    if (!g.id.isValid() || !dynamic_cast<ZcDbEntity*>(g.id.stub()->object.get()) ||
        !seen.insert(g.id.stub()).second)
      return Zcad::eBadDxfSequence;
    entities.append(g.id);
  }
  if (Zcad::ErrorStatus status = ZcDbSymbolTableRecord::dxfInFields(groups); status != Zcad::eOk)
    return status;
  entities_ = std::move(entities);
  NoteBlockEntitiesRead(*this);
  origin_ = origin;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbBlockTableRecordIterator::getEntity(ZcDbEntity*& entity, ZcDb::OpenMode mode,
                                                          bool openErased) const {
  entity = nullptr;
  ZcDbObjectId id;
  if (Zcad::ErrorStatus status = getEntityId(id); status != Zcad::eOk) return status;
  return zcdbOpenObject(entity, id, mode, openErased);
}

// Layers

Zcad::ErrorStatus ZcDbLayerTableRecord::setColor(const ZcCmColor& color) { return SetField(this, color_, color); }
Zcad::ErrorStatus ZcDbLayerTableRecord::setLinetypeObjectId(ZcDbObjectId id) {
  if (!id.isValid() || !dynamic_cast<ZcDbLinetypeTableRecord*>(id.stub()->object.get()))
    return Zcad::eWrongObjectType;
  return SetField(this, linetype_, id);
}
Zcad::ErrorStatus ZcDbLayerTableRecord::setIsFrozen(bool value) { return SetField(this, frozen_, value); }
Zcad::ErrorStatus ZcDbLayerTableRecord::setIsOff(bool value) { return SetField(this, off_, value); }
Zcad::ErrorStatus ZcDbLayerTableRecord::setIsLocked(bool value) { return SetField(this, locked_, value); }
Zcad::ErrorStatus ZcDbLayerTableRecord::setIsHidden(bool value) { return SetField(this, hidden_, value); }
Zcad::ErrorStatus ZcDbLayerTableRecord::setVPDFLT(bool value) {
  return SetField(this, frozenInNewViewports_, value);
}

void ZcDbLayerTableRecord::dxfOutFields(DxfGroupList& groups) const {
  ZcDbSymbolTableRecord::dxfOutFields(groups);
  groups.push_back(DxfInt(70, (frozen_ ? 1 : 0) | (frozenInNewViewports_ ? 2 : 0) | (locked_ ? 4 : 0)));
  groups.push_back(DxfInt(62, off_ ? -int(color_.colorIndex()) : int(color_.colorIndex())));
  groups.push_back(DxfText(6, SymbolName(linetype_)));
  groups.push_back(DxfInt(290, hidden_ ? 0 : 1));
}

Zcad::ErrorStatus ZcDbLayerTableRecord::dxfInFields(const DxfGroupList& groups) {
  const DxfGroup* flags = FindDxfGroup(groups, 70);
  const DxfGroup* color = FindDxfGroup(groups, 62);
  const DxfGroup* linetype = FindDxfGroup(groups, 6);
  const DxfGroup* plotted = FindDxfGroup(groups, 290);
  std::int64_t index = color ? color->integer : 7;
  if (index == 0 || index < -255 || index > 255) return Zcad::eInvalidInput;
  ZcDbDatabase* db = database();
  ZcDbObjectId linetypeId =
      LookUpSymbol(db, db ? db->linetypeTableId() : ZcDbObjectId(),
                   linetype ? linetype->text : std::wstring(L"CONTINUOUS"));
  if (linetypeId.isNull()) return Zcad::eKeyNotFound;
  if (Zcad::ErrorStatus status = ZcDbSymbolTableRecord::dxfInFields(groups); status != Zcad::eOk)
    return status;
  std::int64_t bits = flags ? flags->integer : 0;
  frozen_ = (bits & 1) != 0;
  frozenInNewViewports_ = (bits & 2) != 0;
  locked_ = (bits & 4) != 0;
  off_ = index < 0;
  color_.setColorIndex(std::uint16_t(index < 0 ? -index : index));
  linetype_ = linetypeId;
  hidden_ = plotted && plotted->integer == 0;
  return Zcad::eOk;
}

// Line types

Zcad::ErrorStatus ZcDbLinetypeTableRecord::setComments(const ZCHAR* text) {
  return SetField(this, comments_, std::wstring(text ? text : L""));
}

Zcad::ErrorStatus ZcDbLinetypeTableRecord::setDashes(const std::vector<double>& dashes) {
  for (double d : dashes)
    if (!std::isfinite(d)) return Zcad::eInvalidInput;
  return SetField(this, dashes_, dashes);
}

Zcad::ErrorStatus ZcDbLinetypeTableRecord::setElements(const std::vector<DxfGroupList>& elements) {
  return SetField(this, elements_, elements);
}

double ZcDbLinetypeTableRecord::patternLength() const {
  double total = 0;
  for (double d : dashes_) total += std::fabs(d);
  return total;
}

void ZcDbLinetypeTableRecord::dxfOutFields(DxfGroupList& groups) const {
  ZcDbSymbolTableRecord::dxfOutFields(groups);
  groups.push_back(DxfText(3, comments_));
  groups.push_back(DxfInt(72, 'A'));
  groups.push_back(DxfInt(73, std::int64_t(dashes_.size())));
  groups.push_back(DxfReal(40, patternLength()));
  for (std::size_t i = 0; i < dashes_.size(); ++i) {
    groups.push_back(DxfReal(49, dashes_[i]));
    if (i < elements_.size()) groups.insert(groups.end(), elements_[i].begin(), elements_[i].end());
  }
}

Zcad::ErrorStatus ZcDbLinetypeTableRecord::dxfInFields(const DxfGroupList& groups) {
  // Each dash is followed by the groups of its complex element, if it has one.
  std::vector<double> dashes;
  std::vector<DxfGroupList> elements;
  for (const DxfGroup& g : groups) {
    const bool elementGroup = g.code == 74 || g.code == 75 || g.code == 340 || g.code == 46 || g.code == 50 ||
                              g.code == 44 || g.code == 45 || g.code == 9;
    if (elementGroup && !elements.empty()) elements.back().push_back(g);
    if (g.code != 49) continue;
    if (!std::isfinite(g.real)) return Zcad::eInvalidInput;
    dashes.push_back(g.real);
    elements.emplace_back();
  }
  if (Zcad::ErrorStatus status = ZcDbSymbolTableRecord::dxfInFields(groups); status != Zcad::eOk)
    return status;
  const DxfGroup* comments = FindDxfGroup(groups, 3);
  comments_ = comments ? comments->text : std::wstring();
  dashes_ = std::move(dashes);
  elements_ = std::move(elements);
  return Zcad::eOk;
}

// Text styles

Zcad::ErrorStatus ZcDbTextStyleTableRecord::setFileName(const ZCHAR* name) {
  return SetField(this, fileName_, std::wstring(name ? name : L""));
}
Zcad::ErrorStatus ZcDbTextStyleTableRecord::setBigFontFileName(const ZCHAR* name) {
  return SetField(this, bigFontFileName_, std::wstring(name ? name : L""));
}
Zcad::ErrorStatus ZcDbTextStyleTableRecord::setTextSize(double size) {
  if (!(size >= 0) || !std::isfinite(size)) return Zcad::eInvalidInput;
  return SetField(this, textSize_, size);
}
Zcad::ErrorStatus ZcDbTextStyleTableRecord::setXScale(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return Zcad::eInvalidInput;
  return SetField(this, xScale_, scale);
}
Zcad::ErrorStatus ZcDbTextStyleTableRecord::setObliquingAngle(double angle) {
  if (!std::isfinite(angle)) return Zcad::eInvalidInput;
  return SetField(this, obliquingAngle_, angle);
}
Zcad::ErrorStatus ZcDbTextStyleTableRecord::setFlagBits(int bits) {
  if (bits & ~6) return Zcad::eInvalidInput;
  return SetField(this, flagBits_, bits);
}
Zcad::ErrorStatus ZcDbTextStyleTableRecord::setIsShapeFile(bool shapes) {
  return SetField(this, isShapeFile_, shapes);
}

Zcad::ErrorStatus ZcDbTextStyleTableRecord::font(std::wstring& typeface, bool& bold, bool& italic, int& charset,
                                                 int& pitchAndFamily) const {
  typeface = typeface_;
  bold = bold_;
  italic = italic_;
  charset = charset_;
  pitchAndFamily = pitchAndFamily_;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbTextStyleTableRecord::setFont(const ZCHAR* typeface, bool bold, bool italic, int charset,
                                                    int pitchAndFamily) {
  if (Zcad::ErrorStatus status = SetField(this, typeface_, std::wstring(typeface ? typeface : L""));
      status != Zcad::eOk)
    return status;
  bold_ = bold;
  italic_ = italic;
  charset_ = charset;
  pitchAndFamily_ = pitchAndFamily;
  return Zcad::eOk;
}

void ZcDbTextStyleTableRecord::dxfOutFields(DxfGroupList& groups) const {
  ZcDbSymbolTableRecord::dxfOutFields(groups);
  groups.push_back(DxfText(3, fileName_));
  groups.push_back(DxfText(4, bigFontFileName_));
  groups.push_back(DxfReal(40, textSize_));
  groups.push_back(DxfReal(41, xScale_));
  groups.push_back(DxfReal(50, obliquingAngle_));
  groups.push_back(DxfInt(71, flagBits_));
  groups.push_back(DxfInt(70, isShapeFile_ ? 1 : 0));
}

Zcad::ErrorStatus ZcDbTextStyleTableRecord::dxfInFields(const DxfGroupList& groups) {
  double size = DxfRealOr(groups, 40, 0), scale = DxfRealOr(groups, 41, 1), oblique = DxfRealOr(groups, 50, 0);
  const DxfGroup* flags = FindDxfGroup(groups, 71);
  std::int64_t bits = flags ? flags->integer : 0;
  if (!(size >= 0) || !std::isfinite(size) || !(scale > 0) || !std::isfinite(scale) ||
      !std::isfinite(oblique) || (bits & ~6))
    return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = ZcDbSymbolTableRecord::dxfInFields(groups); status != Zcad::eOk)
    return status;
  const DxfGroup* file = FindDxfGroup(groups, 3);
  const DxfGroup* bigFont = FindDxfGroup(groups, 4);
  fileName_ = file ? file->text : std::wstring();
  bigFontFileName_ = bigFont ? bigFont->text : std::wstring();
  textSize_ = size;
  xScale_ = scale;
  obliquingAngle_ = oblique;
  flagBits_ = int(bits);
  const DxfGroup* tableFlags = FindDxfGroup(groups, 70);
  isShapeFile_ = tableFlags != nullptr && (tableFlags->integer & 1) != 0;
  return Zcad::eOk;
}
