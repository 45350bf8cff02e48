#include "raster/cr2vlib/locational_read.h"

#include <algorithm>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "vrlcread";
constexpr int kNoRead = 0;
constexpr int kAreaRead = 1;
constexpr int kJunctionRead = 2;
constexpr std::int32_t kImageLimit = 0xffff;

struct ReadState {
  int mode = kNoRead;
  bool kind_filter = false;
  std::int16_t kind_mask = 0;
  bool visit_counter = false;
  std::uint16_t read_number = 0;
  VrQuadTree* quadtree = nullptr;
  std::vector<SearchPoint> area;
  std::int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  ClipRectangle clip{0, 0, kImageLimit, kImageLimit};
  VrQuadResult* result = nullptr;
  VrRecord* junction = nullptr;
  int reference = 0;
  LocationalBoxCallback box = Link_end_box;
};

ReadState state;

void ClearAllWorkWords() {
  for (VrObject* object = V_Get_scan_state()->next; object; object = object->next) {
    for (VrRecord* head : object->object.chains)
      for (VrRecord* record = head; record; record = record->next) record->work = 0;
  }
}

// Visit test: a record whose work word is not the read number is marked and passes; without
// the visit counter every record passes unmarked. Only equality counts as visited: when the
// number wraps, the clearing reaches the current database alone, and a pass over one object at a
// time leaves the other objects' records with the high numbers of the reads before the wrap.
bool FirstVisit(VrRecord* record) {
  if (!state.visit_counter) return true;
  if (record->work == state.read_number) return false;
  record->work = state.read_number;
  return true;
}

bool KindAdmitted(const VrRecord* record) {
  if (!state.kind_filter) return true;
  return (static_cast<std::uint16_t>(state.kind_mask) >> VrKind(record)) & 1;
}

bool InArea(int x, int y) {
  if (x < state.xmin || x > state.xmax || y < state.ymin || y > state.ymax) return false;
  return Point_in_polygon(x, y, state.area.data(), static_cast<int>(state.area.size()), -1) != 0;
}

void SetArea(const SearchPoint* points, int count) {
  if (!points || count <= 0) {
    state.area.clear();
    state.xmin = state.ymin = 1;
    state.xmax = state.ymax = 0;
    return;
  }
  std::int32_t xmin = points[0].x, xmax = points[0].x, ymin = points[0].y, ymax = points[0].y;
  for (int i = 1; i < count; ++i) {
    xmin = std::min(xmin, points[i].x);
    xmax = std::max(xmax, points[i].x);
    ymin = std::min(ymin, points[i].y);
    ymax = std::max(ymax, points[i].y);
  }
  const ClipRectangle& clip = state.clip;
  if (xmin >= clip.xmin && xmax <= clip.xmax && ymin >= clip.ymin && ymax <= clip.ymax)
    state.area.assign(points, points + count);
  else
    Clip_polygon_to_rectangle(points, count, clip, state.area);
  if (state.area.empty()) {
    state.xmin = state.ymin = 1;
    state.xmax = state.ymax = 0;
    return;
  }
  state.xmin = state.xmax = state.area[0].x;
  state.ymin = state.ymax = state.area[0].y;
  for (const SearchPoint& p : state.area) {
    state.xmin = std::min(state.xmin, p.x);
    state.xmax = std::max(state.xmax, p.x);
    state.ymin = std::min(state.ymin, p.y);
    state.ymax = std::max(state.ymax, p.y);
  }
  state.xmin = std::max(state.xmin, clip.xmin);
  state.ymin = std::max(state.ymin, clip.ymin);
  state.xmax = std::min(state.xmax, clip.xmax);
  state.ymax = std::min(state.ymax, clip.ymax);
  // An area as wide as the image searches the box of the given points instead.
  if (state.xmin == clip.xmin && state.xmax == clip.xmax) {
    auto clamp = [](std::int32_t v) { return std::clamp(v, std::int32_t{0}, kImageLimit); };
    const std::int32_t x0 = clamp(xmin), x1 = clamp(xmax), y0 = clamp(ymin), y1 = clamp(ymax);
    state.area = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    state.xmin = x0;
    state.xmax = x1;
    state.ymin = y0;
    state.ymax = y1;
  }
}

