/*
 * Converts lengths between named units by way of millimetres, and gives the millimetres for a
 * drawing unit code. Both functions read one table, by name or by position, so its order matters
 * as much as its values: a unit inserted in the middle would shift every code after it.
 */
#include "platform/host/database/units.h"

#include "platform/host/database/dictionary.h"

namespace {

struct LengthUnit {
  const ZCHAR* name;
  double millimeters;
};

// Lengths in millimetres, so that conversions to and from millimetres are exact.
const LengthUnit kUnits[] = {
    {L"Inch", 25.4},          {L"Foot", 304.8},          {L"Mile", 1609344.0},
    {L"Millimeter", 1.0},     {L"Centimeter", 10.0},     {L"Meter", 1000.0},
    {L"Kilometer", 1.0e6},    {L"Microinch", 25.4e-6},   {L"Mils", 25.4e-3},
    {L"Yard", 914.4},         {L"Angstrom", 1.0e-7},     {L"Nanometer", 1.0e-6},
    {L"Micron", 1.0e-3},      {L"Decimeter", 100.0},     {L"Dekameter", 1.0e4},
    {L"Hectometer", 1.0e5},   {L"Gigameter", 1.0e12},    {L"Astronomical", 1.495978707e14},
    {L"LightYear", 9.4607304725808e18}, {L"Parsec", 3.0856775814913673e19},
};

const LengthUnit* Find(const ZCHAR* name) {
  if (!name) return nullptr;
  for (const LengthUnit& unit : kUnits)
    if (SameName(unit.name, name)) return &unit;
  return nullptr;
}

}  // namespace

int zcutCvUnit(double value, const ZCHAR* oldUnit, const ZCHAR* newUnit, double* result) {
  const LengthUnit* from = Find(oldUnit);
  const LengthUnit* to = Find(newUnit);
  // Checked before anything is written, so a failed call leaves the result alone. Two feet to
  // inches is 2 * 304.8 / 25.4 = 24; equal units return the value itself, free of rounding.
  if (!from || !to || !result) return RTERROR;
  *result = from == to ? value : value * from->millimeters / to->millimeters;
  return RTNORM;
}

double MillimetersPerDrawingUnit(int insunits) {
  // The list above follows the order of the drawing unit codes.
  constexpr int count = int(sizeof(kUnits) / sizeof(kUnits[0]));
  // Codes start at 1 and the table at 0: code 4 reads entry 3, the millimetre, and gives 1.0.
  return insunits >= 1 && insunits <= count ? kUnits[insunits - 1].millimeters : 0.0;
}
