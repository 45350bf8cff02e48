/*
 * Adds entities to the drawing, zooms the view and finds the file a host variable names. Most
 * makers build a list of DXF groups, append the optional pen colour and pass it through
 * MakeAndRedraw, which frees the list whatever the host answers; the spline is instead created as
 * an object and appended to model space. A null layer means the current one in the list-built
 * entities. The zoom functions read corner points from host variables and run a host command
 * between two ExchangeSysVar calls, the second giving back what the first returned.
 */
#include "frame/entity_makers.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <memory>

#include "frame/command_output.h"
#include "frame/database_utilities.h"
#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/system_variable_exchange.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/resbuf.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/host_commands.h"
#include "platform/host/editor/lisp.h"
#include "platform/host/editor/sysvars.h"

namespace {

constexpr std::size_t kFindBuffer = 1024;  // wide characters of a found path

// The drawing's current layer name, read at each call; freed with the object.
class CurrentLayer {
 public:
  CurrentLayer() {
    resbuf value{};
    if (zcedGetVar(PromptText(prompt::kCurrentLayerVariable), &value) == RTNORM &&
        value.restype == RTSTR) {
      // The string now belongs to this object. Pointers from or_ may refer to it, so the object
      // has to outlive the building of the list.
      name_ = value.resval.rstring;
    }
  }
  ~CurrentLayer() { std::free(name_); }
  CurrentLayer(const CurrentLayer&) = delete;
  CurrentLayer& operator=(const CurrentLayer&) = delete;
  const wchar_t* or_(const wchar_t* layer) const {
    return layer != nullptr ? layer : (name_ != nullptr ? name_ : L"0");
  }

 private:
  wchar_t* name_ = nullptr;
};

struct ListDeleter {
  void operator()(resbuf* list) const { zcutRelRb(list); }
};
using List = std::unique_ptr<resbuf, ListDeleter>;

// The pen is used as an index unchecked, so callers filter out -1, their mark for "no pen", before
// coming here.
int PenNumber(int pen) { return CurrentImageRecord->penTable[pen].pen; }

// Hands the list to the host; answers whether it took it. Failures are reported.
bool MakeFromList(resbuf* list) {
  // A list that could not be built arrives here as null, including one given up by Append, so
  // makers need no check of their own.
  if (list == nullptr) {
    ReportError(PromptText(prompt::kMakingEntity), PromptText(prompt::kEntityNotBuilt));
    return false;
  }
  // Takes ownership: the list is freed on success and refusal alike, and the caller must not touch
  // it afterwards.
  const List owned(list);
  if (zcdbEntMake(list) != RTNORM) {
    ReportError(PromptText(prompt::kMakingEntity), PromptText(prompt::kEntityRefused));
    return false;
  }
  return true;
}

void RedrawLast() {
  zds_name last;
  if (zcdbEntLast(last) == RTNORM) zcedRedraw(last, 1);
}

bool MakeAndRedraw(resbuf* list) {
  if (!MakeFromList(list)) return false;
  RedrawLast();
  return true;
}

// The list's tail: the pen group when a pen is given, then the rest.
resbuf* Append(resbuf* head, resbuf* tail) {
  // Takes over both lists. If either is null the other is freed and null returned, so a failure at
  // any step reaches MakeFromList without a leak or a half-built entity.
  if (head == nullptr) {
    zcutRelRb(tail);
    return nullptr;
  }
  if (tail == nullptr) {
    zcutRelRb(head);
    return nullptr;
  }
  resbuf* end = head;
  while (end->rbnext != nullptr) end = end->rbnext;
  end->rbnext = tail;
  return head;
}

// Group 62 is the entity's colour number; it comes from the pen table, not from the pen index
// itself.
resbuf* PenGroup(int pen) { return zcutBuildList(62, PenNumber(pen), 0); }

// Leaves `point` as it was when the host cannot answer, so callers wanting a default fill it
// first. The z coordinate is dropped.
void ReadPoint(int prompt, double point[2]) {
  resbuf value{};
  if (zcedGetVar(PromptText(prompt), &value) == RTNORM) {
    point[0] = value.resval.rpoint[0];
    point[1] = value.resval.rpoint[1];
  }
}

}  // namespace

