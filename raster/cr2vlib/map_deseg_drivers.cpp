/*
 * Each driver first refuses a parameter that is not of the map kind, then marks its stage done on
 * the handle and runs a fixed sequence of passes. The stages that work through junctions take one
 * object at a time, while those that bridge gaps run on a new work object with a quadtree. The
 * passes share process-wide state, such as the width table, the regression error limit and the
 * work flags, so the order of the calls inside a driver matters. VrMapDesegPolyline has no passes
 * of its own and strings two other drivers together.
 */
#include "raster/cr2vlib/map_deseg_drivers.h"

#include <cstdint>

#include "raster/cr2vlib/collinear_deseg.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/deseg_driver_steps.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/hole_filling.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/map_junctions.h"
#include "raster/cr2vlib/map_width_chains.h"
#include "raster/cr2vlib/overlapping_compounds.h"
#include "raster/cr2vlib/pass_drivers.h"

namespace {

constexpr const char* kSource = "vrmapds";
constexpr std::int16_t kRegresErrorLimit = 256;
// A full circle is 2^31 units, so one degree is about 5965232.36 and these three are 100, 30 and
// 20 degrees, truncated.
constexpr int kAngle100 = 596523235;
constexpr int kAngle30 = 178956970;
constexpr int kAngle20 = 119304647;

// Bit n stands for kind n, so a kind has to be below 16 or the cast drops its bit.
constexpr std::uint16_t Kinds(std::initializer_list<int> kinds) {
  std::uint16_t mask = 0;
  for (int kind : kinds) mask = static_cast<std::uint16_t>(mask | 1u << kind);
  return mask;
}

constexpr std::uint16_t kLines = Kinds({kVrLine});
constexpr std::uint16_t kLinesAndCurves = Kinds({kVrLine, kVrCurve});
constexpr std::uint16_t kChainable = Kinds({kVrLine, kVrCurve, kVrJoinedLine, kVrPolyline});
constexpr std::uint16_t kGapCandidates = Kinds({kVrLine, kVrCurve, kVrPolyline});

void Warn(int line, const char* text) { LogDesegWarning(kSource, line, text); }

// True means the driver has to return at once, which the callers do before they change the handle.
bool RefuseNonMap(const vrRecogParam* param, int line, const char* text) {
  return RefuseOtherRunKind(param, kRecogMap, kSource, line, text);
}

// The width classes' low bytes, ended by the byte 255 that the class list's -1 gives.
void LoadWidths(const vrRecogParam* param) {
  std::uint8_t bytes[kWidthClassCount + 1];
  for (int i = 0; i < kWidthClassCount; ++i)
    bytes[i] = static_cast<std::uint8_t>(param->widthClasses[i] & 0xff);
  bytes[kWidthClassCount] = 255;
  load_width_table(bytes);
}

// The passes see a single object, so nothing is joined across objects here. The next pointer is
// read after the passes have run, so they must leave the object itself in its list.
template <typename Passes>
void OnEachObjectAlone(VrDatabaseHandle* handle, Passes passes) {
  for (VrObject* object = handle->first_object; object; object = object->next)
    RunOnObjectAlone(object, passes);
  SetCurrentObjectsToHandle(handle);
}

}  // namespace

void VrMapTopoDeseg(VrDatabaseHandle* handle, const vrRecogParam* param) {
  if (RefuseNonMap(param, 180,
                   "VR - VrMapTopoDeseg: Recognition parameter structure not of MAP type"))
    return;
  // A repeated call is only logged: the flag stays set and the passes run again.
  if (handle->map_topo_deseg_done)
    Warn(185, "VR - VrMapTopoDeseg: DesegVec set when DesegVec already done");
  handle->map_topo_deseg_done = 1;
  OnEachObjectAlone(handle, [] {
    Set_regres_error_limit(kRegresErrorLimit);
    Deseg_collinear_links(kVrLine, kLines, 0, 10, 3, 1);
    Set_regres_error_limit(kRegresErrorLimit);
    Deseg_collinear_links(kVrLine, kLines, 0, 2, 1, 1);
    // The blob merge starts with the work flags of the lines cleared of whatever the two joining
    // rounds left there.
    V_Clear_work_flags(kLines);
    Merge_adjacent_blobs();
    Resolve_shared_pieces();
  });
}

