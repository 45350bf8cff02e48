// A stand-in for the engine's raster object snap, for the snap commands' tests: on pictures of
// one-pixel lines a black pixel with one black neighbour is a line end, one with three or more a
// junction, and every black pixel a nearest point and an edge point.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"

// The stand-in search, as the engine's snap backend is called.
int ScriptedRasterSnap(TPicture* picture, const geoPoint* centre, double aperture, int mode,
                       geoPoint* point, std::int32_t* kind);
// Puts the stand-in into the engine's snap backend slot.
void InstallScriptedRasterSnap();
