/*
 * Holds one parameter set for the whole process: the setters store raw values, and the getters
 * convert the set for the resolution they are given before reading from it. Setters do not clear
 * the computed mark, so ResetMapParamPixels belongs between changing values and reading them back.
 */
#include "raster/cr2vlib/map_param.h"

#include "raster/cr2vlib/error_log.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\mapparam";
// Slots 0, 1, 3, 4, 5 and 7 are lengths.
constexpr ParamSetSite kSite = {kSource, 97, 0xBB};

ParamSet mapSet;

// The mask 0xBB has bits 0, 1, 3, 4, 5 and 7 set; the range test comes first so that the shift
// stays valid.
bool IsLengthSlot(int id) { return id >= 0 && id < kParamSlots && (kSite.lengthSlots & (1u << id)); }
bool IsIntegerSlot(int id) { return id == 2 || id == 6; }

void LogBadId(int line, const char* text) {
  Err_Log(kSource, line, kErrSevereWarning, kErrCodeInternal, text, nullptr, 0);
}

}  // namespace

// Integer slots drop the fraction, so 2.9 is stored as 2.
void set_mapparam_val(int id, double value) {
  if (IsLengthSlot(id))
    mapSet.values[id] = value;
  else if (IsIntegerSlot(id))
    mapSet.integerValues[id] = static_cast<int>(value);
  else
    LogBadId(214, "set_mapparam_val() - illegal param id");
}

void set_mapparam_bol(int id, int value) {
  if (id >= 2 && id <= 5)
    mapSet.switches[id] = value;
  else
    LogBadId(242, "set_mapparam_bol() - illegal param id");
}

void SetMapLineWidths(double w0, double w1, double w2, double w3, double w4, double w5, double w6,
                      double w7) {
  const double widths[kParamWidths] = {w0, w1, w2, w3, w4, w5, w6, w7};
  for (int i = 0; i < kParamWidths; ++i) mapSet.widths[i] = widths[i];
}

void SetMapParamUnits(char units) { mapSet.units = units; }

// An illegal id is logged and answers 1, whereas the switch getter answers 0.
int get_mapparam(int id, double resolution) {
  ComputeParamSet(mapSet, resolution, kSite);
  if (IsLengthSlot(id)) return mapSet.pixelValues[id];
  if (IsIntegerSlot(id)) return mapSet.integerValues[id];
  LogBadId(173, "get_mapparam() - illegal param id");
  return 1;
}

int GetMapParamSwitch(int id, double resolution) {
  ComputeParamSet(mapSet, resolution, kSite);
  if (id >= 2 && id <= 5) return mapSet.switches[id];
  LogBadId(280, "get_mapparam - invalid param id");
  return 0;
}

// A non-zero flag does not stop the read. The pointer leads into the shared set, so a later
// conversion can change the widths behind it.
const int* GetMapLineWidths(int flag, double resolution) {
  ComputeParamSet(mapSet, resolution, kSite);
  if (flag != 0) LogBadId(307, "get_mapparam - invalid param id");
  return mapSet.pixelWidths;
}

void ResetMapParamPixels() { mapSet.computed = 0; }

// No conversion is triggered here, so the resolution is whatever the set currently holds.
int MapLengthToPixels(double length, char units) {
  return LengthToPixels(length, units, mapSet.resolution, kSite);
}

const ParamSet& MapParamSetState() { return mapSet; }
