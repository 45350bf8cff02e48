// Settings that the configuration file sets for the conversion and rasterizing commands.
#include "frame/neighbour_services.h"

int ConvertSetting73 = 0;
wchar_t HatchLayerName[256] = L"JovHatches";
wchar_t LineStyleLayerName[256] = L"JovLinestyles";
int RasterizeSwitch79 = 0;
