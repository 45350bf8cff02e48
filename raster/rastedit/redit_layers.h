// The raster layers: loading, creating, saving, closing and switching the current layer, the
// default resolutions, layer colours, placement and status, and merging two layers.
#pragma once

#include <cstdint>

// Makes layer n current (its record made when missing); answers 0, or 1 when the engine had to
// shut down because the scratch images could not be made.
int MakeLayerCurrent(int number);

int ReditLoad(void* handle);
int ReditCreate(void* handle);
int ReditSave(void* handle);
int ReditStatus(void* handle);
int ReditClose(void* handle);
int ReditGetDefaults(void* handle);
int ReditSetDefaults(void* handle);
int ReditSetCurrentLayer(void* handle);
int ReditSetLayerVisible(void* handle);
int ReditSetLayerColor(void* handle);
int ReditSetLayerInsert(void* handle);
int ReditLayerStatus(void* handle);
int ReditResetDpi(void* handle);
