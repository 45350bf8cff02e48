// Sheets of strokes of real pens for property tests of the passes that read pixels: a blank sheet
// at a resolution, strokes drawn on it as the entities' bodies are, and a scan's ragged edges.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "raster/draw/rectangle_fill.h"
#include "raster/picture/pixel_access.h"
#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/rastedit/conversion_footprint.h"

namespace pen_strokes_sheet {

inline constexpr double kMillimetre = 1 / 25.4;

inline std::int32_t InUnits(double pixels) { return std::int32_t(std::lround(pixels * kR2vUnit)); }

// A white square sheet of `inches` at dpi; null where it cannot be made.
inline TPicture* BlankSheet(double dpi, double inches) {
  const auto side = std::uint32_t(inches * dpi);
  TPicture* sheet = AllocTPicture(side, side);
  if (sheet != nullptr) sheet->rowDpi = sheet->columnDpi = float(dpi);
  return sheet;
}

enum class Stroke { kLine = 1, kArc = 2, kCircle = 3 };

// Draws a stroke of `pen` pixels about (cx, cy): a line `size` long at angle `a`, an arc of radius
// `size` from angle `a` turning `turn`, or a circle of radius `size`. False where drawing fails.
inline bool DrawStroke(TPicture* sheet, Stroke kind, double cx, double cy, double size, double a, double turn,
                       double pen) {
  std::int32_t data[8] = {InUnits(cx), InUnits(cy)};
  if (kind == Stroke::kLine) {
    data[2] = InUnits(cx + size * std::cos(a)), data[3] = InUnits(cy + size * std::sin(a)), data[4] = InUnits(pen);
  } else if (kind == Stroke::kArc) {
    data[2] = InUnits(size);
    data[3] = InUnits(cx + size * std::cos(a)), data[4] = InUnits(cy + size * std::sin(a));
    data[5] = InUnits(cx + size * std::cos(a + turn)), data[6] = InUnits(cy + size * std::sin(a + turn));
    data[7] = InUnits(pen);
  } else {
    data[2] = InUnits(size), data[3] = InUnits(pen);
  }
  TPicture* solids = AllocTPicture(sheet->rows, sheet->columns);
  const bool drawn = solids != nullptr && DrawEntityBody(sheet, solids, int(kind), data) != 0;
  FreeTPicture(solids);
  return drawn;
}

// Flips `flips` random pixels where ink meets white along a row, as a scan's ragged edges.
inline void Ragged(TPicture* sheet, std::mt19937& random, int flips) {
  std::uniform_int_distribution<std::uint32_t> across(1, sheet->columns - 1), down(0, sheet->rows - 1);
  for (int i = 0; i < flips; ++i) {
    const std::uint32_t x = across(random), y = down(random);
    if (PixelIsBlackTPicture(sheet, x, y) != PixelIsBlackTPicture(sheet, x - 1, y))
      FillRectangleTPicture(sheet, x, y, x, y, int(random() % 2));
  }
}

// Runs `test(random, dpi, ragged)` for each resolution from 150 to 600 dpi, two seeds, clean and
// ragged, each traced, until one fails fatally.
template <typename Test>
void ForEachSheet(unsigned salt, Test test) {
  for (const double dpi : {150.0, 200.0, 300.0, 400.0, 600.0}) {
    for (const unsigned seed : {1u, 2u}) {
      for (const bool ragged : {false, true}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi, seed " << seed << (ragged ? ", ragged" : ", clean"));
        std::mt19937 random(seed * salt + unsigned(dpi) + (ragged ? 7 : 0));
        test(random, dpi, ragged);
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace pen_strokes_sheet
