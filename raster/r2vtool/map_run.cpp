// The map (contour) run: recognition with the map parameter set, the map post-passes with their
// progress, and the output of lines, curves and polylines.
#include <cstdint>

#include "raster/cr2vlib/deseg_passes.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/map_param.h"
#include "raster/cr2vlib/pass_drivers.h"
#include "raster/cr2vlib/resolution_guard.h"
#include "raster/r2vtool/halftone_areas.h"
#include "raster/r2vtool/r2v_progress.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/r2vtool/run_guard.h"
#include "raster/rastedit/rast_images.h"

namespace {

constexpr int kWidthCount = 8;

void LoadMapParameters(vrRecogParam* param, TPicture* picture, double maxLineWidth,
                       const double* widthTable, double smoothing, int composeSegments,
                       int layerFill, int textString, double textOption, char units) {
  ResetMapParamPixels();
  set_mapparam_val(2, smoothing);
  set_mapparam_val(7, maxLineWidth);
  set_mapparam_val(6, textOption);
  set_mapparam_bol(2, composeSegments);
  set_mapparam_bol(3, layerFill);
  set_mapparam_bol(5, textString);
  SetMapLineWidths(widthTable[0], widthTable[1], widthTable[2], widthTable[3], widthTable[4],
                   widthTable[5], widthTable[6], widthTable[7]);
  SetMapParamUnits(units);
  const double resolution = GuardedResolution(rastGetImageRowDPI(picture));
  param->resolution = static_cast<std::int16_t>(resolution);
  param->minObjectSpan = 0;
  param->noiseSpan = 4;
  param->smallMinSpan = 0;
  param->smallSpan = 0;
  param->spare2 = 0;
  param->maxLineWidth = static_cast<std::int16_t>(get_mapparam(7, resolution));
  param->spare2 = static_cast<std::int16_t>(get_mapparam(5, resolution));
  param->smallListMode = static_cast<std::int16_t>(get_mapparam(6, resolution));
  param->mapTolerance = static_cast<std::int16_t>(get_mapparam(2, resolution));
  const int* pixels = GetMapLineWidths(0, resolution);
  std::int32_t classes[kWidthCount];
  MapWidthClassesFromPixels(pixels, classes);
  vrSetLineWidthClasses(param, classes[0], classes[1], classes[2], classes[3], classes[4],
                        classes[5], classes[6], classes[7], -1);
}

}  // namespace

int rastMapR2v(TPicture* picture, double maxLineWidth, const double* widthTable, double smoothing,
               int composeSegments, int layerFill, int textString, double textOption,
               char units, R2vEntityCallback callback, R2vPasses passes) {
  if (picture == nullptr || widthTable == nullptr) return kR2vNothing;
  return GuardedRun(kRecogMap, [&](vrRecogParam* param) {
    LoadMapParameters(param, picture, maxLineWidth, widthTable, smoothing, composeSegments,
                      layerFill, textString, textOption, units);
    set_geom_tolerance(1);
    VrR2vResult* result = vrMapR2vTPicture(picture, param, R2vMapProgressRelay);
    if (result == nullptr) return kR2vNothing;
    VrDatabaseHandle* main = result->main;
    if (main != nullptr && main->first_object != nullptr) {
      vrFillHoles(main);
      R2vReportProgress(91);
      const bool join = passes == R2vPasses::kAll;
      if (join) VrMapTopoDeseg(main, param);
      R2vReportProgress(93);
      if (join) VrMapDesegPolyline(main, param);
      R2vReportProgress(94);
      if (join) VrMapSpatialDeseg(main, param);
      R2vReportProgress(95);
      VrProcessJunctions(main);
      R2vReportProgress(97);
      const HalftoneFilter photographs(picture, callback);
      R2vMapOutput(main, photographs.Callback(),
                   {double(picture->columns), double(picture->rows)});
    }
    R2vRunCleanup = {nullptr, nullptr, nullptr};
    vrFreeR2vResult(result);
    return kR2vDone;
  });
}
