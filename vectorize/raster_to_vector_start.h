// What the plug-in's start hands the raster-to-vector code: the engine's entries to the runs and
// the status-bar progress meter as the runs' progress callback.
#pragma once

void InstallRasterToVectorRuns();
