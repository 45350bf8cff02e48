// Symbol tables and their records: blocks (model space, paper space and user blocks), layers,
// line types and text styles. Names compare without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/host/database/geometry_types.h"
#include "platform/host/database/object.h"

class ZcDbEntity;
class ZcDbSortentsTable;
class ZcDbSymbolTableIterator;
class ZcDbBlockTableRecordIterator;

extern const ZCHAR* const ZCDB_MODEL_SPACE;  // "*Model_Space"
extern const ZCHAR* const ZCDB_PAPER_SPACE;  // "*Paper_Space"

class ZcCmColor {
 public:
  ZcCmColor() = default;
  std::uint16_t colorIndex() const { return index_; }
  Zcad::ErrorStatus setColorIndex(std::uint16_t index) {
    if (index > 257) return Zcad::eInvalidInput;
    index_ = index;
    return Zcad::eOk;
  }
  bool operator==(const ZcCmColor&) const = default;

 private:
  std::uint16_t index_ = 7;
};

class ZcDbSymbolTableRecord : public ZcDbObject {
 public:
  Zcad::ErrorStatus getName(const ZCHAR*& name) const;
  const std::wstring& name() const { return name_; }
  // Refused (eInvalidInput) for an empty name or one with a character names cannot hold.
  Zcad::ErrorStatus setName(const ZCHAR* name);
  void dxfOutFields(DxfGroupList& groups) const override;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

 private:
  std::wstring name_;
};

class ZcDbSymbolTable : public ZcDbObject {
 public:
  Zcad::ErrorStatus getAt(const ZCHAR* name, ZcDbObjectId& id, bool getErased = false) const;
  Zcad::ErrorStatus getIdAt(const ZCHAR* name, ZcDbObjectId& id, bool getErased = false) const {
    return getAt(name, id, getErased);
  }
  template <class T>
  Zcad::ErrorStatus getAt(const ZCHAR* name, T*& record, ZcDb::OpenMode mode,
                          bool openErased = false) const {
    record = nullptr;
    ZcDbObjectId id;
    if (Zcad::ErrorStatus status = getAt(name, id, openErased); status != Zcad::eOk) return status;
    return zcdbOpenObject(record, id, mode, openErased);
  }
  bool has(const ZCHAR* name) const;
  bool has(ZcDbObjectId id) const;
  // The record joins the drawing, owned by the table and open for write; eDuplicateKey when a
  // record of that name exists, eInvalidInput for a record without a name or of another kind.
  Zcad::ErrorStatus add(ZcDbSymbolTableRecord* record);
  Zcad::ErrorStatus add(ZcDbObjectId& id, ZcDbSymbolTableRecord* record);
  Zcad::ErrorStatus newIterator(ZcDbSymbolTableIterator*& iterator, bool atBeginning = true,
                                bool skipDeleted = true) const;
  const ZcDbObjectIdArray& recordIds() const { return records_; }

  void dxfOutFields(DxfGroupList& groups) const override;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

 protected:
  virtual bool acceptsRecord(const ZcDbSymbolTableRecord* record) const = 0;

 private:
  // The records under each name key (NameKey), in the table's order, and the set of records:
  // made again on the first look-up after a record of any table was renamed or the records
  // were read, so that a look-up takes constant time in a table of many thousands.
  struct NameIndex {
    std::unordered_map<std::wstring, std::vector<ZcDbObjectId>> byName;
    std::unordered_set<const ZcDbStub*> records;
    std::uint64_t renames = 0;
    bool valid = false;
  };
  const NameIndex& nameIndex() const;
  ZcDbObjectIdArray records_;
  mutable NameIndex index_;
};

// Walks a snapshot of ids taken when the iterator was made.
class ZcDbIdListIterator {
 public:
  ZcDbIdListIterator(ZcDbObjectIdArray ids, bool atBeginning)
      : ids_(std::move(ids)), index_(atBeginning ? 0 : ids_.size()) {}
  void start(bool atBeginning = true) { index_ = atBeginning ? 0 : ids_.size(); }
  bool done() const { return index_ >= ids_.size(); }
  void step(bool forward = true) {
    if (forward) ++index_;
    else index_ = index_ == 0 ? ids_.size() : index_ - 1;
  }

