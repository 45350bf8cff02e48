// The raster snap: the visible layers around a point, handed to the object snap.
#pragma once

int ReditSnap(void* handle);
