/*
 * Creates, presets, adjusts and frees the parameter record of a recognition run. Creation and
 * reset both go through SetDefaults, so a reset record equals a new one of that kind, and width
 * classes stored earlier must be set again afterwards. The record belongs to the pooled heap and
 * goes back through vrFreeVrRecogParam.
 */
#include "raster/cr2vlib/recog_param.h"

#include <cstring>

#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrparam";

void SetDefaults(vrRecogParam* param, int kind) {
  // Clearing first gives the fields not assigned below, such as spare0 and spare3, a value of
  // zero.
  std::memset(param, 0, sizeof *param);
  const bool cad = kind == kRecogCad;
  // In both tables the last class before the closing -1 equals maxLineWidth, 32 or 20.
  static const std::int16_t cadWidths[kWidthClassCount] = {5, 10, 15, 20, 25, 30, 32, 32, -1};
  static const std::int16_t mapWidths[kWidthClassCount] = {3, 6, 9, 12, 15, 18, 20, 20, -1};
  param->kind = cad ? kRecogCad : kRecogMap;
  param->resolution = 400;
  param->minObjectSpan = 0;
  param->noiseSpan = cad ? 4 : 2;
  param->spare1 = 1;
  param->maxLineWidth = cad ? 32 : 20;
  param->gapLimit = 0;
  std::memcpy(param->widthClasses, cad ? cadWidths : mapWidths, sizeof param->widthClasses);
  param->smallMinSpan = 0;
  param->smallSpan = 32;
  param->spare2 = 2;
  param->smallListMode = 2;
  param->spatialFlag = 0;
  param->mapTolerance = cad ? 0 : 2;
  param->DesegVec = cad ? 1 : 0;
  param->DesegArc = cad ? 1 : 0;
  param->junctionCleanup = cad ? 1 : 0;
}

}  // namespace

vrRecogParam* vrCreateVrRecogParam(int kind) {
  auto* param = static_cast<vrRecogParam*>(JOV_callocOGMM(1, sizeof(vrRecogParam)));
  if (!param) {
    Err_Log(kSource, 48, kErrFatal, kErrCodeNoMemory, "vrCreateVrRecogParam() - out of memory",
            nullptr, 0);
    return nullptr;
  }
  SetDefaults(param, kind);
  return param;
}

void vrFreeVrRecogParam(vrRecogParam* param) {
  if (param) JOV_freeOGMM(param);
}

// The values are narrowed to 16 bits without a check, so callers must keep them in that range.
void vrSetLineWidthClasses(vrRecogParam* param, int c0, int c1, int c2, int c3, int c4, int c5,
                           int c6, int c7, int c8) {
  const int values[kWidthClassCount] = {c0, c1, c2, c3, c4, c5, c6, c7, c8};
  for (int i = 0; i < kWidthClassCount; ++i)
    param->widthClasses[i] = static_cast<std::int16_t>(values[i]);
}

int vrResetVrRecogParam(vrRecogParam* param, int kind) {
  SetDefaults(param, kind);
  return -1;
}
