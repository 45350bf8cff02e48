// The integer midpoint walk around a circle shared by the circle, ring and arc drawers, and the
// span writer they choose once per call.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

struct CircleWalker {
  std::int64_t x, y;
  std::int64_t radius;
  std::int64_t diagonal;  // trunc(radius x cos 45 degrees)
  std::int64_t decision;

  void RowStart() {
    x = radius;
    y = 0;
    decision = -radius - 1;
  }
  // One row further from the x axis, where x >= y; x is then the half-width on row y.
  void RowStep() {
    decision += 2 * y + 1;
    if (decision > 0) {
      decision -= 2 * x - 2;
      x -= 1;
    }
    y += 1;
  }
  void ColumnStart() {
    x = 0;
    y = radius;
    decision = -radius - 1;
  }
  // The first half of a column step: x becomes the circle's last column on row y.
  void RunRow() {
    decision += 2 * x + 1;
    while (decision <= 0) {
      x += 1;
      decision += 2 * x + 1;
    }
  }
  // The second half: one row down towards the x axis, x the first column beyond the last one.
  void FinishColumnStep() {
    decision -= 2 * y - 2;
    y -= 1;
    x += 1;
  }
  void ColumnStep() {
    RunRow();
    FinishColumnStep();
  }
};

inline CircleWalker MakeCircleWalker(std::int64_t radius) {
  return CircleWalker{0, 0, radius, std::int64_t(double(radius) * 0.7071067811865476), 0};
}

// Writes spans of one colour; clips them to the picture unless the whole figure lies inside.
class CircleSpanWriter {
 public:
  CircleSpanWriter(TPicture* picture, std::int32_t colour, bool clip)
      : picture_(picture), colour_(colour), clip_(clip) {}
  // Answers 1, or 0 when the row writer fails.
  int Span(std::int64_t row, std::int64_t first, std::int64_t last) const;

 private:
  TPicture* picture_;
  std::int32_t colour_;
  bool clip_;
};

enum class BoxPlacement { Inside, Crossing, Outside };
BoxPlacement PlaceBox(const TPicture* picture, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                      std::int64_t y1);
