/*
 * Turns handles written as text into object ids and carries the objects under a file's root
 * dictionary into the drawing. KeepNamedObjects indexes the file's objects by handle, walks the
 * root's entries, and places each object with whatever its dictionary entries name. The map from
 * file handles to ids is shared throughout: references are resolved through it and each placed
 * object is added to it. Since an object may refer to one placed later, kept objects are filled a
 * second time at the end.
 */
#include "platform/host/database/dxf_named_objects.h"

#include <cwchar>
#include <memory>
#include <set>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/kept_object.h"
#include "platform/host/database/object_factory.h"
#include "platform/host/database/symbol_tables.h"

// The whole trimmed text must be hexadecimal: " 2A " gives 42, while "2G" gives 0. Callers
// therefore treat 0 as no handle.
std::uint64_t DxfHandleValue(const std::wstring& text) {
  const std::size_t first = text.find_first_not_of(L" \t\r");
  if (first == std::wstring::npos) return 0;
  const std::wstring digits = text.substr(first, text.find_last_not_of(L" \t\r") - first + 1);
  wchar_t* end = nullptr;
  const unsigned long long value = std::wcstoull(digits.c_str(), &end, 16);
  return end == nullptr || *end != L'\0' ? 0 : value;
}

DxfGroupList ResolvedDxfReferences(const DxfGroupList& groups, const std::map<std::uint64_t, ZcDbObjectId>& objects) {
  DxfGroupList resolved;
  for (DxfGroup g : groups) {
    if (g.kind() == ResbufValueKind::kName && g.id.isNull()) {
      const auto found = objects.find(DxfHandleValue(g.text));
      // The group is dropped whole, so no null reference stands in for an object that was not
      // read.
      if (found == objects.end()) continue;
      g.id = found->second;
      g.text.clear();
    }
    resolved.push_back(std::move(g));
  }
  return resolved;
}

// The key stays current until the next group 3, and a handle before the first key is skipped.
// Groups 3 "A", 350 "1F" give the entry A with 31.
std::vector<std::pair<std::wstring, std::uint64_t>> DxfDictionaryEntries(const DxfGroupList& groups) {
  std::vector<std::pair<std::wstring, std::uint64_t>> entries;
  std::wstring key;
  for (const DxfGroup& g : groups) {
    if (g.code == 3) key = g.text;
    else if ((g.code == 350 || g.code == 360) && !key.empty()) entries.emplace_back(key, DxfHandleValue(g.text));
  }
  return entries;
}

const SetAsideObject* DxfRootDictionary(const std::vector<SetAsideObject>& fileObjects) {
  for (const SetAsideObject& object : fileObjects)
    if (object.kind == L"DICTIONARY") return &object;
  return nullptr;
}

std::map<std::uint64_t, std::wstring> DxfImageDefinitionKeys(const std::vector<SetAsideObject>& fileObjects) {
  std::map<std::uint64_t, std::wstring> keys;
  const SetAsideObject* root = DxfRootDictionary(fileObjects);
  if (!root) return keys;
  for (const auto& [key, handle] : DxfDictionaryEntries(root->groups)) {
    if (key != L"ACAD_IMAGE_DICT") continue;
    // The image dictionary is found by its handle among the file's objects; try_emplace keeps the
    // first key of a definition.
    for (const SetAsideObject& object : fileObjects)
      if (object.kind == L"DICTIONARY" && DxfHandleValue(object.handle) == handle)
        for (const auto& [imageKey, definition] : DxfDictionaryEntries(object.groups)) keys.try_emplace(definition, imageKey);
    break;
  }
  return keys;
}

namespace {

// Works for a single run of keep(). It holds references to the caller's database, object list and
// map, which must outlive it.
class NamedObjectKeeper {
 public:
  NamedObjectKeeper(ZcDbDatabase& db, const std::vector<SetAsideObject>& fileObjects,
                    std::map<std::uint64_t, ZcDbObjectId>& objects)
      : db_(db), fileObjects_(fileObjects), objects_(objects) {
    // Handle 0 stays out of the index, so an unreadable reference finds nothing. For a repeated
    // handle the first object stands.
    for (std::size_t i = 0; i < fileObjects.size(); ++i)
      if (const std::uint64_t handle = DxfHandleValue(fileObjects[i].handle); handle != 0) byHandle_.emplace(handle, i);
  }

  void keep() {
    const SetAsideObject* root = DxfRootDictionary(fileObjects_);
    if (!root) return;
    // Marking the root first stops an entry that points back to it from placing it inside itself.
    visiting_.insert(DxfHandleValue(root->handle));
    for (const auto& [key, handle] : DxfDictionaryEntries(root->groups)) {
      if (key == kLayoutDictionaryKey) keepLayouts(handle);
      else if (!IsDxfWriterDictionaryKey(key)) place(db_.namedObjectsDictionaryId(), key, handle);
    }
    // References among the kept objects resolve once all are made.
    for (const auto& [id, index] : kept_) {
      ZcDbObject* object = nullptr;
      if (zcdbOpenObject(object, id, ZcDb::kForWrite) != Zcad::eOk) continue;
      // In place() references to objects not yet made were dropped, so the groups are read again
      // now that the map is complete. An object that refuses them is erased.
      if (object->dxfInFields(ResolvedDxfReferences(fileObjects_[index].groups, objects_)) != Zcad::eOk)
        object->erase();
      object->close();
    }
  }

