/*
 * Edits vector entities the user picks: gives arcs and circles one radius or centre, raises
 * contour polylines step by step, joins, trims and straightens lines, and erases triangular
 * solids. The commands follow one path: select or pick, read the entity's group list, then either
 * change a group and hand the list back or type a host command. The structs at the top own the
 * lists, sets and variables, so an early return frees or restores them. CalikeDiameterMode,
 * SkewTolerance and TriangleSolidSet keep their values between runs.
 */
#include "commands/vector_cleanup.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>

#include "frame/dcl_dialogs.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/system_variable_exchange.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/intersections.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/entity_picking.h"
#include "platform/host/editor/host_commands.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/sysvars.h"
#include "raster/picture/geometry/geo_lines.h"

std::int32_t CalikeDiameterMode = 0;
double SkewTolerance = 1;
// Owned by SelectSolids: it frees the set at its next run, so a caller uses the set but does not
// free it.
zds_name TriangleSolidSet = {0, 0};

namespace {

constexpr int kNoZeroNoNegative = RSG_NOZERO | RSG_NONEG;
constexpr int kNoEmptyNoZero = RSG_NONULL | RSG_NOZERO;
constexpr int kEndPointSnap = 1;
constexpr int kEndPointAndNearestSnap = 513;
constexpr double kDegreesPerRadian = 57.29577951308232;

// ---- Entity lists ----

struct EntityList {
  // A failed read leaves list null; group then finds nothing, and the point and real accessors
  // answer false.
  explicit EntityList(const zds_name entity) : list(zcdbEntGet(entity)) {}
  ~EntityList() { zcutRelRb(list); }
  EntityList(const EntityList&) = delete;
  EntityList& operator=(const EntityList&) = delete;

  // The first group with the code, as a pointer into the list, so it is valid while this object
  // lives.
  resbuf* group(int code) const {
    for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
      if (rb->restype == code) return rb;
    return nullptr;
  }
  std::wstring type() const {
    const resbuf* kind = group(RTDXF0);
    std::wstring text = kind != nullptr && kind->resval.rstring != nullptr ? kind->resval.rstring : L"";
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
  }
  bool point(int code, zds_point out) const {
    const resbuf* rb = group(code);
    if (rb == nullptr) return false;
    for (int i = 0; i < 3; ++i) out[i] = rb->resval.rpoint[i];
    return true;
  }
  // Sets a real group and hands the list to the database.
  bool setReal(int code, double value) {
    resbuf* rb = group(code);
    if (rb == nullptr) return false;
    rb->resval.rreal = value;
    return zcdbEntMod(list) == RTNORM;
  }

