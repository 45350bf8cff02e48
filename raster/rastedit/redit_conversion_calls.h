// The engine side of the raster-to-vector conversions (CAD, map and edge): the selection is
// handed over and, as the record asks, erased where the written entities account for it or put
// back. The work itself is done by the entries installed in redit_backends.h; a conversion whose
// entry is missing answers 10 and changes nothing.
#pragma once

int ReditConvert(void* handle);
int ReditContour(void* handle);
int ReditEdge(void* handle);
