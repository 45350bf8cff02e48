/*
 * Converts a parameter set's lengths from inches, millimetres or pixels to whole pixels, once
 * until its computed flag is cleared.
 */
#include "raster/cr2vlib/param_set.h"

#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/resolution_guard.h"

namespace {

int RoundHalfAway(double value) {
  return static_cast<int>(value < 0.0 ? value - 0.5 : value + 0.5);
}

}  // namespace

// At 300 dpi, 0.012 inches gives 3.6 and so 4 pixels; 25.4 mm gives 300. Pixel lengths ignore the
// resolution and are only rounded.
int LengthToPixels(double length, char units, double resolution, const ParamSetSite& site) {
  switch (units) {
    case 'I':
      return RoundHalfAway(resolution * length);
    case 'M':
      return RoundHalfAway(length / 25.4 * resolution);
    case 'P':
      return RoundHalfAway(length);
    default:
      Err_Log(site.source, site.unitsLine, kErrSevereWarning, kErrCodeInternal,
              "get_param - invalid Units", nullptr, 0);
      return 1;
  }
}

void ComputeParamSet(ParamSet& set, double resolution, const ParamSetSite& site) {
  // A new resolution has no effect while the flag is set.
  if (set.computed) return;
  set.resolution = GuardedResolution(resolution);
  for (int slot = 0; slot < kParamSlots; ++slot) {
    // A mask of 5 converts slots 0 and 2 and leaves the other pixel values untouched.
    if (site.lengthSlots & (1u << slot))
      set.pixelValues[slot] = LengthToPixels(set.values[slot], set.units, set.resolution, site);
  }
  for (int i = 0; i < kParamWidths; ++i)
    set.pixelWidths[i] = LengthToPixels(set.widths[i], set.units, set.resolution, site);
  set.computed = 1;
}
