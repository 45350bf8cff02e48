#include "vectorize/conversion_undo.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/host/database/entity_lists.h"
#include "platform/host/database/resbuf.h"

namespace {

using Name = std::array<std::int64_t, 2>;

struct WrittenEntity {
  Name name;
  bool erasedByUndo = false;
};

struct ConversionRecord {
  bool hasStart = false;  // false: the drawing had no entity before the conversion
  Name start{};           // handle, drawing; handles grow as entities are made
  std::vector<WrittenEntity> entities;
  ReditUndoMark mark;
  bool valid = false;
};

ConversionRecord Last;

bool Stands(const Name& name) {
  resbuf* list = zcdbEntGet(name.data());
  if (list == nullptr) return false;
  zcutRelRb(list);
  return true;
}

}  // namespace

void BeginConversionEntities() {
  Last = ConversionRecord{};
  zds_name last;
  Last.hasStart = zcdbEntLast(last) == RTNORM;
  if (Last.hasStart) Last.start = {last[0], last[1]};
}

void EndConversionEntities() {
  Last.entities.clear();
  zds_name current, next;
  int status = Last.hasStart ? zcdbEntNext(Last.start.data(), next) : zcdbEntNext(nullptr, next);
  // The walk goes on into paper space: only entities made after the start are the conversion's.
  while (status == RTNORM) {
    if (!Last.hasStart || next[0] > Last.start[0]) Last.entities.push_back({{next[0], next[1]}});
    current[0] = next[0];
    current[1] = next[1];
    status = zcdbEntNext(current, next);
  }
  Last.mark = ReditCurrentUndoMark();
  Last.valid = !Last.entities.empty();
}

bool ConversionIsLastChange(const ReditUndoMark& mark) { return Last.valid && Last.mark == mark; }

int ToggleConversionEntities(bool erase) {
  int changed = 0;
  for (WrittenEntity& entity : Last.entities) {
    if (erase ? !Stands(entity.name) : !entity.erasedByUndo) continue;
    if (zcdbEntDel(entity.name.data()) != RTNORM) continue;
    entity.erasedByUndo = erase;
    ++changed;
  }
  return changed;
}
