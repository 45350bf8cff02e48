/*
 * Keeps an insertion-ordered list of name and object id pairs and finds entries by case-folded
 * name. Look-ups by key go through indexOf, which rebuilds a folded-key map whenever
 * positionsValid_ is false. Methods that shift, rename or replace entries must therefore clear
 * that flag, while setAt extends a valid map itself. Entries whose object is erased stay in the
 * list, but getAt and newIterator pass over them.
 */
#include "platform/host/database/dictionary.h"

#include <cwctype>
#include <cwchar>

#include "platform/host/database/database.h"
#include "platform/host/database/object_access.h"

// Folds character by character just as NameKey does, so both agree on which names are equal; the
// lengths can be compared first because folding never changes them.
bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towupper(wint_t(a[i])) != std::towupper(wint_t(b[i]))) return false;
  return true;
}

std::wstring NameKey(const std::wstring& name) {
  std::wstring key(name);
  for (wchar_t& c : key) c = wchar_t(std::towupper(wint_t(c)));
  return key;
}

// Answers -1 for a null or unknown key. It also finds entries whose object is erased, so callers
// that need a live object must check for that.
int ZcDbDictionary::indexOf(const ZCHAR* key) const {
  if (!key) return -1;
  if (!positionsValid_) {
    positions_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) positions_.try_emplace(NameKey(entries_[i].first), i);
    positionsValid_ = true;
  }
  const auto found = positions_.find(NameKey(key));
  return found == positions_.end() ? -1 : int(found->second);
}

Zcad::ErrorStatus ZcDbDictionary::getAt(const ZCHAR* key, ZcDbObjectId& id) const {
  id = ZcDbObjectId();
  int i = indexOf(key);
  if (i < 0) return Zcad::eKeyNotFound;
  id = entries_[std::size_t(i)].second;
  // An erased object counts as absent here, though its entry still holds the key and setAt will
  // reuse that place.
  if (id.isErased()) {
    id = ZcDbObjectId();
    return Zcad::eKeyNotFound;
  }
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDictionary::getAt(const ZCHAR* key, ZcDbObject*& object,
                                        ZcDb::OpenMode mode) const {
  object = nullptr;
  ZcDbObjectId id;
  if (Zcad::ErrorStatus status = getAt(key, id); status != Zcad::eOk) return status;
  return zcdbOpenObject(object, id, mode);
}

bool ZcDbDictionary::has(const ZCHAR* key) const {
  ZcDbObjectId id;
  return getAt(key, id) == Zcad::eOk;
}

// Compares ids only, so unlike the look-up by key it also answers true for an erased object's
// entry.
bool ZcDbDictionary::has(ZcDbObjectId id) const {
  for (const auto& entry : entries_)
    if (entry.second == id) return true;
  return false;
}

Zcad::ErrorStatus ZcDbDictionary::nameAt(ZcDbObjectId id, ZCHAR*& key) const {
  key = nullptr;
  for (const auto& entry : entries_) {
    if (entry.second != id) continue;
    // The extra character holds the terminating null, which the copy below takes along.
    key = new ZCHAR[entry.first.size() + 1];
    std::wmemcpy(key, entry.first.c_str(), entry.first.size() + 1);
    return Zcad::eOk;
  }
  return Zcad::eKeyNotFound;
}

Zcad::ErrorStatus ZcDbDictionary::setAt(const ZCHAR* key, ZcDbObject* object, ZcDbObjectId& id) {
  id = ZcDbObjectId();
  if (!key || !*key) return Zcad::eInvalidKey;
  if (!object) return Zcad::eNullObjectPointer;
  ZcDbDatabase* db = database();
  if (!db) return Zcad::eNotInDatabase;
  // Checked before the object joins the database, so a refused write leaves a new object outside
  // it.
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  if (object->objectId().isNull()) {
    if (Zcad::ErrorStatus status = db->addZcDbObject(id, object); status != Zcad::eOk)
      return status;
  } else if (object->database() != db) {
    return Zcad::eWrongDatabase;
  }
  id = object->objectId();
  ZcDbObjectAccess::setOwner(object, objectId());
  int i = indexOf(key);
  if (i >= 0) {
    ZcDbObjectId old = entries_[std::size_t(i)].second;
    // The entry keeps its place and its first spelling: storing under "WALLS" when "Walls" exists
    // changes only the id.
    entries_[std::size_t(i)].second = id;
    ZcDbObject* replaced = nullptr;
    // Storing the same object again under its key must not erase it, hence the comparison of ids.
    if (old != id && zcdbOpenObject(replaced, old, ZcDb::kForWrite) == Zcad::eOk) {
      replaced->erase();
      replaced->close();
    }
  } else {
    entries_.emplace_back(key, id);
    // Appending moves no other entry, so a valid map needs just one more position instead of a
    // full rebuild.
    if (positionsValid_) positions_.try_emplace(NameKey(key), entries_.size() - 1);
  }
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDictionary::remove(const ZCHAR* key) {
  ZcDbObjectId id;
  return remove(key, id);
}

Zcad::ErrorStatus ZcDbDictionary::remove(const ZCHAR* key, ZcDbObjectId& id) {
  id = ZcDbObjectId();
  int i = indexOf(key);
  if (i < 0) return Zcad::eKeyNotFound;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  id = entries_[std::size_t(i)].second;
  entries_.erase(entries_.begin() + i);
  // Entries after the removed one move down by one: with three entries, removing position 0 turns
  // 1 and 2 into 0 and 1.
  positionsValid_ = false;
  if (id.isValid()) ZcDbObjectAccess::setOwner(id.stub()->object.get(), ZcDbObjectId());
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDictionary::remove(ZcDbObjectId id) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].second != id) continue;
    ZcDbObjectId removed;
    // The key points into the entry about to be erased; the called method uses it only for the
    // look-up, before erasing.
    return remove(entries_[i].first.c_str(), removed);
  }
  return Zcad::eKeyNotFound;
}