int MakeLineEntity(const geoLine& line, double, int pen, const wchar_t* layer) {
  const CurrentLayer current;
  const double start[3] = {line.x1, line.y1, 0};
  const double end[3] = {line.x2, line.y2, 0};
  resbuf* list = zcutBuildList(RTDXF0, PromptText(prompt::kLineEntity), 8, current.or_(layer), 10,
                               start, 11, end, 0);
  if (pen != -1) list = Append(list, PenGroup(pen));
  return MakeAndRedraw(list) ? 1 : 0;
}

int MakeArcEntity(const geoArc& arc, double, int pen, const wchar_t* layer) {
  const CurrentLayer current;
  const double centre[3] = {arc.cx, arc.cy, 0};
  resbuf* list = zcutBuildList(RTDXF0, PromptText(prompt::kArcEntity), 8, current.or_(layer), 10,
                               centre, 40, arc.radius, 0);
  if (pen != -1) list = Append(list, PenGroup(pen));
  // The angles are passed on unconverted, so they must already be in radians, the unit entity
  // lists take.
  list = Append(list, zcutBuildList(50, arc.startAngle, 51, arc.endAngle, 0));
  return MakeAndRedraw(list) ? 1 : 0;
}

int MakeCircleEntity(const geoCircle& circle, double, int pen, const wchar_t* layer) {
  const CurrentLayer current;
  const double centre[3] = {circle.cx, circle.cy, 0};
  resbuf* list = zcutBuildList(RTDXF0, PromptText(prompt::kCircleEntity), 8, current.or_(layer), 10,
                               centre, 40, circle.radius, 0);
  if (pen != -1) list = Append(list, PenGroup(pen));
  return MakeAndRedraw(list) ? 1 : 0;
}

int MakeSolidEntity(const double t[6], int pen, const wchar_t* layer) {
  const CurrentLayer current;
  const double p1[3] = {t[0], t[1], 0};
  const double p2[3] = {t[2], t[3], 0};
  const double p3[3] = {t[4], t[5], 0};
  // A SOLID has four corners; giving the third one twice below makes it a triangle.
  resbuf* list = zcutBuildList(RTDXF0, PromptText(prompt::kSolidEntity), 8, current.or_(layer), 10,
                               p1, 11, p2, 12, p3, 13, p3, 0);
  if (pen != -1) list = Append(list, PenGroup(pen));
  return MakeAndRedraw(list) ? 1 : 0;
}

int MakePolylineEntity(int count, const geoPoint* points, double, int pen,
                       const wchar_t* layer) {
  const CurrentLayer current;
  resbuf* header =
      zcutBuildList(RTDXF0, PromptText(prompt::kPolylineEntity), 8, current.or_(layer), 0);
  if (pen != -1) header = Append(header, PenGroup(pen));
  // Group 66 with value 1 announces that vertices follow. The host then collects them until
  // SEQEND, so header, vertices and SEQEND must be made in this order with no other entity in
  // between.
  header = Append(header, zcutBuildList(38, 0.0, 66, 1, 0));
  if (!MakeFromList(header)) return 0;
  for (int i = 0; i < count; ++i) {
    const double point[3] = {points[i].x, points[i].y, 0};
    if (!MakeFromList(zcutBuildList(RTDXF0, PromptText(prompt::kVertexEntity), 8,
                                    current.or_(layer), 10, point, 0))) {
      return 0;
    }
  }
  return MakeAndRedraw(zcutBuildList(RTDXF0, L"SEQEND", 0)) ? 1 : 0;
}

int MakeSplineEntity(int count, const geoPoint* points, double, int color,
                     const wchar_t* layer) {
  ZcGePoint3dArray fitPoints;
  for (int i = 0; i < count; ++i) fitPoints.push_back(ZcGePoint3d(points[i].x, points[i].y, 0));
  // Order 4 makes a cubic curve, and a fit tolerance of 0 makes it pass through the given points.
  auto spline = std::make_unique<ZcDbSpline>(fitPoints, 4, 0.0);
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return 0;
  ZcDbBlockTable* table = nullptr;
  if (database->getSymbolTable(table, ZcDb::kForRead) != Zcad::eOk) return 0;
  ZcDbBlockTableRecord* modelSpace = nullptr;
  const Zcad::ErrorStatus opened = table->getAt(L"*Model_Space", modelSpace, ZcDb::kForWrite);
  table->close();
  if (opened != Zcad::eOk) return 0;
  if (modelSpace->appendZcDbEntity(spline.get()) != Zcad::eOk) {
    modelSpace->close();
    return 0;
  }
  // Once appended, the spline belongs to the database: it must be closed, not deleted. Before that
  // point the unique_ptr frees it on every early return.
  ZcDbSpline* added = spline.release();
  // Here the colour is used directly, not looked up in the pen table. Values outside 1 to 255
  // leave the new entity's colour alone.
  if (color >= 1 && color <= 255) added->setColorIndex(std::uint16_t(color));
  if (layer != nullptr) added->setLayer(layer, true, false);
  added->close();
  modelSpace->close();
  return 1;
}

