// What the plug-in's start hands the raster-to-vector code: the engine's entries to the runs and
// the status-bar progress meter as the runs' progress callback. Registered as a start-up step of
// the frame (frame/startup_hooks.h).
#pragma once

void InstallRasterToVectorRuns();
