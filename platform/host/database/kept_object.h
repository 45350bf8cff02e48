// Objects of the drawing's named-objects dictionary that another program's drawing file brought
// (records, variables, objects of kinds this database has no class for): kept as their DXF
// groups so that a save writes them back as they came.
#pragma once

#include <string>

#include "platform/host/database/object.h"

// Kinds are named in printable ASCII without blanks: a name with anything else (a NUL ends it
// short) names no kind.
bool IsDxfKindName(const std::wstring& kind);

// The keys of the named-objects dictionary whose objects the DXF writer makes itself: a file's
// own objects under them are not kept, but for the layouts of paper-space blocks of its own
// (beyond the drawing's paper space), which are kept under the layout dictionary's key.
bool IsDxfWriterDictionaryKey(const std::wstring& key);
inline constexpr const wchar_t* kLayoutDictionaryKey = L"ACAD_LAYOUT";

class ZcDbKeptObject : public ZcDbObject {
 public:
  explicit ZcDbKeptObject(std::wstring dxfName) : kind_(std::move(dxfName)) {}
  const ZCHAR* dxfName() const override { return kind_.c_str(); }
  // Its groups as the file gave them, subclass markers included; its handle, owner and reactors
  // left out. References to other objects are object ids.
  void dxfOutFields(DxfGroupList& groups) const override;
  // Refused (eInvalidInput) for a number that is not finite.
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

 private:
  std::wstring kind_;
  DxfGroupList groups_;
};
