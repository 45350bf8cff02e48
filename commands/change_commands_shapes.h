// What JOFFSET and JCHANGE share: a raster line, arc or circle pointed at with a shape of the
// selection modes, and the loop over the modes the user switches between by keyword.
#pragma once

#include <cstdint>
#include <functional>

#include "frame/keyword_table.h"
#include "raster/picture/geometry/geo_records.h"

// A shape as the user gave it, in drawing units: the mode (kSelectLine, kSelectArc,
// kSelectCircle or kSelectCircleByCentre) tells which member holds it. `first` is the first point
// the user picked (arcs).
struct PickShape {
  std::int32_t mode = 0;
  geoLine line{};
  geoArc arc{};
  geoCircle circle{};
  double first[2] = {0, 0};
};

// 1 for the modes that pick a raster line, arc or circle.
bool IsPickShapeMode(std::int32_t mode);

// Asks one shape of the mode with the table's keywords (none when the table is null); the first
// prompt is the one given, the others the mode's own. 1 with the shape, 0 when the input failed
// (InputStatus tells why).
int AskPickShape(std::int32_t mode, const KeywordEntry* table, const wchar_t* keywords,
                 const wchar_t* firstPrompt, PickShape& shape);

// What a command does with a shape that was given.
enum class ShapeOutcome {
  kAskAgain,  // the next shape of the same mode
  kEndPass,   // the input status decides what follows
  kAnswer0,   // the command ends with 0
  kAnswer1,   // the command ends with 1
};

// The loop over the modes. It starts in the stored mode and asks its shapes with the header
// (main prompt 112 with the mode's keyword) while the mode is the stored one, else with the
// mode's own first prompt; each given shape is stored as the mode and handed to `handle`. A
// failed input ends the pass and the input status names the next mode: 100 answers 0, 101 answers
// 1, a negative status answers `onNegativeStatus`; 102 and every status that names no mode go back
// to the stored mode (the status is 102 before each shape input, so a shape refused without a
// status of its own is asked again).
int RunPickShapeModes(std::int32_t& storedMode, int onNegativeStatus,
                      const std::function<ShapeOutcome(const PickShape&)>& handle);
