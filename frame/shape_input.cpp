#include "frame/shape_input.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/database_utilities.h"
#include "frame/input_status.h"
#include "frame/jigs.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "raster/picture/geometry/geo_lines.h"

namespace {

// The temporary outline: slot k holds the line that ends at vertex k.
struct BoundaryStack {
  int count = 0;
  double last[2] = {0, 0};
  ZcDbObjectId lines[kShapeVertexLimit + 2];
};
BoundaryStack boundary;

// The first point: the given one, or asked with the keywords.
bool FirstPoint(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                const double* given, double point[2]) {
  if (given != nullptr) {
    point[0] = given[0];
    point[1] = given[1];
    return true;
  }
  return InputPointWithKeywords(table, keywords, prompt, point) != 0;
}

// A point rubber-banded from the base, keywords not offered.
int NextPoint(int flags, const wchar_t* prompt, HostPointInput input, const double base[2],
              double point[2]) {
  int keyword = 0;
  return InputFromBasePoint(flags, prompt, input, false, &keyword, base, point);
}

// Shows the vertex (given as typed) in the outline through its pixel position.
void ShowVertex(const geoPoint& vertex) {
  double pixel[2] = {vertex.x, vertex.y};
  UcsToPixel(pixel);
  AddBoundaryPoint(pixel[0], pixel[1]);
}

bool SamePoint(const geoPoint& a, const double b[2]) {
  return std::fabs(a.x - b[0]) < 1e-4 && std::fabs(a.y - b[1]) < 1e-4;
}

// Whether the edge from `from` to `to` crosses one of the edges j = last down to 1 of the
// vertices (edge j from vertex j - 1 to vertex j). With skipFirstVertex, a crossing at vertex 0
// does not count (the closing edge ends there).
bool CrossesOutline(const geoPoint* v, int last, const geoPoint& from, const geoPoint& to,
                    bool skipFirstVertex) {
  const geoLine edge{from.x, from.y, to.x, to.y};
  for (int j = last; j >= 1; --j) {
    const geoLine other{v[j - 1].x, v[j - 1].y, v[j].x, v[j].y};
    geoPoint at{};
    if (geoLineLineIntersect(&edge, &other, &at) == 0) continue;
    if (skipFirstVertex && std::fabs(at.x - v[0].x) <= 1e-8 && std::fabs(at.y - v[0].y) <= 1e-8)
      continue;
    if (geoPointOnSegment(&edge, &at) != 0 && geoPointOnSegment(&other, &at) != 0) return true;
  }
  return false;
}

void CloseOrReport(ZcDbObject* object, const wchar_t* message) {
  if (object->close() != Zcad::eOk) zcutPrintf(L"%s", message);
}

// The polygon or fence loop; closed selects the polygon's tests and closing.
int InputOutline(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* firstPrompt,
                 const wchar_t* nextPrompt, geoPolyline& polygon, bool closed) {
  geoPoint* v = polygon.vertices;
  int n = 0;
  for (;;) {
    if (n == 0) {
      double first[2];
      if (InputPointWithKeywords(table, keywords, firstPrompt, first) == 0) return 0;
      v[0] = {first[0], first[1]};
      n = 1;
      ShowVertex(v[0]);
    }
    double base[2] = {v[n - 1].x, v[n - 1].y};
    double point[2] = {0, 0};
    int keyword = 0;
    if (InputFromBasePoint(0, nextPrompt, zcedGetPoint, true, &keyword, base, point) != 0) {
      if (keyword != 0) {
        EraseBoundaryLines();
        --n;
        for (int i = 0; i < n; ++i) ShowVertex(v[i]);
        continue;
      }
      if (SamePoint(v[n - 1], point)) {
        ShowNotice(PromptText(prompt::kSamePoint));
        continue;
      }
      const geoPoint next{point[0], point[1]};
      if (closed && CrossesOutline(v, n - 2, v[n - 1], next, false)) {
        ShowNotice(PromptText(prompt::kEdgeCrossesOutline));
        continue;
      }
      v[n] = next;
      ShowVertex(v[n]);
      ++n;
      if (n >= kShapeVertexLimit) {
        EraseBoundaryLines();
        ShowNotice(PromptText(prompt::kTooManyVertices));
        return 0;
      }
      continue;
    }
    if (InputStatus == kInputFailed || InputStatus == kInputCancelled) {
      EraseBoundaryLines();
      return 0;
    }
    if (closed) {
      if (n < 3) {
        EraseBoundaryLines();
        return 0;
      }
      if (CrossesOutline(v, n - 2, v[n - 1], v[0], true)) {
        ShowNotice(PromptText(prompt::kEdgeCrossesOutline));
        continue;
      }
      v[n] = v[0];
      ShowVertex(v[n]);
      ++n;
    }
    EraseBoundaryLines();
    polygon.count = n;
    polygon.flags = closed ? 1 : 0;
    return 1;
  }
}

}  // namespace