 private:
  // The layouts of the file's layout dictionary that show blocks of their own, not the drawing's
  // model or paper space (whose layouts the DXF writer makes), in a layout dictionary of the
  // drawing's.
  void keepLayouts(std::uint64_t dictionaryHandle) {
    const auto dictionary = byHandle_.find(dictionaryHandle);
    if (dictionary == byHandle_.end() || !visiting_.insert(dictionaryHandle).second) return;
    ZcDbObjectId layouts;
    for (const auto& [key, handle] : DxfDictionaryEntries(fileObjects_[dictionary->second].groups)) {
      const auto layout = byHandle_.find(handle);
      if (layout == byHandle_.end() || !ShowsBlockOfItsOwn(fileObjects_[layout->second])) continue;
      // The dictionary is asked for only once a layout qualifies, so a file without such layouts
      // adds no empty one.
      if (layouts.isNull() && !(layouts = layoutDictionary()).isValid()) return;
      place(layouts, key, handle);
    }
  }

  // Whether the layout's block (group 330 after its subclass markers) is one of the file's blocks
  // other than the model and paper space.
  bool ShowsBlockOfItsOwn(const SetAsideObject& layout) const {
    // The first group 330 decides; later ones are not looked at.
    for (const DxfGroup& g : layout.groups) {
      if (g.code != 330) continue;
      const auto block = objects_.find(DxfHandleValue(g.text));
      auto* record = block == objects_.end() || !block->second.isValid()
                         ? nullptr
                         : dynamic_cast<ZcDbBlockTableRecord*>(block->second.stub()->object.get());
      return record != nullptr && !record->isLayout();
    }
    return false;
  }

  // The drawing's layout dictionary, made now; null when it cannot be.
  ZcDbObjectId layoutDictionary() {
    ZcDbDictionary* named = nullptr;
    if (zcdbOpenObject(named, db_.namedObjectsDictionaryId(), ZcDb::kForWrite) != Zcad::eOk) return ZcDbObjectId();
    ZcDbObjectId id;
    if (named->getAt(kLayoutDictionaryKey, id) != Zcad::eOk) {
      // An existing dictionary is used as it is. A new one passes to the database when setAt
      // succeeds and is closed; otherwise it is still ours to delete.
      auto* made = new ZcDbDictionary;
      if (named->setAt(kLayoutDictionaryKey, made, id) == Zcad::eOk) made->close();
      else delete made;
    }
    named->close();
    return id;
  }

  // The file's object of the handle under the key of the dictionary, with what it names.
  void place(ZcDbObjectId dictionaryId, const std::wstring& key, std::uint64_t handle) {
    const auto found = byHandle_.find(handle);
    // Handles stay marked even when placing fails. This ends cycles, and an object named under two
    // keys is placed at most once.
    if (found == byHandle_.end() || !visiting_.insert(handle).second) return;
    const SetAsideObject& source = fileObjects_[found->second];
    std::unique_ptr<ZcDbObject> made = NewObjectOfKind(source.kind);
    // Entities are not placed in dictionaries.
    if (made && dynamic_cast<ZcDbEntity*>(made.get())) return;
    if (!made && IsDxfKindName(source.kind)) made = std::make_unique<ZcDbKeptObject>(source.kind);
    if (!made) return;
    const bool dictionary = dynamic_cast<ZcDbDictionary*>(made.get()) != nullptr;
    // A dictionary skips this step because its entries are placed one by one below, once it has an
    // id.
    if (!dictionary && made->dxfInFields(ResolvedDxfReferences(source.groups, objects_)) != Zcad::eOk) return;
    ZcDbDictionary* owner = nullptr;
    if (zcdbOpenObject(owner, dictionaryId, ZcDb::kForWrite) != Zcad::eOk) return;
    ZcDbObjectId id;
    // An entry the drawing already has wins. Until setAt succeeds, the unique_ptr still frees the
    // object on return.
    const bool placed = !owner->has(key.c_str()) && owner->setAt(key.c_str(), made.get(), id) == Zcad::eOk;
    owner->close();
    if (!placed) return;
    // The database owns the object now. It is closed before the recursion below opens it for
    // writing as the owner of its entries.
    made.release()->close();
    objects_[handle] = id;
    if (dynamic_cast<ZcDbKeptObject*>(id.stub()->object.get())) kept_.emplace_back(id, found->second);
    if (dictionary)
      for (const auto& [entryKey, entryHandle] : DxfDictionaryEntries(source.groups)) place(id, entryKey, entryHandle);
  }

  ZcDbDatabase& db_;
  const std::vector<SetAsideObject>& fileObjects_;
  std::map<std::uint64_t, ZcDbObjectId>& objects_;
  std::map<std::uint64_t, std::size_t> byHandle_;
  // Handles already taken up, whether or not their objects were placed.
  std::set<std::uint64_t> visiting_;
  // Kept objects with their index in fileObjects_, for the second filling in keep().
  std::vector<std::pair<ZcDbObjectId, std::size_t>> kept_;
};

}  // namespace

// The map must already hold the file's blocks, as a layout is kept only if its block is found
// there.
void KeepNamedObjects(ZcDbDatabase& db, const std::vector<SetAsideObject>& fileObjects,
                      std::map<std::uint64_t, ZcDbObjectId>& objects) {
  NamedObjectKeeper(db, fileObjects, objects).keep();
}
