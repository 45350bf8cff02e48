#include "vectorize/raster_to_vector_start.h"

#include "frame/life_cycle.h"
#include "raster/r2vtool/r2v_callbacks.h"
#include "raster/r2vtool/r2v_runs.h"

namespace {

void ShowConversionProgress(int percent) { ProgressMeterPos(percent); }

}  // namespace

void InstallRasterToVectorRuns() {
  r2vInstallEngineBackends();
  rastSetR2vProgressCallback(ShowConversionProgress);
}
