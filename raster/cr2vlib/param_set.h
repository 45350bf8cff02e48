// What the map and the CAD parameter sets share: values in physical units (inches, millimetres
// or pixels) that are turned into pixels once per resolution, on the first read after a reset.
#pragma once

#include <cstdint>

constexpr int kParamSlots = 8;
constexpr int kParamSwitches = 7;
constexpr int kParamWidths = 8;

struct ParamSet {
  char units;                       // 'I' inches, 'M' millimetres, 'P' pixels
  double values[kParamSlots];       // lengths in the units
  int integerValues[kParamSlots];   // the slots that hold plain integers
  int switches[kParamSwitches];
  double widths[kParamWidths];      // line widths in the units
  double resolution;                // dpi the pixel values belong to
  int pixelValues[kParamSlots];
  int pixelWidths[kParamWidths];
  int computed;
};

// Where a set's reports come from and which of its slots are lengths.
struct ParamSetSite {
  const char* source;
  int unitsLine;
  std::uint8_t lengthSlots;  // bit n: slot n is a length converted to pixels
};

// length in the units at the resolution, rounded half away from zero; another units letter logs
// "get_param - invalid Units" (level 4, code 7) at the site and gives 1.
int LengthToPixels(double length, char units, double resolution, const ParamSetSite& site);
// Converts the set at the resolution unless it is converted already.
void ComputeParamSet(ParamSet& set, double resolution, const ParamSetSite& site);
