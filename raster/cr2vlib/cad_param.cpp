#include "raster/cr2vlib/cad_param.h"

#include "raster/cr2vlib/error_log.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\cadparam";
constexpr ParamSetSite kSite = {kSource, 104, 0xFF};

ParamSet cadSet;

void LogBadId(int line, const char* text) {
  Err_Log(kSource, line, kErrSevereWarning, kErrCodeInternal, text, nullptr, 0);
}

}  // namespace

int get_param(int id, double resolution) {
  ComputeParamSet(cadSet, resolution, kSite);
  if (id >= 0 && id < kParamSlots) return cadSet.pixelValues[id];
  LogBadId(181, "get_param() - illegal param id");
  return 1;
}

int GetCadParamSwitch(int id, double resolution) {
  ComputeParamSet(cadSet, resolution, kSite);
  if (id >= 0 && id < kParamSwitches) return cadSet.switches[id];
  LogBadId(217, "get_param - invalid param id");
  return 0;
}

const int* GetCadLineWidths(int flag, double resolution) {
  ComputeParamSet(cadSet, resolution, kSite);
  if (flag != 0) LogBadId(244, "get_param - invalid param id");
  return cadSet.pixelWidths;
}

int CadLengthToPixels(double length, char units) {
  return LengthToPixels(length, units, cadSet.resolution, kSite);
}