  resbuf* list;
};

bool SameName(const zds_name a, const zds_name b) { return a[0] == b[0] && a[1] == b[1]; }

// ---- Host state kept around a command ----

// The variable named by main prompt 262 is held at 0 while a command types host commands and set
// to 1 when it ends.
class HostEchoOff {
 public:
  HostEchoOff() { ExchangeSysVar(0); }
  ~HostEchoOff() { ExchangeSysVar(1); }
  HostEchoOff(const HostEchoOff&) = delete;
  HostEchoOff& operator=(const HostEchoOff&) = delete;
};

void SetShortVar(const wchar_t* name, int value) {
  resbuf rb{};
  rb.restype = RTSHORT;
  rb.resval.rint = static_cast<short>(value);
  zcedSetVar(name, &rb);
}

// Puts a host variable back as it was found, on every way out.
class SavedVariable {
 public:
  // Members are initialised in the order they are declared, so value_ has to stand before saved_,
  // whose initialiser fills it. The name pointer is kept, not copied; the callers pass literals.
  explicit SavedVariable(const wchar_t* name) : name_(name), saved_(zcedGetVar(name, &value_) == RTNORM) {}
  ~SavedVariable() {
    if (saved_) zcedSetVar(name_, &value_);
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;

 private:
  const wchar_t* name_;
  resbuf value_{};
  bool saved_;
};

// A selection set freed when it goes.
struct OwnedSet {
  OwnedSet() = default;
  ~OwnedSet() {
    if (name[0] != 0 || name[1] != 0) zcedSSFree(name);
  }
  OwnedSet(const OwnedSet&) = delete;
  OwnedSet& operator=(const OwnedSet&) = delete;
  std::int32_t length() const {
    std::int32_t count = 0;
    return zcedSSLength(name, &count) == RTNORM ? count : 0;
  }
  zds_name name = {0, 0};
};

struct OwnedList {
  explicit OwnedList(resbuf* made) : list(made) {}
  ~OwnedList() { zcutRelRb(list); }
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  resbuf* list;
};

// Takes over the list and frees it after the host has run the command, so a call can build its
// list in place.
void TypeHostCommand(resbuf* command) {
  OwnedList owned(command);
  if (owned.list != nullptr) zcedCommandS(owned.list);
}

// Selects with the user through a filter, or every entity of the drawing for mode "X". True
// when something was selected.
bool SelectFiltered(resbuf* filter, OwnedSet& set, const wchar_t* mode = nullptr) {
  OwnedList owned(filter);
  return zcedSSGet(mode, nullptr, nullptr, owned.list, set.name) == RTNORM && set.length() > 0;
}

resbuf* ArcsAndCirclesFilter() {
  // The -4 groups bracket the alternatives; without them the two type tests would both have to
  // hold and nothing would match.
  return zcutBuildList(-4, L"<or", RTDXF0, L"ARC", RTDXF0, L"CIRCLE", -4, L"or>", 0);
}

void NewLine() { zcutPrintf(L"\n"); }

void ShowPromptOnLine(int number) {
  NewLine();
  zcedPrompt(PromptText(number));
}

// An entity picked with the prompt; Enter and misses ask again. Nothing on a cancel, or the
// status of a keyword answer in `status`.
int PickEntity(const wchar_t* prompt, zds_name entity, zds_point point) {
  for (;;) {
    const int status = zcedEntSel(prompt, entity, point);
    if (status != RTERROR) return status;
  }
}

// An entity picked at a point asked first; only a cancel ends it, an answer without a point
// asks the point again. RTNORM with the entity and the point, or RTCAN.
int PickAtAskedPoint(const wchar_t* prompt, int initGetFlags, zds_name entity, zds_point point) {
  for (;;) {
    NewLine();
    // The flags hold for the next input call alone, so they are set again on each pass.
    zcedInitGet(initGetFlags, nullptr);
    const int status = zcedGetPoint(nullptr, prompt, point);
    if (status == RTCAN) return RTCAN;
    if (status != RTNORM) continue;
    const int picked = zcedNEntSelP(nullptr, entity, point, 1, nullptr, nullptr);
    if (picked == RTCAN) return RTCAN;
    if (picked == RTNORM) return RTNORM;
  }
}

// ---- JCALIKE ----

// The new size, radius or diameter after the mode; nothing on a cancel.
std::optional<double> AskCircleSize(const zds_point centre, double radius) {
  // Both sizes are held so that either can be offered after a change of mode: radius 5 is offered
  // as diameter 10, and an answer of 12 there returns 6.
  double diameter = 2 * radius;
  for (;;) {
    NewLine();
    zcedInitGet(kNoZeroNoNegative, PromptText(prompt::kDiameterRadiusKeywords));
    const bool asDiameter = CalikeDiameterMode == 1;
    const std::wstring prompt = asDiameter ? FormatPrompt(prompt::kDiameterOffered, {diameter})
                                           : FormatPrompt(prompt::kRadiusOffered, {radius});
    double answer = 0;
    const int status = zcedGetDist(centre, prompt.c_str(), &answer);
    if (status == RTCAN) return std::nullopt;
    if (status == RTKWORD) {
      wchar_t keyword[20] = {};
      zcedGetInput(keyword, 20);
      CalikeDiameterMode = wcscasecmp(keyword, PromptText(prompt::kDiameterKeyword)) == 0 ? 1 : 0;
      continue;
    }
    if (status == RTERROR) continue;
    // Enter with no value passes this line without a change, and the offered size is returned.
    if (status == RTNORM) (asDiameter ? diameter : radius) = answer;
    return asDiameter ? diameter / 2 : radius;
  }
}

}  // namespace

void SelectSolids(const zds_name set) {
  if (TriangleSolidSet[0] != 0 || TriangleSolidSet[1] != 0) zcedSSFree(TriangleSolidSet);
  // Two null arguments make a new empty set, so TriangleSolidSet is a valid set even when no
  // member qualifies.
  zcedSSAdd(nullptr, nullptr, TriangleSolidSet);
  std::int32_t length = 0;
  if (zcedSSLength(set, &length) != RTNORM) {
    zcedSSFree(set);
    return;
  }
  for (std::int32_t i = 0; i < length; ++i) {
    zds_name member = {0, 0};
    if (zcedSSName(set, i, member) != RTNORM) continue;
    EntityList entity(member);
    zds_point third, fourth;
    // Groups 12 and 13 are a solid's third and fourth corners; a triangle repeats the third as the
    // fourth. Corners (4,0) and (4,0) qualify, (4,0) and (4,3) do not.
    if (entity.point(12, third) && entity.point(13, fourth) && third[0] == fourth[0] && third[1] == fourth[1])
      zcedSSAdd(member, TriangleSolidSet, TriangleSolidSet);
  }
}

int CmdJCALIKE() {
  HostEchoOff echo;
  OwnedSet selected;
  if (!SelectFiltered(ArcsAndCirclesFilter(), selected)) return 1;
  NewLine();
  zds_name model = {0, 0};
  zds_point at;
  if (PickEntity(PromptText(prompt::kPickSizeCircle), model, at) != RTNORM) return 0;
  EntityList picked(model);
  const std::wstring type = picked.type();
  if (type != L"ARC" && type != L"CIRCLE") return 1;
  zds_point centre = {0, 0, 0};
  picked.point(10, centre);
  const resbuf* radiusGroup = picked.group(40);
  const std::optional<double> radius = AskCircleSize(centre, radiusGroup != nullptr ? radiusGroup->resval.rreal : 0);
  if (!radius) return 0;
  // The picked circle keeps its layer, colour and line type: its radius changes in place.
  if (picked.setReal(40, *radius)) zcdbEntUpd(model);
  // The model already has its new radius; taking it out keeps the loop from changing it again.
  if (zcedSSMemb(model, selected.name) == RTNORM) zcedSSDel(model, selected.name);
  for (std::int32_t i = 0; i < selected.length(); ++i) {
    zds_name member = {0, 0};
    if (zcedSSName(selected.name, i, member) != RTNORM) continue;
    EntityList entity(member);
    entity.setReal(40, *radius);
  }
  return 1;
}

int CmdJCELEV() {
  // A step of 0 would give each contour the same elevation, so 5 replaces it both as the dialog's
  // starting value and after the dialog, where 0 may have been entered.
  if (ContourElevationSettings.contourInterval == 0) ContourElevationSettings.contourInterval = 5;
  if (RunContourInfoDialog() != 1) return 0;
  if (ContourElevationSettings.contourInterval == 0) ContourElevationSettings.contourInterval = 5;
  HostEchoOff echo;
  const double interval = ContourElevationSettings.contourInterval;
  double elevation = ContourElevationSettings.baseElevation;
  for (;;) {
    NewLine();
    zcedInitGet(0, PromptText(prompt::kExitKeyword));
    zds_name entity = {0, 0};
    zds_point at;
    const int status = PickEntity(PromptText(prompt::kPickContourPolyline), entity, at);
    if (status == RTKWORD) return 1;
    if (status != RTNORM) return 0;
    EntityList picked(entity);
    const std::wstring type = picked.type();
    if (type == L"LWPOLYLINE") {
      // A light polyline keeps one elevation for the whole entity, so the host's property change
      // sets it; the older POLYLINE below carries it in the z of its own group 10.
      TypeHostCommand(zcutBuildList(RTSTR, L"_.change", RTENAME, entity, RTSTR, L"", RTSTR, L"_P", RTSTR, L"_E",
                                    RTREAL, elevation, RTSTR, L"", 0));
    } else if (type == L"POLYLINE") {
      resbuf* own = picked.group(10);
      if (own == nullptr) continue;
      own->resval.rpoint[2] = elevation;
      if (zcdbEntMod(picked.list) == RTNORM) zcdbEntUpd(entity);
    } else {
      continue;
    }
    NewLine();
    zcedPrompt(FormatPrompt(prompt::kElevationGiven, {elevation}).c_str());
    // Reached after a polyline was handled, so a pick of another type uses up no step. With base
    // 100 and interval 5 the picks get 100, 105, 110.
    elevation += interval;
  }
}

int CmdJCONCEN() {
  HostEchoOff echo;
  OwnedSet selected;
  if (!SelectFiltered(ArcsAndCirclesFilter(), selected)) return 1;
  zds_point centre = {0, 0, 0};
  // There are two ways to a centre: the picked entity's group 10, or, after the keyword, a point
  // asked directly. An entity without that group leads to another pick.
  for (bool found = false; !found;) {
    NewLine();
    zcedInitGet(0, PromptText(prompt::kMeasureKeywordInitGet));
    zds_name entity = {0, 0};
    const int status = PickEntity(PromptText(prompt::kPickCentreCircle), entity, centre);
    if (status == RTCAN) return 0;
    if (status == RTKWORD) {
      // A centre typed or picked; an empty answer asks again.
      int asked = RTNONE;
      while (asked != RTNORM) {
        NewLine();
        asked = zcedGetPoint(nullptr, PromptText(prompt::kCentrePoint), centre);
        if (asked == RTCAN) return 0;
      }
      found = true;
    } else if (status == RTNORM) {
      found = EntityList(entity).point(10, centre);
    }
  }
  for (std::int32_t i = 0; i < selected.length(); ++i) {
    zds_name member = {0, 0};
    if (zcedSSName(selected.name, i, member) != RTNORM) continue;
    EntityList entity(member);
    resbuf* group = entity.group(10);
    if (group == nullptr) continue;
    for (int k = 0; k < 3; ++k) group->resval.rpoint[k] = centre[k];
    zcdbEntMod(entity.list);
  }
  return 1;
}

int CmdJJOIN() {
  HostEchoOff echo;
  // The saver comes before the change, or it would store the new value and restore that one.
  SavedVariable osmode(L"OSMODE");
  SetShortVar(L"OSMODE", kEndPointSnap);
  zds_name first = {0, 0};
  zds_point start = {0, 0, 0}, end = {0, 0, 0};
  for (;;) {
    zds_point at;
    if (PickAtAskedPoint(PromptText(prompt::kPickFirstLineToJoin), 0, first, at) != RTNORM)
      return 0;
    EntityList line(first);
    // A line of zero length in x and y is refused, because its length is a divisor below.
    if (line.type() == L"LINE" && line.point(10, start) && line.point(11, end) &&
        (start[0] != end[0] || start[1] != end[1]))
      break;
  }
  // Every picked end is projected onto the first line's direction; the new line runs between
  // the two extremes, so no picked extent is lost whatever the order of the picks.
  const double length = std::hypot(end[0] - start[0], end[1] - start[1]);
  const double ux = (end[0] - start[0]) / length, uy = (end[1] - start[1]) / length;
  // Signed distance along the first line from its start; offsets to the side drop out. With a
  // first line (0,0)-(10,0) and a picked one (14,3)-(20,3) the values are 14 and 20, so high
  // becomes 20 and the new line runs (0,0)-(20,0).
  auto along = [&](const zds_point p) { return (p[0] - start[0]) * ux + (p[1] - start[1]) * uy; };
  double low = 0, high = length;
  OwnedSet toErase;
  zcedSSAdd(first, nullptr, toErase.name);
  for (;;) {
    NewLine();
    zds_name entity = {0, 0};
    zds_point at;
    const int status = zcedEntSel(PromptText(prompt::kPickNextLine), entity, at);
    // Cancelling leaves the drawing untouched, since nothing is drawn or erased before the loop
    // ends.
    if (status == RTCAN) return 0;
    const bool nothing = status != RTNORM;
    // Enter or a miss ends the picking once the set holds the first line and at least one more;
    // before that it brings the prompt again.
    if (nothing && toErase.length() >= 2) break;
    if (nothing || SameName(entity, first)) {
      ShowPromptOnLine(958);
      continue;
    }
    EntityList line(entity);
    zds_point b1, b2;
    if (line.type() != L"LINE" || !line.point(10, b1) || !line.point(11, b2)) {
      ShowPromptOnLine(959);
      continue;
    }
    low = std::min({low, along(b1), along(b2)});
    high = std::max({high, along(b1), along(b2)});
    zcedSSAdd(entity, toErase.name, toErase.name);
  }
  const zds_point from = {start[0] + ux * low, start[1] + uy * low, 0};
  const zds_point to = {start[0] + ux * high, start[1] + uy * high, 0};
  TypeHostCommand(zcutBuildList(RTSTR, L"_LINE", RTPOINT, from, RTPOINT, to, RTSTR, L"", 0));
  TypeHostCommand(zcutBuildList(RTSTR, L"_ERASE", RTPICKS, toErase.name, RTSTR, L"", 0));
  return 1;
}

int CmdJRAHEAD() {
  zcedInitGet(0, PromptText(prompt::kSelectAllKeywords));
  NewLine();
  wchar_t keyword[100] = {};
  const int status = zcedGetKword(PromptText(prompt::kEraseArrowheads), keyword, 100);
  if (status == RTCAN) return 0;
  HostEchoOff echo;
  OwnedSet selected;
  const bool all = status == RTNORM && std::wstring(keyword) == PromptText(prompt::kAllKeyword);
  const bool selecting = !all;
  bool chosen = false;
  // Enter counts as the select keyword; the all keyword takes the solids of the whole drawing
  // without asking.
  if (status == RTNONE ||
      (status == RTNORM && std::wstring(keyword) == PromptText(prompt::kSelectKeyword)))
    chosen = SelectFiltered(zcutBuildList(RTDXF0, L"SOLID", 0), selected);
  else if (all)
    chosen = SelectFiltered(zcutBuildList(RTDXF0, L"SOLID", 0), selected, L"X");
  if (chosen) {
    // Narrows the selection down to triangles, so four-cornered solids are kept when the set is
    // erased.
    SelectSolids(selected.name);
    TypeHostCommand(zcutBuildList(RTSTR, L"_.erase", RTPICKS, TriangleSolidSet, RTSTR, L"", 0));
  } else {
    if (selecting) NewLine();
    zcedPrompt(PromptText(prompt::kNoArrowheads));
  }
  return 1;
}

namespace {

// A pick list (entity, point) for a host command's object prompt.
resbuf* TrimOrExtend(const wchar_t* command, const zds_name edge, const zds_name line, const zds_point at) {
  // The empty string after the edge ends the choice of edges. The entity and point between the
  // list marks act as one pick, the point telling which part of the line is meant, and the last
  // empty string ends the command.
  return zcutBuildList(RTSTR, command, RTENAME, edge, RTSTR, L"", RTLB, RTENAME, line, RTPOINT, at, RTLE,
                       RTSTR, L"", 0);
}

bool LineEndsOf(const zds_name line, zds_point a, zds_point b) {
  EntityList list(line);
  return list.point(10, a) && list.point(11, b);
}

}  // namespace

int CmdJRELIMIT() {
  HostEchoOff echo;
  SavedVariable osmode(L"OSMODE");
  SetShortVar(L"OSMODE", kEndPointSnap);
  for (;;) {
    NewLine();
    zcedInitGet(0, nullptr);
    zds_point p1;
    if (zcedGetPoint(nullptr, PromptText(prompt::kPickLineToTrim), p1) != RTNORM) return 0;
    zds_name first = {0, 0};
    const int picked = zcedNEntSelP(nullptr, first, p1, 1, nullptr, nullptr);
    if (picked == RTCAN) return 0;
    zds_point l1a, l1b;
    if (picked != RTNORM || EntityList(first).type() != L"LINE" || !LineEndsOf(first, l1a, l1b)) continue;
    SetShortVar(L"OSMODE", kEndPointAndNearestSnap);
    zds_name second = {0, 0};
    zds_point p2;
    if (PickAtAskedPoint(PromptText(prompt::kPickNextLine), kNoEmptyNoZero, second, p2) != RTNORM)
      return 0;
    const std::wstring type = EntityList(second).type();
    if (type == L"LINE") {
      zds_point l2a, l2b, meeting;
      LineEndsOf(second, l2a, l2b);
      // An exact comparison, which the end point snap can meet because it returns the end's own
      // coordinates.
      const bool atEnd = (p2[0] == l2a[0] && p2[1] == l2a[1]) || (p2[0] == l2b[0] && p2[1] == l2b[1]);
      if (atEnd) {
        // Radius 0 makes the fillet a sharp corner. The saver's scope is this block, so the user's
        // radius returns right after the command.
        SavedVariable radius(L"FILLETRAD");
        resbuf zero{};
        zero.restype = RTREAL;
        zero.resval.rreal = 0;
        zcedSetVar(L"FILLETRAD", &zero);
        TypeHostCommand(zcutBuildList(RTSTR, L"_fillet", RTENAME, first, RTENAME, second, 0));
      } else if (zcdbInters(l1a, l1b, l2a, l2b, 1, meeting) == RTNORM) {
        // The 1 passed to zcdbInters asks for a crossing within both segments; where there is one
        // the line is cut at it, otherwise it is lengthened to the second line.
        TypeHostCommand(TrimOrExtend(L"_trim", second, first, p1));
      } else {
        TypeHostCommand(TrimOrExtend(L"_extend", second, first, p1));
      }
    } else if (type == L"ARC" || type == L"CIRCLE" || type == L"LWPOLYLINE" || type == L"POLYLINE") {
      TypeHostCommand(TrimOrExtend(L"_trim", second, first, p1));
      zds_point a, b;
      // A curve gets a trial trim. If the line's ends are still the same, the trim cut nothing,
      // and extending to the curve is tried instead.
      const bool unchanged = LineEndsOf(first, a, b) && a[0] == l1a[0] && a[1] == l1a[1] && a[2] == l1a[2] &&
                             b[0] == l1b[0] && b[1] == l1b[1] && b[2] == l1b[2];
      if (unchanged) TypeHostCommand(TrimOrExtend(L"_extend", second, first, p1));
    }
    zcutPrintf(L"\n%s\n", PromptText(prompt::kPickNextLineOrEscape));
  }
}

int CmdJVSKEW() {
  HostEchoOff echo;
  OwnedSet lines;
  if (!SelectFiltered(zcutBuildList(RTDXF0, L"LINE", 0), lines)) return 0;
  // Enter keeps the shown tolerance, but a value outside 1 to 10 is asked again, so the angle
  // windows below cannot overlap.
  do {
    const std::wstring prompt = FormatPrompt(prompt::kAngleTolerance, {SkewTolerance});
    zcedInitGet(kNoZeroNoNegative, nullptr);
    const int status = zcedGetReal(prompt.c_str(), &SkewTolerance);
    if (status != RTNORM && status != RTNONE) return 0;
  } while (SkewTolerance < 1 || SkewTolerance > 10);
  const double t = SkewTolerance;
  for (std::int32_t i = 0; i < lines.length(); ++i) {
    zds_name line = {0, 0};
    zds_point s, e;
    if (zcedSSName(lines.name, i, line) != RTNORM || !LineEndsOf(line, s, e)) continue;
    const double a = zcutAngle(s, e) * kDegreesPerRadian;
    if (a == 0 || a == 90 || a == 180 || a == 270 || a == 360) continue;
    // Snaps to an axis direction within t degrees. With t = 2, 1.5 becomes 0, 91 becomes 90 and
    // 359 becomes 360; 45 fits no window and keeps its own angle, which makes the rotation zero.
    double target = a;
    if (a > 0 && a <= t)
      target = 0;
    else if (a >= 180 - t && a <= 180 + t)
      target = 180;
    else if (a >= 360 - t && a <= 360)
      target = 360;
    else if (a > 90 - t && a <= 90 + t)
      target = 90;
    else if (a >= 270 - t && a <= 270 + t)
      target = 270;
    const geoPoint start{s[0], s[1]}, finish{e[0], e[1]};
    geoPoint middle{};
    geoMidPoint(&start, &finish, &middle);
    const zds_point base = {middle.x, middle.y, 0};
    // The reference option takes the line's present direction from s to e and turns it to the
    // target: 91 to 90 is a turn of -1. The midpoint as base keeps the line centred where it was.
    TypeHostCommand(zcutBuildList(RTSTR, L"_rotate", RTENAME, line, RTSTR, L"", RTPOINT, base, RTSTR, L"_R",
                                  RTPOINT, s, RTPOINT, e, RTREAL, target, 0));
  }
  return 1;
}
