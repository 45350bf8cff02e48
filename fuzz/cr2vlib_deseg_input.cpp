#include "fuzz/cr2vlib_deseg_input.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "raster/cr2vlib/collinear_deseg.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/record_names.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr std::size_t kMaxLinks = 300;
constexpr int kScale = 4;
constexpr int kSide = 256 * kScale;

VrRecord* JunctionAt(std::map<std::pair<int, int>, VrRecord*>& junctions, int x, int y) {
  VrRecord*& blob = junctions[{x, y}];
  if (!blob) {
    blob = V_Create_record(kVrBlob);
    if (!blob) return nullptr;
    blob->junction.center_x = x;
    blob->junction.center_y = y;
    blob->width = 10;
    V_Link_record(blob);
  }
  return blob;
}

// A line between two junctions whose accumulator holds one pixel per step along it.
bool AddLine(VrRecord* a, VrRecord* b) {
  VrRecord* line = V_Create_record(kVrLine);
  regres* accumulator = V_Create_regres();
  if (!line || !accumulator) return false;
  VrLinkBody& body = line->link;
  body.start_junction = a;
  body.end_junction = b;
  body.start_x = a->junction.center_x;
  body.start_y = a->junction.center_y;
  body.end_x = b->junction.center_x;
  body.end_y = b->junction.center_y;
  const int steps =
      std::max(std::abs(body.end_x - body.start_x), std::abs(body.end_y - body.start_y));
  for (int i = 0; i <= steps; ++i) {
    const int x = steps ? body.start_x + (body.end_x - body.start_x) * i / steps : body.start_x;
    const int y = steps ? body.start_y + (body.end_y - body.start_y) * i / steps : body.start_y;
    V_Add_point_regres(accumulator, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
  }
  body.regression = accumulator;
  VrLineFit fit{};
  V_Fit_line_regres(accumulator, 0, &fit);
  body.mid_x = fit.center_x;
  body.mid_y = fit.center_y;
  body.dir_x = fit.dir_x;
  body.dir_y = fit.dir_y;
  line->width = 10;
  line->weight = static_cast<std::uint16_t>(std::min<std::uint32_t>(accumulator->n, kVrWeightCap));
  V_Add_topo_ref(a, line);
  V_Add_topo_ref(b, line);
  V_Link_record(line);
  return true;
}

int JoinDatabase(const std::uint8_t* data, std::size_t size) {
  VrObject* object = V_Create_record(kVrObject);
  if (!object) return 0;
  V_Set_first_object(object);
  V_Set_work_object(object);
  const int tolerance = data[0] & 0x3f;
  const int map = (data[0] >> 6) & 1;
  std::map<std::pair<int, int>, VrRecord*> junctions;
  for (std::size_t at = 1; at + 4 <= size && at / 4 < kMaxLinks; at += 4) {
    VrRecord* a = JunctionAt(junctions, data[at] * kScale, data[at + 1] * kScale);
    VrRecord* b = JunctionAt(junctions, data[at + 2] * kScale, data[at + 3] * kScale);
    if (!a || !b || !AddLine(a, b)) return 0;
  }
  VrQuadTree* tree = Build_link_quadtree(0, 0, kSide, kSide);
  Set_locational_quadtree(tree);
  Set_regres_error_limit(256);
  Deseg_collinear_links(kVrLine, 1 << kVrLine, static_cast<std::uint16_t>(tolerance), 0, 0, map);
  const int result = VrDanglingNames().empty() ? 0 : 1;
  Set_locational_quadtree(nullptr);
  Quadtree_free(tree);
  return result;
}

}  // namespace

int DesegDatabaseInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  int result = 0;
  if (JOV_initOGMMPool()) {
    RastScratchScope scope;
    result = JoinDatabase(data, size);
    V_End_scan();
    Reset_locational_reads();
    V_Set_first_object(nullptr);
    V_Set_work_object(nullptr);
  }
  JOV_destroyOGMMPool();
  return result;
}