int InputLine(const wchar_t* prompt1, const wchar_t* prompt2, geoLine& line) {
  return InputLineWithKeywords(nullptr, nullptr, prompt1, prompt2, nullptr, line);
}

int InputLineWithKeywords(const KeywordEntry* table, const wchar_t* keywords,
                          const wchar_t* prompt1, const wchar_t* prompt2, const double* first,
                          geoLine& line) {
  double a[2], b[2];
  if (!FirstPoint(table, keywords, prompt1, first, a)) return 0;
  if (NextPoint(1, prompt2, zcedGetPoint, a, b) == 0) return 0;
  line = {a[0], a[1], b[0], b[1]};
  return 1;
}

int InputPointPair(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt1,
                   const wchar_t* prompt2, const double* first, geoLine& pair) {
  double a[2];
  if (!FirstPoint(table, keywords, prompt1, first, a)) return 0;
  pair.x1 = a[0];
  pair.y1 = a[1];
  double b[2] = {pair.x2, pair.y2};
  if (NextPoint(0, prompt2, zcedGetPoint, a, b) == 0) return InputStatus == kInputEmpty ? 1 : 0;
  pair.x2 = b[0];
  pair.y2 = b[1];
  return 1;
}

int InputWindow(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt1,
                const wchar_t* prompt2, const double* first, geoBox& window) {
  double a[2], b[2];
  if (!FirstPoint(table, keywords, prompt1, first, a)) return 0;
  if (NextPoint(1, prompt2, zcedGetCorner, a, b) == 0) return 0;
  window = {std::fmin(a[0], b[0]), std::fmin(a[1], b[1]), std::fmax(a[0], b[0]),
            std::fmax(a[1], b[1])};
  return 1;
}

int InputRotatedRectangle(const wchar_t* prompt1, const wchar_t* prompt2,
                          const wchar_t* jigPrompt, geoPoint rectangle[4]) {
  geoLine line;
  if (InputLine(prompt1, prompt2, line) == 0) return 0;
  rectangle[0] = {line.x1, line.y1};
  rectangle[1] = {line.x2, line.y2};
  return JigRotatedRectangle(rectangle, jigPrompt);
}

int InputRectangleSelection(const KeywordEntry* table, const wchar_t* keywords,
                            const wchar_t* prompt1, const wchar_t* prompt2,
                            const wchar_t* jigPrompt, geoPolyline& polygon) {
  geoLine line;
  if (InputLineWithKeywords(table, keywords, prompt1, prompt2, nullptr, line) == 0) return 0;
  geoPoint corners[4] = {{line.x1, line.y1}, {line.x2, line.y2}, {0, 0}, {0, 0}};
  if (JigRotatedRectangle(corners, jigPrompt) == 0) return 0;
  for (int i = 0; i < 4; ++i) polygon.vertices[i] = corners[i];
  polygon.vertices[4] = corners[0];
  polygon.count = 5;
  polygon.flags = 1;
  return 1;
}

int InputArc(const wchar_t* prompt1, const wchar_t* prompt2, const wchar_t* jigPrompt,
             geoArc& arc) {
  geoLine line;
  if (InputLine(prompt1, prompt2, line) == 0) return 0;
  const double first[2] = {line.x1, line.y1};
  const double second[2] = {line.x2, line.y2};
  return JigArc(first, second, jigPrompt, arc);
}

