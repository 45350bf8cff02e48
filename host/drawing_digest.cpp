#include "host/drawing_digest.h"

#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/host/database/drawing_json.h"

namespace {

using json = nlohmann::json;

bool IsReference(const json& group) {
  const int code = group.at(0).get<int>();
  return (code >= 330 && code <= 369) && group.at(1).is_number_integer();
}

bool IsErased(const json& object) { return object.value("erased", false); }

// The handles of erased objects: kept in the file for undo, they show the user nothing.
std::set<std::int64_t> ErasedObjects(const json& objects) {
  std::set<std::int64_t> erased;
  for (const json& object : objects)
    if (IsErased(object)) erased.insert(object.at("handle").get<std::int64_t>());
  return erased;
}

// The handles of image definitions without a file that only dictionaries and erased objects
// refer to.
std::set<std::int64_t> HelperDefinitions(const json& objects) {
  std::set<std::int64_t> candidates;
  for (const json& object : objects) {
    if (object.value("kind", "") != "IMAGEDEF") continue;
    for (const json& group : object.at("groups"))
      if (group.at(0) == 1 && group.at(1) == "") candidates.insert(object.at("handle").get<std::int64_t>());
  }
  for (const json& object : objects) {
    if (object.value("kind", "") == "DICTIONARY" || IsErased(object)) continue;
    for (const json& group : object.at("groups"))
      if (IsReference(group)) candidates.erase(group.at(1).get<std::int64_t>());
  }
  return candidates;
}

// Drops the dropped objects' entries (key and reference) from a dictionary's groups; answers
// whether entries were left.
bool DropEntries(json& groups, const std::set<std::int64_t>& dropped) {
  json kept = json::array();
  bool entries = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const json& group = groups[i];
    const bool key = group.at(0) == 3 && i + 1 < groups.size() && IsReference(groups[i + 1]);
    if (key && dropped.count(groups[i + 1].at(1).get<std::int64_t>()) != 0) {
      ++i;
      continue;
    }
    entries = entries || key;
    kept.push_back(group);
  }
  groups = std::move(kept);
  return entries;
}

}  // namespace

std::size_t DrawingDigest(const ZcDbDatabase& database) {
  // The document itself, not its text read back: the host takes a digest on every open and
  // save and at the end, so it costs little more than walking the drawing once.
  json doc = DrawingJsonDocument(database);
  doc.erase("nextHandle");
  json objects = std::move(doc.at("objects"));
  doc.erase("objects");
  std::set<std::int64_t> dropped = HelperDefinitions(objects);
  dropped.merge(ErasedObjects(objects));
  // Dictionaries emptied by the dropping go too, and their entries in their owners.
  for (bool more = !dropped.empty(); more;) {
    more = false;
    for (json& object : objects) {
      const std::int64_t handle = object.at("handle").get<std::int64_t>();
      if (object.value("kind", "") != "DICTIONARY" || dropped.count(handle) != 0) continue;
      if (!DropEntries(object.at("groups"), dropped) && object.at("owner") != 0) {
        dropped.insert(handle);
        more = true;
      }
    }
  }
  // The kept objects' texts hashed one by one and chained in order, so that no text of the
  // whole drawing is held at once.
  const std::hash<std::string> hash;
  std::size_t digest = hash(doc.dump());
  for (const json& object : objects)
    if (dropped.count(object.at("handle").get<std::int64_t>()) == 0)
      digest ^= hash(object.dump()) + 0x9e3779b97f4a7c15u + (digest << 6) + (digest >> 2);
  return digest;
}
