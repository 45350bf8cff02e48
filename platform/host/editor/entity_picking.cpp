/*
 * Lets a script choose entities of the working drawing by handle, by point or by box, and serves
 * both single picks and selection sets. Points and boxes are tested against each entity's extents,
 * not its exact geometry, and only in x and y. zcedEntSel and zcedNEntSelP return one entity,
 * while SelectFromScript is installed as the interactive selection and gathers many. Nothing is
 * cached: each pick walks the main entities again and reads the aperture from the system
 * variables, so edits and changed settings count at once.
 */
#include "platform/host/editor/entity_picking.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "platform/numbers/classic_numbers.h"

namespace {

// False when the object cannot be opened as an entity or has no extents; callers then skip it, so
// such an entity can be chosen by handle only. The entity is closed on both outcomes of the
// measurement, since one left open could block later commands from writing to it.
bool Extents(ZcDbObjectId id, ZcDbExtents& extents) {
  ZcDbEntity* entity = nullptr;
  if (zcdbOpenObject(entity, id, ZcDb::kForRead) != Zcad::eOk) return false;
  bool measured = entity->getGeomExtents(extents) == Zcad::eOk && !extents.isEmpty();
  entity->close();
  return measured;
}

// Half the width of the pick square, in drawing units. With PICKBOX 3 and VIEWSIZE 300 it is 3 *
// 300 / 600 = 1.5, so a point up to 1.5 units outside the extents still hits.
double Aperture() {
  std::wstring size = jovhost::SysVarAsText(L"VIEWSIZE");
  std::wstring box = jovhost::SysVarAsText(L"PICKBOX");
  return ReadDecimal(box.c_str(), nullptr) * ReadDecimal(size.c_str(), nullptr) / 600.0;
}

// The last entity in drawing order whose widened extents hold the point; null when none.
ZcDbObjectId PickAt(const double* p) {
  ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
  if (db == nullptr) return ZcDbObjectId();
  double a = Aperture();
  ZcDbObjectId picked;
  // The loop runs to the end without a break: a later hit overwrites an earlier one, which is how
  // the last drawn entity wins where several overlap.
  for (const ZcDbObjectId& id : MainEntityIds(db)) {
    ZcDbExtents e;
    if (Extents(id, e) && p[0] >= e.minPoint.x - a && p[0] <= e.maxPoint.x + a &&
        p[1] >= e.minPoint.y - a && p[1] <= e.maxPoint.y + a)
      picked = id;
  }
  return picked;
}

// Skips the first character without checking it, so callers pass text that starts with "#". "#1F"
// gives handle 31, while "#1G" is refused because the number must reach the end of the text.
ZcDbObjectId ByHandle(const std::wstring& text) {
  ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
  // The limits allow the mark plus 1 to 16 hexadecimal digits, the most that a 64-bit handle can
  // hold.
  if (db == nullptr || text.size() < 2 || text.size() > 17) return ZcDbObjectId();
  wchar_t* end = nullptr;
  std::uint64_t handle = std::wcstoull(text.c_str() + 1, &end, 16);
  if (*end != 0) return ZcDbObjectId();
  ZcDbObjectId id = db->idFromHandle(handle);
  ZcDbEntity* entity = nullptr;
  // A handle may belong to an object that is not an entity. The trial open filters those out, and
  // the entity is closed again at once because only its id is needed.
  if (id.isNull() || zcdbOpenObject(entity, id, ZcDb::kForRead) != Zcad::eOk) return ZcDbObjectId();
  entity->close();
  return id;
}

// Entities wholly inside (window) or touching (crossing) the box of two corners.
ZcDbObjectIdArray InBox(const double* c1, const double* c2, bool crossing) {
  ZcDbObjectIdArray found;
  ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
  if (db == nullptr) return found;
  // Sorting the coordinates lets the two corners come in any order.
  double x0 = std::min(c1[0], c2[0]), x1 = std::max(c1[0], c2[0]);
  double y0 = std::min(c1[1], c2[1]), y1 = std::max(c1[1], c2[1]);
  for (const ZcDbObjectId& id : MainEntityIds(db)) {
    ZcDbExtents e;
    if (!Extents(id, e)) continue;
    // Edges count in both tests. For a box from 0,0 to 10,10, extents from 5,5 to 15,15 are
    // touching but not inside, so only a crossing box finds them.
    bool inside =
        e.minPoint.x >= x0 && e.maxPoint.x <= x1 && e.minPoint.y >= y0 && e.maxPoint.y <= y1;
    bool touching =
        e.maxPoint.x >= x0 && e.minPoint.x <= x1 && e.maxPoint.y >= y0 && e.minPoint.y <= y1;
    if (crossing ? touching : inside) found.push_back(id);
  }
  return found;
}

// The entity an answer picks: by handle, or at the point; null for a miss.
ZcDbObjectId Picked(const std::wstring& handle, const double* point) {
  return handle.empty() ? PickAt(point) : ByHandle(handle);
}

int NameOf(ZcDbObjectId id, zds_name entity) {
  return zcdbGetZdsName(entity, id) == Zcad::eOk ? RTNORM : RTERROR;
}

// Adds without repeating an entity already chosen.
void AddChosen(ZcDbObjectIdArray& chosen, const ZcDbObjectIdArray& more) {
  for (const ZcDbObjectId& id : more) {
    bool known = false;
    for (const ZcDbObjectId& have : chosen) known = known || have == id;
    if (!known) chosen.push_back(id);
  }
}

// "W x,y x,y" or "C x,y x,y": true with the entities of the box; false for other text.
bool ByWindow(const std::wstring& text, ZcDbObjectIdArray& found) {
  if (text.size() < 3 || text[1] != L' ' ||
      (text[0] != L'W' && text[0] != L'w' && text[0] != L'C' && text[0] != L'c'))
    return false;
  // In "C 0,0 10,5" the rest is "0,0 10,5", split at its first blank into the two corners. found
  // is written only when both parse; otherwise the caller tries the text as a handle or a point.
  std::wstring rest = text.substr(2);
  std::size_t blank = rest.find(L' ');
  zds_point c1, c2;
  if (blank == std::wstring::npos || !jovhost::ParseScriptPoint(rest.substr(0, blank), c1) ||
      !jovhost::ParseScriptPoint(rest.substr(blank + 1), c2))
    return false;
  found = InBox(c1, c2, text[0] == L'C' || text[0] == L'c');
  return true;
}

// The selection the editor owns for zcedSSGet: modes "" and ":S" ask; "W" and "C" take the
// corners handed in.
int SelectFromScript(const ZCHAR* mode, const void* point1, const void* point2,
                     ZcDbObjectIdArray& chosen) {
  // A leading underscore is dropped and case is ignored, so "_w" and "W" are the same mode.
  std::wstring m = mode != nullptr ? mode : L"";
  if (!m.empty() && m[0] == L'_') m.erase(0, 1);
  for (wchar_t& c : m) c = static_cast<wchar_t>(std::towupper(c));
  if (m == L"W" || m == L"C") {
    if (point1 == nullptr || point2 == nullptr) return RTERROR;
    // The box result replaces what chosen held, and an empty box still returns RTNORM; the caller
    // has to look at the array.
    chosen =
        InBox(static_cast<const double*>(point1), static_cast<const double*>(point2), m == L"C");
    return RTNORM;
  }
  bool single = m == L":S";
  if (!m.empty() && !single) return RTERROR;
  for (;;) {
    jovhost::Answer line = jovhost::NextAnswer();
    jovhost::TranscriptWrite(L"\nSelect objects: ");
    if (line.kind != jovhost::Answer::kText) {
      jovhost::TranscriptEcho(L"*Cancel*");
      jovhost::NoteInputCancelled();
      return RTCAN;
    }
    jovhost::TranscriptEcho(line.text);
    // The empty line ends the selection, and this test must stay ahead of the look at the first
    // character below.
    if (line.text.empty()) return RTNORM;
    ZcDbObjectIdArray found;
    zds_point point;
    if (!ByWindow(line.text, found)) {
      ZcDbObjectId id;
      if (line.text[0] == L'#')
        id = ByHandle(line.text);
      else if (jovhost::ParseScriptPoint(line.text, point))
        id = PickAt(point);
      // A miss or unreadable text leaves found empty. It is reported as "0 found, 0 new" and the
      // question is asked again.
      if (!id.isNull()) found.push_back(id);
    }
    // The count before adding separates found from new: a box holding two entities, one of them
    // already chosen, prints "2 found, 1 new".
    std::size_t before = chosen.size();
    AddChosen(chosen, found);
    jovhost::TranscriptNote(L"\n" + std::to_wstring(found.size()) + L" found, " +
                            std::to_wstring(chosen.size() - before) + L" new");
    if (single && !chosen.empty()) return RTNORM;
  }
}

// The initialiser of this constant installs the selection function, so no other code here has to
// call a set-up routine.
const bool kSelectionInstalled = (SetInteractiveSelection(SelectFromScript), true);

}  // namespace

