// The host's editing commands as modules type them: ERASE, CIRCLE, LINE, CHANGE (elevation),
// ROTATE (also by reference), FILLET, TRIM, EXTEND and EXPLODE. They ask their arguments like the
// other host commands and change the working drawing. Rotate, fillet, trim and extend change lines (cut
// or bounded by lines); other kinds of entity are left as they are. OSMODE and FILLETRAD are the
// host variables modules set around them.
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_copy.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/group_entity.h"
#include "platform/host/database/hatch_lines.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/entity_picking.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/mtext_commands.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "platform/numbers/classic_numbers.h"

namespace {

struct Point2 {
  double x = 0, y = 0;
};

// The entities of an interactive selection (ended by an empty answer); nothing on a cancel.
std::optional<std::vector<ZcDbObjectId>> SelectObjects() {
  zds_name set = {0, 0};
  if (zcedSSGet(nullptr, nullptr, nullptr, nullptr, set) != RTNORM) return std::nullopt;
  std::vector<ZcDbObjectId> ids;
  std::int32_t length = 0;
  zcedSSLength(set, &length);
  for (std::int32_t i = 0; i < length; ++i) {
    zds_name entity = {0, 0};
    ZcDbObjectId id;
    if (zcedSSName(set, i, entity) == RTNORM && zcdbGetObjectId(id, entity) == Zcad::eOk) ids.push_back(id);
  }
  zcedSSFree(set);
  return ids;
}

std::wstring Keyword(const std::wstring& text) {
  std::size_t start = text.find_first_not_of(L"_.");
  std::wstring word = start == std::wstring::npos ? std::wstring() : text.substr(start);
  for (wchar_t& c : word) c = static_cast<wchar_t>(std::towupper(c));
  return word;
}

// The next answer as text; nothing on a cancel or the end of the input.
std::optional<std::wstring> NextText(const wchar_t* prompt) {
  jovhost::TranscriptWrite(prompt);
  jovhost::Answer answer = jovhost::NextAnswer();
  if (answer.kind != jovhost::Answer::kText) {
    jovhost::TranscriptEcho(L"*Cancel*");
    jovhost::NoteInputCancelled();
    return std::nullopt;
  }
  jovhost::TranscriptEcho(answer.text);
  return answer.text;
}

bool MakeEntity(resbuf* list) {
  const bool made = list != nullptr && zcdbEntMake(list) == RTNORM;
  zcutRelRb(list);
  return made;
}

// ---- ERASE ----

int EraseCommand() {
  std::optional<std::vector<ZcDbObjectId>> ids = SelectObjects();
  if (!ids) return RTCAN;
  for (const ZcDbObjectId& id : *ids) {
    ZcDbEntity* entity = nullptr;
    if (zcdbOpenObject(entity, id, ZcDb::kForWrite) != Zcad::eOk) continue;
    entity->erase();
    entity->close();
  }
  return RTNORM;
}

// ---- CIRCLE (centre and radius) ----

int CircleCommand() {
  zds_point centre = {0, 0, 0};
  double radius = 0;
  if (zcedGetPoint(nullptr, L"\nSpecify center point for circle: ", centre) != RTNORM) return RTCAN;
  zcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
  if (zcedGetDist(centre, L"\nSpecify radius of circle: ", &radius) != RTNORM) return RTCAN;
  return MakeEntity(zcutBuildList(RTDXF0, L"CIRCLE", 10, centre, 40, radius, 0)) ? RTNORM : RTERROR;
}

// ---- LINE (points until Enter) ----

int LineCommand() {
  zds_point from = {0, 0, 0};
  if (zcedGetPoint(nullptr, L"\nSpecify first point: ", from) != RTNORM) return RTCAN;
  for (;;) {
    zds_point to = {0, 0, 0};
    const int status = zcedGetPoint(from, L"\nSpecify next point or [Undo]: ", to);
    if (status == RTNONE) return RTNORM;
    if (status != RTNORM) return RTCAN;
    if (!MakeEntity(zcutBuildList(RTDXF0, L"LINE", 10, from, 11, to, 0))) return RTERROR;
    for (int i = 0; i < 3; ++i) from[i] = to[i];
  }
}

// ---- CHANGE: Properties, Elevation ----

void SetElevation(ZcDbObjectId id, double z) {
  ZcDbEntity* entity = nullptr;
  if (zcdbOpenObject(entity, id, ZcDb::kForWrite) != Zcad::eOk) return;
  if (auto* light = dynamic_cast<ZcDbPolyline*>(entity)) light->setElevation(z);
  if (auto* old = dynamic_cast<ZcDb2dPolyline*>(entity)) old->setElevation(z);
  entity->close();
}

int ChangeCommand() {
  std::optional<std::vector<ZcDbObjectId>> ids = SelectObjects();
  if (!ids) return RTCAN;
  std::optional<std::wstring> choice = NextText(L"\nSpecify change point or [Properties]: ");
  if (!choice) return RTCAN;
  if (Keyword(*choice) != L"P") return choice->empty() ? RTNORM : RTERROR;
  for (;;) {
    std::optional<std::wstring> property =
        NextText(L"\nEnter property to change [Color/Elev/LAyer/LType/ltScale/LWeight/Thickness]: ");
    if (!property) return RTCAN;
    if (property->empty()) return RTNORM;
    const std::wstring word = Keyword(*property);
    if (word == L"E" || word == L"ELEV") {
      double z = 0;
      if (zcedGetReal(L"\nSpecify new elevation: ", &z) != RTNORM) return RTCAN;
      for (const ZcDbObjectId& id : *ids) SetElevation(id, z);
    } else if (!NextText(L"\nNew value: ")) {
      return RTCAN;
    }
  }
}

// ---- Lines: reading, writing and meeting ----

struct LineEnds {
  ZcGePoint3d start, end;
};

std::optional<LineEnds> ReadLine(ZcDbObjectId id) {
  ZcDbLine* line = nullptr;
  if (zcdbOpenObject(line, id, ZcDb::kForRead) != Zcad::eOk) return std::nullopt;
  LineEnds ends{line->startPoint(), line->endPoint()};
  line->close();
  return ends;
}

void WriteLine(ZcDbObjectId id, const LineEnds& ends) {
  ZcDbLine* line = nullptr;
  if (zcdbOpenObject(line, id, ZcDb::kForWrite) != Zcad::eOk) return;
  line->setStartPoint(ends.start);
  line->setEndPoint(ends.end);
  line->close();
}

// Where the two unbounded lines meet (in x and y), as a parameter along the first one (0 at its
// start, 1 at its end) and along the second; nothing for parallel lines.
struct Meeting {
  double along1 = 0, along2 = 0;
};
std::optional<Meeting> Meet(const LineEnds& a, const LineEnds& b) {
  const double dx1 = a.end.x - a.start.x, dy1 = a.end.y - a.start.y;
  const double dx2 = b.end.x - b.start.x, dy2 = b.end.y - b.start.y;
  const double cross = dx1 * dy2 - dy1 * dx2;
  const double scale = std::hypot(dx1, dy1) * std::hypot(dx2, dy2);
  if (scale == 0 || std::fabs(cross) <= 1e-12 * scale) return std::nullopt;
  const double ex = b.start.x - a.start.x, ey = b.start.y - a.start.y;
  return Meeting{(ex * dy2 - ey * dx2) / cross, (ex * dy1 - ey * dx1) / cross};
}

ZcGePoint3d At(const LineEnds& line, double t) {
  return ZcGePoint3d(line.start.x + (line.end.x - line.start.x) * t, line.start.y + (line.end.y - line.start.y) * t,
                     line.start.z + (line.end.z - line.start.z) * t);
}

// The parameter of the point's foot on the line.
double Along(const LineEnds& line, const zds_point p) {
  const double dx = line.end.x - line.start.x, dy = line.end.y - line.start.y;
  const double length2 = dx * dx + dy * dy;
  return length2 == 0 ? 0 : ((p[0] - line.start.x) * dx + (p[1] - line.start.y) * dy) / length2;
}

constexpr double kOnSegment = 1e-9;

// ---- FILLET (two lines; with radius 0 they are cornered) ----

std::optional<ZcDbObjectId> PickObject(const wchar_t* prompt, zds_point at) {
  for (;;) {
    zds_name name = {0, 0};
    const int status = zcedEntSel(prompt, name, at);
    if (status == RTCAN) return std::nullopt;
    ZcDbObjectId id;
    if (status == RTNORM && zcdbGetObjectId(id, name) == Zcad::eOk) return id;
    if (status != RTERROR) return std::nullopt;
  }
}

// A cornered line keeps the end farther from the corner; the nearer one moves to the corner.
LineEnds Cornered(const LineEnds& line, double t) {
  LineEnds cornered = line;
  (std::fabs(t) < std::fabs(t - 1) ? cornered.start : cornered.end) = At(line, t);
  return cornered;
}

int FilletCommand() {
  zds_point at = {0, 0, 0};
  std::optional<ZcDbObjectId> first = PickObject(L"\nSelect first object: ", at);
  if (!first) return RTCAN;
  std::optional<ZcDbObjectId> second = PickObject(L"\nSelect second object: ", at);
  if (!second) return RTCAN;
  std::optional<LineEnds> a = ReadLine(*first), b = ReadLine(*second);
  if (!a || !b) {
    jovhost::TranscriptNote(L"Only lines are filleted here.");
    return RTNORM;
  }
  const double radius = ReadDecimal(jovhost::SysVarAsText(L"FILLETRAD").c_str(), nullptr);
  if (radius != 0) {
    jovhost::TranscriptNote(L"Only a fillet radius of 0 is drawn here.");
    return RTNORM;
  }
  std::optional<Meeting> meeting = Meet(*a, *b);
  if (!meeting) {
    jovhost::TranscriptNote(L"Lines are parallel.");
    return RTNORM;
  }
  WriteLine(*first, Cornered(*a, meeting->along1));
  WriteLine(*second, Cornered(*b, meeting->along2));
  return RTNORM;
}

// ---- TRIM and EXTEND (lines against line edges) ----

// The line end to move and where it goes, or nothing when the edges do not give one.
using Change = std::optional<LineEnds>;

// Trim: the piece between the picked point and the nearest cutting point on the picked side is
// taken away; only the piece running to an end is removed here.
Change Trimmed(const LineEnds& line, double picked, const std::vector<LineEnds>& edges) {
  std::optional<double> before, after;
  for (const LineEnds& edge : edges) {
    std::optional<Meeting> m = Meet(line, edge);
    if (!m || m->along2 < -kOnSegment || m->along2 > 1 + kOnSegment) continue;
    if (m->along1 <= kOnSegment || m->along1 >= 1 - kOnSegment) continue;
    if (m->along1 <= picked && (!before || m->along1 > *before)) before = m->along1;
    if (m->along1 > picked && (!after || m->along1 < *after)) after = m->along1;
  }
  if (before && !after) return LineEnds{line.start, At(line, *before)};
  if (after && !before) return LineEnds{At(line, *after), line.end};
  return std::nullopt;
}

// Extend: the end nearer the picked point runs on to the nearest boundary beyond it.
Change Extended(const LineEnds& line, double picked, const std::vector<LineEnds>& edges) {
  const bool atEnd = picked >= 0.5;
  std::optional<double> reach;
  for (const LineEnds& edge : edges) {
    std::optional<Meeting> m = Meet(line, edge);
    if (!m || m->along2 < -kOnSegment || m->along2 > 1 + kOnSegment) continue;
    const bool beyond = atEnd ? m->along1 > 1 + kOnSegment : m->along1 < -kOnSegment;
    if (beyond && (!reach || std::fabs(m->along1 - 0.5) < std::fabs(*reach - 0.5))) reach = m->along1;
  }
  if (!reach) return std::nullopt;
  return atEnd ? LineEnds{line.start, At(line, *reach)} : LineEnds{At(line, *reach), line.end};
}

int EdgeCommand(bool trim) {
  std::optional<std::vector<ZcDbObjectId>> edgeIds = SelectObjects();
  if (!edgeIds) return RTCAN;
  std::vector<LineEnds> edges;
  for (const ZcDbObjectId& id : *edgeIds)
    if (std::optional<LineEnds> edge = ReadLine(id)) edges.push_back(*edge);
  for (;;) {
    zds_name name = {0, 0};
    zds_point at = {0, 0, 0};
    const int status =
        zcedEntSel(trim ? L"\nSelect object to trim: " : L"\nSelect object to extend: ", name, at);
    if (status == RTCAN) return RTCAN;
    if (status != RTNORM) return RTNORM;
    ZcDbObjectId id;
    if (zcdbGetObjectId(id, name) != Zcad::eOk) continue;
    std::optional<LineEnds> line = ReadLine(id);
    if (!line) continue;
    const double picked = Along(*line, at);
    Change changed = trim ? Trimmed(*line, picked, edges) : Extended(*line, picked, edges);
    if (changed)
      WriteLine(id, *changed);
    else
      jovhost::TranscriptNote(trim ? L"Object does not intersect an edge." : L"Object does not reach an edge.");
  }
}

// ---- ROTATE (an angle, or by reference: two points, then the new angle) ----

constexpr double kDegree = 3.14159265358979323846 / 180.0;

ZcGePoint3d Turned(const ZcGePoint3d& p, const zds_point base, double angle) {
  const double dx = p.x - base[0], dy = p.y - base[1];
  return ZcGePoint3d(base[0] + dx * std::cos(angle) - dy * std::sin(angle),
                     base[1] + dx * std::sin(angle) + dy * std::cos(angle), p.z);
}

void Turn(ZcDbObjectId id, const zds_point base, double angle) {
  ZcDbEntity* entity = nullptr;
  if (zcdbOpenObject(entity, id, ZcDb::kForWrite) != Zcad::eOk) return;
  if (auto* line = dynamic_cast<ZcDbLine*>(entity)) {
    line->setStartPoint(Turned(line->startPoint(), base, angle));
    line->setEndPoint(Turned(line->endPoint(), base, angle));
  }
  entity->close();
}

int RotateCommand() {
  std::optional<std::vector<ZcDbObjectId>> ids = SelectObjects();
  if (!ids) return RTCAN;
  zds_point base = {0, 0, 0};
  if (zcedGetPoint(nullptr, L"\nSpecify base point: ", base) != RTNORM) return RTCAN;
  std::optional<std::wstring> answer = NextText(L"\nSpecify rotation angle or [Reference]: ");
  if (!answer) return RTCAN;
  double angle = 0;
  if (Keyword(*answer) == L"R") {
    zds_point from = {0, 0, 0}, to = {0, 0, 0};
    if (zcedGetPoint(nullptr, L"\nSpecify the reference angle: ", from) != RTNORM ||
        zcedGetPoint(from, L"\nSpecify second point: ", to) != RTNORM)
      return RTCAN;
    double target = 0;
    if (zcedGetReal(L"\nSpecify the new angle: ", &target) != RTNORM) return RTCAN;
    angle = target * kDegree - zcutAngle(from, to);
  } else {
    wchar_t* end = nullptr;
    angle = ReadDecimal(answer->c_str(), &end) * kDegree;
    if (answer->empty() || *end != 0) return RTERROR;
  }
  for (const ZcDbObjectId& id : *ids) Turn(id, base, angle);
  return RTNORM;
}

// ---- EXPLODE: a dimension becomes the entities of its block, copied into the space that held
// it, a hatch not filled solid its pattern lines, and either is erased. Other kinds are refused:
// they stay as they were and the command answers the host's failure status. ----

// The block a dimension shows; null when it names none the drawing holds.
ZcDbBlockTableRecord* DimensionBlock(const ZcDbGroupEntity& dimension) {
  const DxfGroup* name = FindDxfGroup(dimension.groups(), 2);
  ZcDbDatabase* db = dimension.database();
  if (!name || !db) return nullptr;
  ZcDbObjectId block = LookUpSymbol(db, db->blockTableId(), name->text);
  return block.isValid() ? dynamic_cast<ZcDbBlockTableRecord*>(block.stub()->object.get()) : nullptr;
}

// The block's entities copied into the dimension's space, then the dimension erased.
bool ExplodeDimension(ZcDbObjectId id) {
  ZcDbGroupEntity* dimension = nullptr;
  if (zcdbOpenObject(dimension, id, ZcDb::kForRead) != Zcad::eOk) return false;
  ZcDbBlockTableRecord* block = DimensionBlock(*dimension);
  const ZcDbObjectId spaceId = dimension->ownerId();
  dimension->close();
  if (!block) return false;
  std::vector<std::unique_ptr<ZcDbEntity>> parts;
  for (const ZcDbObjectId& member : block->entityIds()) {
    if (member.isErased()) continue;
    auto* entity = dynamic_cast<ZcDbEntity*>(member.stub()->object.get());
    std::unique_ptr<ZcDbEntity> copy = entity ? CopyOfEntity(*entity) : nullptr;
    if (!copy) return false;
    parts.push_back(std::move(copy));
  }
  ZcDbBlockTableRecord* space = nullptr;
  if (zcdbOpenObject(space, spaceId, ZcDb::kForWrite) != Zcad::eOk) return false;
  for (std::unique_ptr<ZcDbEntity>& part : parts) {
    if (space->appendZcDbEntity(part.get()) != Zcad::eOk) continue;
    part.release()->close();
  }
  space->close();
  if (zcdbOpenObject(dimension, id, ZcDb::kForWrite) != Zcad::eOk) return false;
  dimension->erase();
  dimension->close();
  return true;
}

// The pattern lines of a hatch that is not filled solid, as lines (and points for the dots of
// its dashes) on the hatch's layer and in its colour; then the hatch erased.
bool ExplodeHatch(ZcDbObjectId id) {
  ZcDbGroupEntity* hatch = nullptr;
  if (zcdbOpenObject(hatch, id, ZcDb::kForRead) != Zcad::eOk) return false;
  const bool solid = DxfIntOr(hatch->groups(), 70, 0) != 0;
  std::vector<HatchSegment> segments;
  std::string reason;
  const bool laid = !solid && HatchPatternSegments(hatch->groups(), segments, reason);
  const ZcDbObjectId spaceId = hatch->ownerId(), layer = hatch->layerId();
  const std::uint16_t colour = hatch->colorIndex();
  hatch->close();
  if (!laid) {
    if (!reason.empty()) jovhost::TranscriptNote(L"\n" + jovhost::Utf8ToWide(reason) + L".");
    return false;
  }
  ZcDbBlockTableRecord* space = nullptr;
  if (zcdbOpenObject(space, spaceId, ZcDb::kForWrite) != Zcad::eOk) return false;
  for (const HatchSegment& s : segments) {
    const ZcGePoint3d a(s.x1, s.y1, 0), b(s.x2, s.y2, 0);
    ZcDbEntity* part = (a.x == b.x && a.y == b.y) ? static_cast<ZcDbEntity*>(new ZcDbPoint(a))
                                                   : static_cast<ZcDbEntity*>(new ZcDbLine(a, b));
    if (space->appendZcDbEntity(part) != Zcad::eOk) {
      delete part;
      continue;
    }
    part->setLayer(layer, true, true);
    part->setColorIndex(colour);
    part->close();
  }
  space->close();
  if (zcdbOpenObject(hatch, id, ZcDb::kForWrite) != Zcad::eOk) return false;
  hatch->erase();
  hatch->close();
  return true;
}

int ExplodeCommand() {
  std::optional<std::vector<ZcDbObjectId>> ids = SelectObjects();
  if (!ids) return RTCAN;
  int refused = 0;
  for (const ZcDbObjectId& id : *ids) {
    const std::wstring kind = id.stub()->object->dxfName();
    if (kind == L"DIMENSION" && ExplodeDimension(id)) continue;
    if (kind == L"HATCH" && ExplodeHatch(id)) continue;
    if (kind == L"MTEXT" && ExplodeMText(id)) continue;
    ++refused;
  }
  if (refused > 0) {
    jovhost::TranscriptNote(L"\n" + std::to_wstring(refused) + L" could not be exploded.");
    return RTERROR;
  }
  return RTNORM;
}

const bool registered = [] {
  jovhost::RegisterHostCommand(L"ERASE", EraseCommand);
  jovhost::RegisterHostCommand(L"CIRCLE", CircleCommand);
  jovhost::RegisterHostCommand(L"LINE", LineCommand);
  jovhost::RegisterHostCommand(L"CHANGE", ChangeCommand);
  jovhost::RegisterHostCommand(L"FILLET", FilletCommand);
  jovhost::RegisterHostCommand(L"TRIM", [] { return EdgeCommand(true); });
  jovhost::RegisterHostCommand(L"EXTEND", [] { return EdgeCommand(false); });
  jovhost::RegisterHostCommand(L"ROTATE", RotateCommand);
  jovhost::RegisterHostCommand(L"EXPLODE", ExplodeCommand);
  // Object snap modes (bit 0 end points, bit 9 nearest) and the fillet radius.
  jovhost::DefineSysVar(L"OSMODE", jovhost::SysVarType::kShort, L"4133");
  jovhost::DefineSysVar(L"FILLETRAD", jovhost::SysVarType::kReal, L"0.5");
  return true;
}();

}  // namespace
