// One object of a page vectorised on its own: the object is lifted into a frame (the page keeps
// its pixels) and handed to the CAD raster-to-vector run, whose primitives go to the caller's
// callback.
#pragma once

#include "raster/cleantool/object_grabber.h"
#include "raster/cr2vlib/object_grab.h"
#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_callbacks.h"

// What the run reads: the object's box, one object, the resolution and the prepared frame.
using ObjectR2vRequest = VrGrabList;

// The run's answer (0 done, 20 nothing recognised, 24, 27 out of memory); 0 without vectorising
// when the object's frame cannot be made (the shortage is then the error log's last code), 20
// when the object reaches beyond column or row 65534. The context value is the run's gap limit.
// Uses the pooled heap, which must exist.
int ObjectR2v(TPicture* picture, const scObject* object, int contextValue,
              R2vEntityCallback callback);
