// Settings that the configuration file sets for the conversion and rasterizing commands, which
// read them from here.
#pragma once

extern int ConvertSetting73;
extern wchar_t HatchLayerName[256];
extern wchar_t LineStyleLayerName[256];
extern int RasterizeSwitch79;
