#include "raster/cr2vlib/cad_deseg_drivers.h"

#include <cstdint>

#include "raster/cr2vlib/arc_deseg.h"
#include "raster/cr2vlib/collinear_deseg.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/deseg_driver_steps.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/hole_filling.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/overlapping_compounds.h"
#include "raster/cr2vlib/pass_drivers.h"

namespace {

constexpr const char* kSource = "vrcadds";
constexpr std::int16_t kRegresErrorLimit = 256;
constexpr std::uint16_t kStraightCandidates = 1u << kVrLine | 1u << kVrStroke;
constexpr std::uint16_t kArcCandidates = 1u << kVrStroke | 1u << kVrLine | 1u << kVrArc;
constexpr std::uint16_t kPieceKinds = 1u << kVrLine | 1u << kVrStroke | 1u << kVrArc;

// The ratios of one sweep: minimum chain length and minimum seed length over the width.
struct SweepRatios {
  unsigned chain;
  unsigned seed;
};
constexpr SweepRatios kFirstSweep = {10, 3};
constexpr SweepRatios kSecondSweep = {2, 1};
constexpr SweepRatios kSpatialSweep = {20, 5};

void Warn(int line, const char* text) { LogDesegWarning(kSource, line, text); }

bool RefuseNonCad(const vrRecogParam* param, int line, const char* text) {
  return RefuseOtherRunKind(param, kRecogCad, kSource, line, text);
}

void JoinSweep(const vrRecogParam* param, std::uint16_t tolerance, SweepRatios ratios) {
  if (param->DesegVec)
    Deseg_collinear_links(kVrLine, kStraightCandidates, tolerance, ratios.chain, ratios.seed, 0);
  if (param->DesegArc) {
    Deseg_arc_links(kVrArc, kArcCandidates, tolerance, ratios.chain, ratios.seed);
    Deseg_arc_links(kVrStroke, kArcCandidates, tolerance, ratios.chain, ratios.seed);
  }
}

// Straight compounds an earlier run left behind are undone when only arcs are joined now.
void UndoJoinedLines() {
  V_Start_scan(1u << kVrLine | 1u << kVrStroke, 0);
  while (VrRecord* piece = V_Next_scan_record()) {
    if (!VrIsMarked(piece)) continue;
    VrRecord** owners = piece->link.owners;
    int kept = 0;
    for (int slot = 0; slot < kVrOwnerSlots; ++slot) {
      VrRecord* owner = owners[slot];
      if (owner && VrKind(owner) != kVrJoinedLine) owners[kept++] = owner;
    }
    for (int slot = kept; slot < kVrOwnerSlots; ++slot) owners[slot] = nullptr;
    if (kept == 0) piece->flags &= static_cast<std::uint16_t>(~kVrMarkMember);
  }
  V_End_scan();
  V_Start_scan(1u << kVrJoinedLine, 0);
  while (VrRecord* joined = V_Next_scan_record()) V_Delete_record(joined);
  V_End_scan();
}

}  // namespace

void VrCadTopoDeseg(VrDatabaseHandle* handle, const vrRecogParam* param) {
  if (RefuseNonCad(param, 292,
                   "VR - VrCadTopoDeseg: Recognition parameter structure not of CAD type"))
    return;
  if (!param->DesegVec) {
    if (param->DesegArc && !handle->cad_topo_deseg_vec_done)
      Warn(302, "VR - VrCadTopoDeseg: Attempting to deseg arcs without desegmenting vectors");
    if (!param->DesegArc) Warn(307, "VR - VrCadTopoDeseg: Neither DesegVec set nor DesegArc set");
  }
  if (param->DesegVec && handle->cad_topo_deseg_vec_done)
    Warn(311, "VR - VrCadTopoDeseg: DesegVec set when DesegVec already done");
  if (param->DesegArc && handle->cad_topo_deseg_arc_done)
    Warn(316, "VR - VrCadTopoDeseg: DesegArc set when DesegArc already done");
  if (param->DesegVec) handle->cad_topo_deseg_vec_done = 1;
  if (param->DesegArc) handle->cad_topo_deseg_arc_done = 1;
  for (VrObject* object = handle->first_object; object; object = object->next)
    VrCadTopoDesegObject(object, param);
  SetCurrentObjectsToHandle(handle);
}

void VrCadTopoDesegObject(VrObject* object, const vrRecogParam* param) {
  RunOnObjectAlone(object, [param] {
    if (RefuseNonCad(param, 85,
                     "VR - VrCadTopoDesegObject: Recognition parameter structure not of CAD type"))
      return;
    if (!param->DesegVec && !param->DesegArc)
      Warn(89,
           "VR - VrCadTopoDesegObject: Neither DesegVec nor DesegArc set in recognition "
           "parameter structure");
    Set_regres_error_limit(kRegresErrorLimit);
    JoinSweep(param, 0, kFirstSweep);
    Set_regres_error_limit(kRegresErrorLimit);
    JoinSweep(param, 0, kSecondSweep);
    if (param->DesegArc && !param->DesegVec) UndoJoinedLines();
    V_Clear_work_flags(kPieceKinds);
    Merge_adjacent_blobs();
    Resolve_shared_pieces();
  });
}

void VrCadSpatialDeseg(VrDatabaseHandle* handle, const vrRecogParam* param) {
  if (RefuseNonCad(param, 376,
                   "VR - VrCadSpatialDeseg: Recognition parameter structure not of CAD type"))
    return;
  if (!param->DesegVec && !param->DesegArc)
    Warn(382, "VR - VrCadSpatialDeseg: Neither DesegVec nor DesegArc set");
  if (param->DesegVec && handle->cad_spatial_deseg_vec_done)
    Warn(386, "VR - VrCadSpatialDeseg: DesegVec set and DesegVec already done");
  if (param->DesegArc && handle->cad_spatial_deseg_arc_done)
    Warn(390, "VR - VrCadSpatialDeseg: DesegArc set and DesegArc already done");
  if (param->DesegVec) handle->cad_spatial_deseg_vec_done = 1;
  if (param->DesegArc) handle->cad_spatial_deseg_arc_done = 1;

  RunOnNewWorkObject(handle, Build_link_quadtree, [param] {
    // A negative gap limit bridges nothing.
    const std::uint16_t tolerance =
        static_cast<std::uint16_t>(param->gapLimit > 0 ? param->gapLimit : 0);
    Set_regres_error_limit(kRegresErrorLimit);
    JoinSweep(param, tolerance, kSpatialSweep);
    if (param->DesegArc && tolerance > 0) Assemble_short_bent_lines(tolerance);
    V_Clear_work_flags(kPieceKinds);
  });
}