 protected:
  Zcad::ErrorStatus currentId(ZcDbObjectId& id) const {
    if (done()) return Zcad::eInvalidInput;
    id = ids_[index_];
    return Zcad::eOk;
  }

 private:
  ZcDbObjectIdArray ids_;
  std::size_t index_;
};

class ZcDbSymbolTableIterator : public ZcDbIdListIterator {
 public:
  using ZcDbIdListIterator::ZcDbIdListIterator;
  Zcad::ErrorStatus getRecordId(ZcDbObjectId& id) const { return currentId(id); }
  template <class T>
  Zcad::ErrorStatus getRecord(T*& record, ZcDb::OpenMode mode, bool openErased = false) const {
    record = nullptr;
    ZcDbObjectId id;
    if (Zcad::ErrorStatus status = getRecordId(id); status != Zcad::eOk) return status;
    return zcdbOpenObject(record, id, mode, openErased);
  }
};

class ZcDbBlockTableRecord : public ZcDbSymbolTableRecord {
 public:
  const ZCHAR* dxfName() const override { return L"BLOCK_RECORD"; }
  // The entity joins the drawing, owned by this block and open for write; it takes the
  // drawing's current layer when it has none.
  Zcad::ErrorStatus appendZcDbEntity(ZcDbEntity* entity);
  Zcad::ErrorStatus appendZcDbEntity(ZcDbObjectId& id, ZcDbEntity* entity);
  Zcad::ErrorStatus newIterator(ZcDbBlockTableRecordIterator*& iterator, bool atBeginning = true,
                                bool skipErased = true) const;
  // The draw-order table kept in the block's extension dictionary under "ACAD_SORTENTS",
  // opened in the mode; made (with the dictionary) when missing and createIfNecessary is set.
  Zcad::ErrorStatus getSortentsTable(ZcDbSortentsTable*& table, ZcDb::OpenMode mode,
                                     bool createIfNecessary = false);
  ZcGePoint3d origin() const { return origin_; }
  Zcad::ErrorStatus setOrigin(const ZcGePoint3d& origin);
  bool isLayout() const;
  const ZcDbObjectIdArray& entityIds() const { return entities_; }

  void dxfOutFields(DxfGroupList& groups) const override;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

 private:
  ZcDbObjectIdArray entities_;
  ZcGePoint3d origin_;
};

class ZcDbBlockTableRecordIterator : public ZcDbIdListIterator {
 public:
  using ZcDbIdListIterator::ZcDbIdListIterator;
  Zcad::ErrorStatus getEntityId(ZcDbObjectId& id) const { return currentId(id); }
  Zcad::ErrorStatus getEntity(ZcDbEntity*& entity, ZcDb::OpenMode mode, bool openErased = false) const;
};

class ZcDbLayerTableRecord : public ZcDbSymbolTableRecord {
 public:
  const ZCHAR* dxfName() const override { return L"LAYER"; }
  ZcCmColor color() const { return color_; }
  Zcad::ErrorStatus setColor(const ZcCmColor& color);
  ZcDbObjectId linetypeObjectId() const { return linetype_; }
  Zcad::ErrorStatus setLinetypeObjectId(ZcDbObjectId id);
  bool isFrozen() const { return frozen_; }
  Zcad::ErrorStatus setIsFrozen(bool value);
  bool isOff() const { return off_; }
  Zcad::ErrorStatus setIsOff(bool value);
  bool isLocked() const { return locked_; }
  Zcad::ErrorStatus setIsLocked(bool value);
  bool isHidden() const { return hidden_; }
  Zcad::ErrorStatus setIsHidden(bool value);
  bool VPDFLT() const { return frozenInNewViewports_; }
  Zcad::ErrorStatus setVPDFLT(bool value);

  // Group 6 names the line type; 70 holds frozen (1), frozen in new viewports (2) and locked
  // (4); a negative 62 means off; 290 0 marks a hidden layer.
  void dxfOutFields(DxfGroupList& groups) const override;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

 private:
  ZcCmColor color_;
  ZcDbObjectId linetype_;
  bool frozen_ = false, off_ = false, locked_ = false, hidden_ = false;
  bool frozenInNewViewports_ = false;
};

