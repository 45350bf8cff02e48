// Dictionaries: objects stored under names (compared without regard to case), in the order
// they were added. The named-objects dictionary and extension dictionaries are dictionaries.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/host/database/object.h"

class ZcDbDictionaryIterator;

class ZcDbDictionary : public ZcDbObject {
 public:
  const ZCHAR* dxfName() const override { return L"DICTIONARY"; }

  Zcad::ErrorStatus getAt(const ZCHAR* key, ZcDbObjectId& id) const;
  Zcad::ErrorStatus getAt(const ZCHAR* key, ZcDbObject*& object, ZcDb::OpenMode mode) const;
  template <class T>
  Zcad::ErrorStatus getAt(const ZCHAR* key, T*& object, ZcDb::OpenMode mode) const {
    object = nullptr;
    ZcDbObjectId id;
    if (Zcad::ErrorStatus status = getAt(key, id); status != Zcad::eOk) return status;
    return zcdbOpenObject(object, id, mode);
  }
  bool has(const ZCHAR* key) const;
  bool has(ZcDbObjectId id) const;
  int numEntries() const { return int(entries_.size()); }
  // The key of the object as a new text (release it with delete[]); eKeyNotFound when absent.
  Zcad::ErrorStatus nameAt(ZcDbObjectId id, ZCHAR*& key) const;
  // Stores the object under the key. A new object joins the drawing (owned by the dictionary)
  // and stays open for write; an object already under the key is erased and replaced.
  Zcad::ErrorStatus setAt(const ZCHAR* key, ZcDbObject* object, ZcDbObjectId& id);
  // Removes the entry (the object stays in the drawing, its owner cleared).
  Zcad::ErrorStatus remove(const ZCHAR* key);
  Zcad::ErrorStatus remove(const ZCHAR* key, ZcDbObjectId& id);
  Zcad::ErrorStatus remove(ZcDbObjectId id);
  Zcad::ErrorStatus setName(const ZCHAR* oldKey, const ZCHAR* newKey);
  ZcDbDictionaryIterator* newIterator() const;

  void dxfOutFields(DxfGroupList& groups) const override;
  Zcad::ErrorStatus dxfInFields(const DxfGroupList& groups) override;

  const std::vector<std::pair<std::wstring, ZcDbObjectId>>& entries() const { return entries_; }

 private:
  int indexOf(const ZCHAR* key) const;
  std::vector<std::pair<std::wstring, ZcDbObjectId>> entries_;
  // The position of each key (as NameKey folds it), made again on the first look-up after the
  // entries were removed, renamed or read: a drawing holds many thousands of entries.
  mutable std::unordered_map<std::wstring, std::size_t> positions_;
  mutable bool positionsValid_ = false;
};

// Walks a snapshot of the entries taken when the iterator was made.
class ZcDbDictionaryIterator {
 public:
  explicit ZcDbDictionaryIterator(std::vector<std::pair<std::wstring, ZcDbObjectId>> entries)
      : entries_(std::move(entries)) {}
  bool done() const { return index_ >= entries_.size(); }
  bool next() {
    ++index_;
    return !done();
  }
  const ZCHAR* name() const { return done() ? nullptr : entries_[index_].first.c_str(); }
  ZcDbObjectId objectId() const { return done() ? ZcDbObjectId() : entries_[index_].second; }
  Zcad::ErrorStatus getObject(ZcDbObject*& object, ZcDb::OpenMode mode) const {
    return zcdbOpenObject(object, objectId(), mode);
  }

 private:
  std::vector<std::pair<std::wstring, ZcDbObjectId>> entries_;
  std::size_t index_ = 0;
};

// Case-insensitive comparison of names, as the host compares keys and symbol names.
bool SameName(const std::wstring& a, const std::wstring& b);
// The name folded to one case: two names are the same name exactly when their keys are equal.
std::wstring NameKey(const std::wstring& name);