namespace {

// Three points, each rubber-banded from the one before.
bool ThreePoints(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt1,
                 const wchar_t* prompt2, const wchar_t* prompt3, const double* first,
                 geoPoint points[3]) {
  double a[2], b[2], c[2];
  if (!FirstPoint(table, keywords, prompt1, first, a)) return false;
  if (NextPoint(1, prompt2, zcedGetPoint, a, b) == 0) return false;
  if (NextPoint(1, prompt3, zcedGetPoint, b, c) == 0) return false;
  points[0] = {a[0], a[1]};
  points[1] = {b[0], b[1]};
  points[2] = {c[0], c[1]};
  return true;
}

double HostAngle(const geoPoint& from, const geoPoint& to) {
  const zds_point a = {from.x, from.y, 0};
  const zds_point b = {to.x, to.y, 0};
  return zcutAngle(a, b);
}

// Whether b lies on the counter-clockwise way from a to c (angles in [0, 2 pi)).
bool Between(double a, double b, double c) {
  const double turn = 2 * std::numbers::pi;
  auto along = [&](double angle) { return std::fmod(angle - a + turn, turn); };
  return along(b) <= along(c);
}

}  // namespace

int InputArcBy3Points(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt1,
                      const wchar_t* prompt2, const wchar_t* prompt3, const double* first,
                      geoArc& arc, double* firstOut) {
  geoPoint p[3];
  if (!ThreePoints(table, keywords, prompt1, prompt2, prompt3, first, p)) return 0;
  if (firstOut != nullptr) {
    firstOut[0] = p[0].x;
    firstOut[1] = p[0].y;
  }
  geoPoint centre;
  double radius = 0;
  if (CircleThrough3Points(p[0], p[1], p[2], centre, radius) == 0) {
    ShowMessage(PromptText(prompt::kCollinearPoints));
    return 0;
  }
  const double a1 = HostAngle(centre, p[0]);
  const double a2 = HostAngle(centre, p[1]);
  const double a3 = HostAngle(centre, p[2]);
  const bool forward = Between(a1, a2, a3);
  arc.cx = centre.x;
  arc.cy = centre.y;
  arc.radius = radius;
  arc.startAngle = forward ? a1 : a3;
  arc.endAngle = forward ? a3 : a1;
  return 1;
}

// The shape input's circle beside its arcs and polygons; the drag is the jig's.
int InputCircle(const wchar_t* prompt, const wchar_t* jigPrompt, geoCircle& circle) {
  return JigCircleFromPoint(prompt, jigPrompt, circle);
}

int InputCircleFromCenter(const KeywordEntry* table, const wchar_t* keywords,
                          const wchar_t* centrePrompt, const wchar_t* jigPrompt,
                          geoCircle& circle) {
  double centre[2];
  if (InputPointWithKeywords(table, keywords, centrePrompt, centre) == 0) return 0;
  zcutPrintf(L"\n");
  return JigCircleAtCenter(jigPrompt, centre, circle);
}

int InputCircleBy3Points(const KeywordEntry* table, const wchar_t* keywords,
                         const wchar_t* prompt1, const wchar_t* prompt2, const wchar_t* prompt3,
                         geoCircle& circle) {
  geoPoint p[3];
  if (!ThreePoints(table, keywords, prompt1, prompt2, prompt3, nullptr, p)) return 0;
  geoPoint centre;
  double radius = 0;
  if (CircleThrough3Points(p[0], p[1], p[2], centre, radius) == 0) {
    ShowMessage(PromptText(prompt::kCollinearPoints));
    return 0;
  }
  circle = {centre.x, centre.y, radius};
  return 1;
}

int InputPolygon(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* firstPrompt,
                 const wchar_t* nextPrompt, geoPolyline& polygon) {
  return InputOutline(table, keywords, firstPrompt, nextPrompt, polygon, true);
}

int InputFence(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* firstPrompt,
               const wchar_t* nextPrompt, geoPolyline& polygon) {
  return InputOutline(table, keywords, firstPrompt, nextPrompt, polygon, false);
}

