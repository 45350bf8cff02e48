#include "frame/configured_settings.h"

int ConvertSetting73 = 0;
wchar_t HatchLayerName[256] = L"JovHatches";
wchar_t LineStyleLayerName[256] = L"JovLinestyles";
int RasterizeSwitch79 = 0;
