#include "host/drawing_digest.h"

#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/host/database/drawing_file.h"

namespace {

using json = nlohmann::json;

bool IsReference(const json& group) {
  const int code = group.at(0).get<int>();
  return (code >= 330 && code <= 369) && group.at(1).is_number_integer();
}

// The handles of image definitions without a file that only dictionaries refer to.
std::set<std::int64_t> HelperDefinitions(const json& objects) {
  std::set<std::int64_t> candidates;
  for (const json& object : objects) {
    if (object.value("kind", "") != "IMAGEDEF") continue;
    for (const json& group : object.at("groups"))
      if (group.at(0) == 1 && group.at(1) == "") candidates.insert(object.at("handle").get<std::int64_t>());
  }
  for (const json& object : objects) {
    if (object.value("kind", "") == "DICTIONARY") continue;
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
  json doc = json::parse(WriteJsonDrawing(database));
  doc.erase("nextHandle");
  json& objects = doc.at("objects");
  std::set<std::int64_t> dropped = HelperDefinitions(objects);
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
  json kept = json::array();
  for (json& object : objects)
    if (dropped.count(object.at("handle").get<std::int64_t>()) == 0) kept.push_back(std::move(object));
  objects = std::move(kept);
  return std::hash<std::string>{}(doc.dump());
}
