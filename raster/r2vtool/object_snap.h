// The raster object snap behind the engine's snap command: the work picture around a pick point
// is vectorised with the CAD recognition and its passes, the requested snap kinds are looked for
// in the result, and the nearest edge of a black area competes with them.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/raster_object_snap.h"
#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"

// mode bits: 1 line ends, 2 junctions, 4 nearest on lines, arcs and circles, 8 nearest edge of a
// black area. Answers 1 with the kind found (0 none) and, when one was found, its point; 0 when
// the black-area search ran out of memory. With bit 8 the picture may be inverted: the caller
// hands over a work copy.
int r2vObjectSnap(TPicture* picture, const geoPoint* pick, double aperture, int mode,
                  geoPoint* point, std::int32_t* kind);
// The guarded vectorisation: the handler runs on the converted database when recognition found
// anything. An error logged by the library ends the vectorisation without a handler call; the
// error handlers in place before come back either way. 1 when a result was produced, else 0.
int r2vSnapVectorise(TPicture* picture, SnapHandler handler, SnapQuery* query);