// The area polygon goes at the head of the work object's first blob's pieces, where the
// diagnostic drawings of a run show what was searched.
void RecordAreaPiece() {
  VrObject* work = V_Get_work_object();
  VrRecord* blob = work ? work->object.chains[kVrBlob] : nullptr;
  if (!blob) return;
  const int count = static_cast<int>(state.area.size());
  auto* piece = static_cast<VrShape*>(JOV_callocOGMM(
      1, static_cast<std::uint32_t>(sizeof(VrShape) + sizeof(std::uint16_t) * (2 * count + 1))));
  if (!piece) {
    Err_Log(kSource, 271, kErrFatal, kErrCodeNoMemory, "Open_locational_read() - out of memory",
            nullptr, 0);
    return;
  }
  piece->kind = kVrShapePolygonA;
  piece->point_count = static_cast<std::int16_t>(count);
  for (int i = 0; i < count; ++i) {
    piece->values[2 * i] = static_cast<std::uint16_t>(state.area[i].x);
    piece->values[2 * i + 1] = static_cast<std::uint16_t>(state.area[i].y);
  }
  piece->values[2 * count] = 0xffff;
  piece->next = blob->junction.segments;
  blob->junction.segments = piece;
}

VrRecord* NextAtJunction() {
  VrRecord* junction = state.junction;
  while (state.reference < VrReferenceCount(junction)) {
    VrRecord* link = V_Get_topo_ref(junction, state.reference++);
    if (!link) continue;
    if (link->link.start_junction != junction && link->link.end_junction != junction) continue;
    if (!FirstVisit(link) || !KindAdmitted(link)) continue;
    return link;
  }
  return nullptr;
}

VrRecord* NextInArea() {
  if (state.area.empty()) return nullptr;
  while (VrRecord* record = Quadtree_next(state.result)) {
    if (!FirstVisit(record) || !KindAdmitted(record)) continue;
    int x1, y1, x2, y2;
    state.box(record, &x1, &y1, &x2, &y2);
    if (InArea(x1, y1) || InArea(x2, y2)) return record;
  }
  return nullptr;
}

}  // namespace

void Link_end_box(const VrRecord* record, int* x1, int* y1, int* x2, int* y2) {
  *x1 = record->link.start_x;
  *y1 = record->link.start_y;
  *x2 = record->link.end_x;
  *y2 = record->link.end_y;
}

int Open_locational_read(VrRecord* junction, const SearchPoint* points, std::int16_t count,
                         int kind_filter, int visit_counter, LocationalBoxCallback box) {
  Close_locational_read();
  if (kind_filter) state.kind_filter = true;
  if (count == 0) {
    state.mode = kJunctionRead;
    state.junction = junction;
    state.reference = 0;
  } else {
    state.mode = kAreaRead;
    state.clip = {0, 0, kImageLimit, kImageLimit};
    SetArea(points, count);
    RecordAreaPiece();
    state.box = box ? box : Link_end_box;
    if (!state.area.empty())
      state.result =
          Quadtree_query_box(state.quadtree, state.xmin, state.ymin, state.xmax, state.ymax);
  }
  state.visit_counter = visit_counter != 0;
  if (!state.visit_counter) return 0;
  if (state.read_number == 0xffff) {
    ClearAllWorkWords();
    state.read_number = 1;
  } else {
    ++state.read_number;
  }
  return state.read_number;
}

VrRecord* Next_locational_record() {
  switch (state.mode) {
    case kJunctionRead:
      return state.junction ? NextAtJunction() : nullptr;
    case kAreaRead:
      return NextInArea();
    default:
      return nullptr;
  }
}

void Close_locational_read() {
  Quadtree_free_result(state.result);
  state.result = nullptr;
  state.mode = kNoRead;
}

void Set_locational_kinds(std::int16_t mask) { state.kind_mask = mask; }
void Set_locational_quadtree(VrQuadTree* tree) { state.quadtree = tree; }
VrQuadTree* Get_locational_quadtree() { return state.quadtree; }

void Reset_locational_reads() {
  Close_locational_read();
  state.kind_filter = false;
  state.kind_mask = 0;
  state.visit_counter = false;
  state.read_number = 0;
  state.quadtree = nullptr;
}