void CircleThrough2Points(const geoPoint& p1, const geoPoint& p2, geoPoint& centre,
                          double& radius) {
  centre = {(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
  radius = std::hypot(p2.x - p1.x, p2.y - p1.y) / 2;
}

int CircleThrough3Points(const geoPoint& p1, const geoPoint& p2, const geoPoint& p3,
                         geoPoint& centre, double& radius) {
  const geoPoint u{p1.x - p3.x, p1.y - p3.y};
  const geoPoint v{p2.x - p3.x, p2.y - p3.y};
  const double e = 2 * (v.x * u.y - u.x * v.y);
  if (e == 0) {
    centre = {0, 0};
    radius = 0;
    return 0;
  }
  const double uu = u.x * u.x + u.y * u.y;
  const double vv = v.x * v.x + v.y * v.y;
  centre = {p3.x + (u.y * vv - v.y * uu) / e, p3.y + (v.x * uu - u.x * vv) / e};
  radius = std::hypot(centre.x - p3.x, centre.y - p3.y);
  return 1;
}

int ArcPoints(const geoArc& arc, geoPoint& start, geoPoint& middle, geoPoint& end) {
  const double turn = 2 * std::numbers::pi;
  double mid = arc.startAngle < arc.endAngle
                   ? arc.startAngle + (arc.endAngle - arc.startAngle) / 2
                   : arc.startAngle + (arc.endAngle - arc.startAngle + turn) / 2;
  if (mid >= turn) mid -= turn;
  auto at = [&](double angle) {
    return geoPoint{arc.cx + arc.radius * std::cos(angle), arc.cy + arc.radius * std::sin(angle)};
  };
  start = at(arc.startAngle);
  middle = at(mid);
  end = at(arc.endAngle);
  return 1;
}

int AddBoundaryPoint(double x, double y) {
  double point[2] = {x, y};
  PixelToUcs(point);
  if (boundary.count >= 1 && boundary.count <= kShapeVertexLimit + 1)
    AddBoundaryLine(boundary.last, point);
  boundary.last[0] = point[0];
  boundary.last[1] = point[1];
  return ++boundary.count;
}

void AddBoundaryLine(const double from[2], const double to[2]) {
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return;
  auto* line = new ZcDbLine(ZcGePoint3d(from[0], from[1], 0), ZcGePoint3d(to[0], to[1], 0));
  line->setDatabaseDefaults(database);
  ZcDbBlockTable* table = nullptr;
  if (database->getBlockTable(table, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L"Unable to open block table.\n");
    delete line;
    return;
  }
  ZcDbBlockTableRecord* modelSpace = nullptr;
  if (table->getAt(L"*Model_Space", modelSpace, ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L"Unable to open model space block.\n");
    CloseOrReport(table, L"Unable to close block table.\n");
    delete line;
    return;
  }
  CloseOrReport(table, L"Unable to close block table.\n");
  ZcDbObjectId id;
  if (modelSpace->appendZcDbEntity(id, line) != Zcad::eOk) {
    zcutPrintf(L"Unable to append entity.\n");
    CloseOrReport(modelSpace, L"Unable to close database record.\n");
    delete line;
    return;
  }
  CloseOrReport(line, L"Unable to close entity.\n");
  CloseOrReport(modelSpace, L"Unable to close database record.\n");
  boundary.lines[boundary.count] = id;
}

void EraseBoundaryLines() {
  for (int k = kShapeVertexLimit + 1; k >= 0; --k) {
    ZcDbObjectId& id = boundary.lines[k];
    if (id.isNull()) continue;
    ZcDbObject* line = nullptr;
    if (zcdbOpenObject(line, id, ZcDb::kForWrite) == Zcad::eOk) {
      line->erase();
      CloseOrReport(line, L"Unable to close database record.\n");
    }
    id = ZcDbObjectId();
  }
  boundary.count = 0;
}

int BoundaryLineCount() {
  int count = 0;
  for (const ZcDbObjectId& id : boundary.lines) count += id.isNull() ? 0 : 1;
  return count;
}
