// The engine reaches the runs through its backend table: the conversion command's record and
// the contour command's record become the runs' arguments (the record's erase option tells the
// CAD run whether the converted pixels will be erased).
#include "raster/r2vtool/object_snap.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/redit_backends.h"

namespace {

int CadConversion(TPicture* picture, const reditConvert* r, std::int32_t promotionLimit) {
  return rastCadR2v(picture, r->ORTHO_TOLERANCE, r->ORTHO_USE_WIDTH, r->GRID_TOLERANCE,
                    r->GRID_USE_WIDTH, r->COMPOSED_SEGMENTS, r->PROMOTE_ALIGNMENTS, r->FUNCTION,
                    &r->RECTIFY_INFO, r->POST_PASS, r->SNAP_OPTION, r->PROMOTE_OPTION,
                    promotionLimit, R2vPasses::kAll,
                    r->ERASE == 1 ? R2vConverted::kErased : R2vConverted::kKept);
}

int MapConversion(TPicture* picture, const reditContour* r) {
  return rastMapR2v(picture, r->LINE_WIDTH_MAX, r->WIDTH_TABLE, r->SMOOTHING, r->COMPOSE_SEGMENTS,
                    r->LAYER_FILL, r->TEXT_STRING, r->TEXT_OPTION, r->UNITS, r->FUNCTION);
}

}  // namespace

void r2vInstallEngineBackends() {
  ReditBackends().cadConversion = CadConversion;
  ReditBackends().mapConversion = MapConversion;
  ReditBackends().objectSnap = r2vObjectSnap;
}