void VrMapDesegPolyline(VrDatabaseHandle* handle, const vrRecogParam* param) {
  if (RefuseNonMap(param, 561,
                   "VR - VrMapTopoDeseg: Recognition parameter structure not of MAP type"))
    return;
  // This flag stands for the combined run; both stages check the parameter again and set flags of
  // their own.
  handle->map_polyline_deseg_done = 1;
  VrMapTopoDesegPolyline(handle, param);
  vrResetTopology(handle);
  vrMapSpatialDesegPolyline(handle, param);
}

void VrMapTopoDesegPolyline(VrDatabaseHandle* handle, const vrRecogParam* param) {
  if (RefuseNonMap(param, 375, "VR - VrMapBasic: vrRecogParam structure not of MAP type")) return;
  if (handle->map_polyline_topo_deseg_done)
    Warn(380, "VR - VrMapTopoDesegPolyline: Attempting to deseg polylines when already done");
  handle->map_polyline_topo_deseg_done = 1;
  // An empty handle still counts as done, and the width table and current database stay untouched.
  if (!handle->first_object) return;
  OnEachObjectAlone(handle, [param] {
    LoadWidths(param);
    // Junctions come first, because chaining follows the continuations recorded there.
    Resolve_map_junctions(kLinesAndCurves, kAngle30, kAngle20);
    struct Sweep {
      int seed;
      std::uint16_t candidates;
    };
    // The order matters: curves and lines first chain only among themselves, and from the third
    // sweep on joined lines and polylines are admitted as well.
    static constexpr Sweep kSweeps[] = {
        {kVrCurve, kLinesAndCurves}, {kVrLine, kLinesAndCurves}, {kVrPolyline, kChainable},
        {kVrCurve, kChainable},      {kVrJoinedLine, kChainable}, {kVrLine, kChainable}};
    for (const Sweep& sweep : kSweeps)
      Deseg_polyline_chains(0, 3, kAngle30, kAngle20, sweep.seed, sweep.candidates);
    V_Clear_work_flags(Kinds({kVrLine, kVrCurve, kVrJoinedLine}));
  });
}

void vrMapSpatialDesegPolyline(VrDatabaseHandle* handle, const vrRecogParam* param) {
  if (RefuseNonMap(param, 437,
                   "VR - vrMapSpatialDesegPolyline: vrRecogParam structure not of MAP type"))
    return;
  handle->map_polyline_spatial_deseg_done = 1;
  // Ends on either side of a gap share no junction, so the neighbours have to be found by place,
  // through the quadtree.
  RunOnNewWorkObject(handle, Build_map_quadtree, [param] {
    LoadWidths(param);
    // Joined lines are neither seeds nor candidates across gaps.
    for (int seed : {kVrPolyline, kVrCurve, kVrLine})
      Deseg_polyline_chains(10, 50, kAngle100, kAngle20, seed, kGapCandidates);
    V_Clear_work_flags(kGapCandidates);
  });
}

void VrMapSpatialDeseg(VrDatabaseHandle* handle, const vrRecogParam* param) {
  if (RefuseNonMap(param, 614,
                   "VR - VrMapSpatialDeseg: Recognition parameter structure not of MAP type"))
    return;
  handle->map_spatial_deseg_done = 1;
  // Only lines act as seeds here, but strokes are admitted as candidates. The error limit is set
  // to 0 first, replacing whatever an earlier driver left.
  RunOnNewWorkObject(handle, Build_map_quadtree, [] {
    Set_regres_error_limit(0);
    Deseg_collinear_links(kVrLine, Kinds({kVrLine, kVrStroke}), 100, 100, 10, 0);
    V_Clear_work_flags(kLines);
  });
}