Zcad::ErrorStatus ZcDbDictionary::setName(const ZCHAR* oldKey, const ZCHAR* newKey) {
  if (!newKey || !*newKey) return Zcad::eInvalidKey;
  int i = indexOf(oldKey);
  if (i < 0) return Zcad::eKeyNotFound;
  int clash = indexOf(newKey);
  // A clash with the entry itself is allowed, so "walls" can become "Walls".
  if (clash >= 0 && clash != i) return Zcad::eDuplicateKey;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  entries_[std::size_t(i)].first = newKey;
  positionsValid_ = false;
  return Zcad::eOk;
}

// The caller owns the returned iterator. It can hold fewer entries than numEntries reports, since
// erased objects are left out.
ZcDbDictionaryIterator* ZcDbDictionary::newIterator() const {
  std::vector<std::pair<std::wstring, ZcDbObjectId>> live;
  for (const auto& entry : entries_)
    if (!entry.second.isErased()) live.push_back(entry);
  return new ZcDbDictionaryIterator(std::move(live));
}

void ZcDbDictionary::dxfOutFields(DxfGroupList& groups) const {
  for (const auto& entry : entries_) {
    groups.push_back(DxfText(3, entry.first));
    groups.push_back(DxfId(350, entry.second));
  }
}

// Expects each key (3) to be followed by its id (350 or 360) before the next key; other codes are
// ignored. Pairs gather in a local list, so a failure leaves the present entries untouched.
Zcad::ErrorStatus ZcDbDictionary::dxfInFields(const DxfGroupList& groups) {
  std::vector<std::pair<std::wstring, ZcDbObjectId>> entries;
  std::unordered_set<std::wstring> keys;
  std::wstring key;
  bool haveKey = false;
  for (const DxfGroup& g : groups) {
    if (g.code == 3) {
      if (haveKey || g.text.empty()) return Zcad::eBadDxfSequence;
      key = g.text;
      haveKey = true;
    } else if (g.code == 350 || g.code == 360) {
      if (!haveKey || g.id.isNull()) return Zcad::eBadDxfSequence;
      // Keys are compared folded, so "A" and "a" in one list give eDuplicateKey.
      if (!keys.insert(NameKey(key)).second) return Zcad::eDuplicateKey;
      entries.emplace_back(key, g.id);
      haveKey = false;
    }
  }
  // A last key without an id is an incomplete pair.
  if (haveKey) return Zcad::eBadDxfSequence;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  entries_ = std::move(entries);
  positionsValid_ = false;
  return Zcad::eOk;
}
