// Raster snaps: points of the active raster image (line ends, junctions, nearest points on lines
// and arcs, nearest black edges, and midpoints and centres made from them) found by the engine's
// snap search and handed to the host, by the transparent commands RNONE to RMIDA typing the point
// into the command line, or by the automatic snap's point filter.
#pragma once

#include <cstdint>

// The handler of the transparent snap commands (mode 0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512).
int RunRasterSnap(int mode);
// One transparent snap: asks its pick points and types the resulting point, nothing else.
void SnapToRaster(int mode);
// One automatic try for one host object snap bit (1, 8, 32, 512) at the computed point (user
// coordinates): 1 with the snapped point in `point` (x and y), 0 when nothing was found.
int TryAutoRasterSnap(int hostBit, const double computed[2], const double last[2], double point[2]);
// JAUTOSNAP: switches the automatic raster snap on (1) or off (0); answers 1.
int CmdJAUTOSNAP();
