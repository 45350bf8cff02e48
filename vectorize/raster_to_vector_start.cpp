#include "vectorize/raster_to_vector_start.h"

#include "frame/life_cycle.h"
#include "frame/startup_hooks.h"
#include "raster/r2vtool/r2v_callbacks.h"
#include "raster/r2vtool/r2v_runs.h"

namespace {

// The progress callback answers nothing; ProgressMeterPos answers the host's status.
void ShowConversionProgress(int percent) { ProgressMeterPos(percent); }

}  // namespace

void InstallRasterToVectorRuns() {
  r2vInstallEngineBackends();
  rastSetR2vProgressCallback(ShowConversionProgress);
}

namespace {

// Installed at the plug-in's start; nothing to undo at its unload.
[[maybe_unused]] const bool kRunsRegistered =
    RegisterStartupHook(InstallRasterToVectorRuns, nullptr);

}  // namespace