int zcedEntSel(const ZCHAR* prompt, zds_name entity, zds_point point) {
  std::wstring handle;
  zds_point at = {0, 0, 0};
  int status = jovhost::AskPick(prompt != nullptr ? prompt : L"\nSelect object: ", handle, at);
  // Enter and a miss give the same status, so the caller cannot tell them apart. Cancel and
  // keyword statuses pass through, and point is left untouched in all these cases.
  if (status == RTNONE) return RTERROR;
  if (status != RTNORM) return status;
  ZcDbObjectId id = Picked(handle, at);
  if (id.isNull()) return RTERROR;
  if (point != nullptr)
    for (int i = 0; i < 3; ++i) point[i] = at[i];
  return NameOf(id, entity);
}

int zcedNEntSelP(const ZCHAR* prompt, zds_name entity, zds_point point, int pickFlag,
                 zds_matrix transform, resbuf** containers) {
  // Both outputs are set before anything can fail, so they hold defined values on every return.
  if (transform != nullptr)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) transform[r][c] = r == c ? 1.0 : 0.0;
  if (containers != nullptr) *containers = nullptr;
  // With pickFlag set, point is an input and must not be null; without it, point is an output and
  // may be.
  if (!pickFlag) return zcedEntSel(prompt, entity, point);
  ZcDbObjectId id = PickAt(point);
  return id.isNull() ? RTERROR : NameOf(id, entity);
}