int MakeTextEntity(double height, const double insertion[2], short rotationDegrees,
                   const wchar_t* text, int pen, const wchar_t* layer) {
  if (text == nullptr) return 0;
  const ImageRecord* record = CurrentImageRecord;
  const double factor = record->units == 2 ? 25.4 : 1.0;
  // The requested height is only a wish: the text gets the nearest configured height. With units
  // 2, a height of 3 and entries 0.1 and 0.125, the candidates are 2.54 and 3.175; they miss by
  // 0.46 and 0.175, so 3.175 is used. On a tie the earlier entry stays.
  double chosen = record->textHeights[0] * factor;
  double best = std::fabs(height - chosen);
  for (int i = 1; i < kTextHeightCount; ++i) {
    if (record->textHeights[i] == 0) continue;
    const double candidate = record->textHeights[i] * factor;
    if (std::fabs(height - candidate) < best) {
      best = std::fabs(height - candidate);
      chosen = candidate;
    }
  }
  // Entry 0 takes part even when it is 0, and then wins unless another entry lies closer to the
  // height than 0 does. The host's text size replaces it, if it can be read.
  if (chosen == 0) {
    resbuf size{};
    if (zcedGetVar(PromptText(prompt::kTextSizeVariable), &size) == RTNORM &&
        size.restype == RTREAL)
      chosen = size.resval.rreal;
  }
  resbuf style{};
  wchar_t* styleName = nullptr;
  if (zcedGetVar(PromptText(prompt::kTextStyleVariable), &style) == RTNORM &&
      style.restype == RTSTR)
    styleName = style.resval.rstring;
  const CurrentLayer current;
  // Degrees become radians, rounded to float precision: 90 gives about 1.5708.
  const double rotation = double(float(rotationDegrees / 180.0 * 3.141592654));
  const double point[3] = {insertion[0], insertion[1], 0};
  resbuf* list =
      zcutBuildList(RTDXF0, PromptText(prompt::kTextEntity), 8, current.or_(layer), 10, point, 40,
                    chosen, 7, styleName != nullptr ? styleName : L"STANDARD", 1, text, 0);
  if (pen != -1) list = Append(list, PenGroup(pen));
  list = Append(list, zcutBuildList(50, rotation, 0));
  const bool made = MakeAndRedraw(list);
  std::free(styleName);
  return made ? 1 : 0;
}

// Levels a nearly horizontal or vertical line before making it. The caller's line is changed too,
// and keeps the new coordinates even if the entity is refused.
int MakeStraightenedLineEntity(geoLine& line, double tolerancePixels, int pen, const void*) {
  const double tolerance = PixelLengthToDrawing(tolerancePixels);
  const double dx = line.x1 - line.x2;
  const double dy = line.y1 - line.y2;
  if (std::fabs(dx) > std::fabs(dy)) {
    // Both limits must hold: a slope under 1 in 20 and an offset below the tolerance. From (0,0)
    // to (100,2) with tolerance 3, dy is -2, so y1 rises to 1 and y2 falls to 1: the line turns
    // level about its midpoint.
    if (std::fabs(dy / dx) < 0.05 && tolerance > std::fabs(dy)) {
      line.y1 -= dy / 2;
      line.y2 += dy / 2;
    }
  } else if (dy != 0 && std::fabs(dx / dy) < 0.05 && tolerance > std::fabs(dx)) {
    // A zero-length line does not get here: the test of dy stops it before the division.
    line.x1 -= dx / 2;
    line.x2 += dx / 2;
  }
  return MakeLineEntity(line, tolerancePixels, pen, nullptr);
}

// Fills the box as lower x, lower y, upper x, upper y. A corner the host cannot answer keeps the
// caller's values.
void GetDrawingExtents(double box[4]) {
  ReadPoint(172, box);
  ReadPoint(171, box + 2);
}