class ZcDbLinetypeTableRecord : public ZcDbSymbolTableRecord {
 public:
  const ZCHAR* dxfName() const override { return L"LTYPE"; }
  const std::wstring& comments() const { return comments_; }
  Zcad::ErrorStatus setComments(const ZCHAR* text);
  int numDashes() const { return int(dashes_.size()); }
  double dashLengthAt(int i) const { return dashes_[std::size_t(i)]; }
  Zcad::ErrorStatus setDashes(const std::vector<double>& dashes);
  // Per dash its complex element as DXF groups (74 flags, 75 shape number, 46 scale, 50 rotation,
  // 44 and 45 offset, 9 text); empty for a plain dash.
  DxfGroupList elementAt(int i) const {
    return std::size_t(i) < elements_.size() ? elements_[std::size_t(i)] : DxfGroupList();
  }
  Zcad::ErrorStatus setElements(const std::vector<DxfGroupList>& elements);
  double patternLength() const;

  void dxfOutFields(DxfGroupList& groups) const override;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

 private:
  std::wstring comments_;
  std::vector<double> dashes_;
  std::vector<DxfGroupList> elements_;
};

class ZcDbTextStyleTableRecord : public ZcDbSymbolTableRecord {
 public:
  const ZCHAR* dxfName() const override { return L"STYLE"; }
  const std::wstring& fileName() const { return fileName_; }
  Zcad::ErrorStatus setFileName(const ZCHAR* name);
  const std::wstring& bigFontFileName() const { return bigFontFileName_; }
  Zcad::ErrorStatus setBigFontFileName(const ZCHAR* name);
  double textSize() const { return textSize_; }
  Zcad::ErrorStatus setTextSize(double size);
  double xScale() const { return xScale_; }
  Zcad::ErrorStatus setXScale(double scale);
  double obliquingAngle() const { return obliquingAngle_; }
  Zcad::ErrorStatus setObliquingAngle(double angle);
  int flagBits() const { return flagBits_; }  // 2 backwards, 4 upside down
  Zcad::ErrorStatus setFlagBits(int bits);
  // The record names a file of shapes (flag 1 of the table's group 70), not a text font.
  bool isShapeFile() const { return isShapeFile_; }
  Zcad::ErrorStatus setIsShapeFile(bool shapes);
  // The TrueType face the style names (an empty typeface: none, the style uses its SHX files).
  // charset is the system's numbering (1 the default set); pitchAndFamily ORs pitch and family.
  Zcad::ErrorStatus font(std::wstring& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
  Zcad::ErrorStatus setFont(const ZCHAR* typeface, bool bold, bool italic, int charset, int pitchAndFamily);

  void dxfOutFields(DxfGroupList& groups) const override;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

 private:
  std::wstring fileName_ = L"txt";
  std::wstring bigFontFileName_;
  double textSize_ = 0, xScale_ = 1, obliquingAngle_ = 0;
  int flagBits_ = 0;
  bool isShapeFile_ = false;
  std::wstring typeface_;
  bool bold_ = false, italic_ = false;
  int charset_ = 1, pitchAndFamily_ = 0;
};

// A table that holds records of one kind.
template <class Record>
class ZcDbSymbolTableOf : public ZcDbSymbolTable {
 protected:
  bool acceptsRecord(const ZcDbSymbolTableRecord* record) const override {
    return dynamic_cast<const Record*>(record) != nullptr;
  }
};

class ZcDbBlockTable : public ZcDbSymbolTableOf<ZcDbBlockTableRecord> {
 public:
  const ZCHAR* dxfName() const override { return L"BLOCK_TABLE"; }
};

class ZcDbLayerTable : public ZcDbSymbolTableOf<ZcDbLayerTableRecord> {
 public:
  const ZCHAR* dxfName() const override { return L"LAYER_TABLE"; }
};

class ZcDbLinetypeTable : public ZcDbSymbolTableOf<ZcDbLinetypeTableRecord> {
 public:
  const ZCHAR* dxfName() const override { return L"LTYPE_TABLE"; }
};

class ZcDbTextStyleTable : public ZcDbSymbolTableOf<ZcDbTextStyleTableRecord> {
 public:
  const ZCHAR* dxfName() const override { return L"STYLE_TABLE"; }
};