// Zooms only when the box sticks out of the drawing's extents, to a window covering both. Extents
// (0,0)-(10,10) and box (5,5)-(12,8) give (0,0)-(12,10). The corners must come in order, x1 <= x2
// and y1 <= y2, since each is compared with one side only.
int ZoomToIncludeBox(double x1, double y1, double x2, double y2) {
  double upper[2] = {0, 0};
  double lower[2] = {0, 0};
  ReadPoint(171, upper);
  ReadPoint(172, lower);
  bool changed = false;
  if (x1 < lower[0]) lower[0] = x1, changed = true;
  if (y1 < lower[1]) lower[1] = y1, changed = true;
  if (x2 > upper[0]) upper[0] = x2, changed = true;
  if (y2 > upper[1]) upper[1] = y2, changed = true;
  const int echo = ExchangeSysVar(0);
  if (changed) {
    const double from[3] = {lower[0], lower[1], 0};
    const double to[3] = {upper[0], upper[1], 0};
    const List command(zcutBuildList(RTSTR, PromptText(prompt::kZoomWindowCommand), RTPOINT, from,
                                     RTPOINT, to, 0));
    if (command) zcedCommandS(command.get());
  }
  zcedGraphScr();
  return ExchangeSysVar(echo);
}

void GetCornerVariables(double box[4]) {
  ReadPoint(578, box);
  ReadPoint(577, box + 2);
}

void ZoomToScaledExtents(double factor) {
  const int echo = ExchangeSysVar(0);
  double lower[2] = {0, 0};
  double upper[2] = {0, 0};
  ReadPoint(172, lower);
  ReadPoint(171, upper);
  // Both corners are multiplied, so the scaling is about the origin: (0,0)-(100,50) with factor
  // 1.1 becomes (0,0)-(110,55).
  const double from[3] = {lower[0] * factor, lower[1] * factor, 0};
  const double to[3] = {upper[0] * factor, upper[1] * factor, 0};
  const List command(
      zcutBuildList(RTSTR, PromptText(prompt::kZoomWindowCommand), RTPOINT, from, RTPOINT, to, 0));
  if (command) zcedCommandS(command.get());
  ExchangeSysVar(echo);
}

int RunZoomCommand() {
  const int echo = ExchangeSysVar(0);
  // Makes the Lisp call return no value, so none is printed on the command line.
  zcedRetVoid();
  zcedGraphScr();
  const List command(zcutBuildList(RTSTR, PromptText(prompt::kZoomCommand), 0));
  if (command) zcedCommandS(command.get());
  ExchangeSysVar(echo);
  return 1;
}

// On success `name` becomes the found path and `extension` the matched ending with its dot. The
// default drawing name answers 0 without a message; a failed search prints one.
int FindFileNamedByVariable(std::wstring& name, std::wstring& extension,
                            const wchar_t* const* suffixes) {
  resbuf value{};
  if (zcedGetVar(PromptText(prompt::kDwgNameVariable), &value) == RTNORM &&
      value.restype == RTSTR) {
    // If the variable cannot be read, the name passed in by the caller is searched for instead.
    name = value.resval.rstring != nullptr ? value.resval.rstring : L"";
    std::free(value.resval.rstring);
  }
  if (wcscasecmp(name.c_str(), PromptText(prompt::kDefaultDrawingName)) == 0) return 0;
  wchar_t found[kFindBuffer] = {};
  const std::size_t folderEnd = name.find_last_of(L"\\/");
  const std::size_t dot = name.rfind(L'.');
  // A dot counts only after the last separator: in "C:\maps.old\plan" it belongs to the folder, so
  // the suffixes are tried.
  if (folderEnd != std::wstring::npos && dot != std::wstring::npos && dot > folderEnd) {
    if (zcedFindFile(name.c_str(), found, kFindBuffer) == RTNORM) {
      extension = name.substr(dot);
      name = found;
      return 1;
    }
  } else {
    for (const wchar_t* const* suffix = suffixes; suffix != nullptr && *suffix != nullptr;
         ++suffix) {
      name += *suffix;
      if (zcedFindFile(name.c_str(), found, kFindBuffer) == RTNORM) {
        // The extension has to be cut out before `name` is overwritten with the found path.
        extension = name.substr(name.rfind(L'.'));
        name = found;
        return 1;
      }
      // Takes the suffix off again so the next one starts from the same name. This needs suffixes
      // with a single dot, at their start; without one, part of the name itself would be cut.
      name.erase(name.rfind(L'.'));
    }
  }
  PromptLine(FormatPrompt(prompt::kFileNotFound, {name.substr(0, kFindBuffer - 1)}).c_str());
  return 0;
}
