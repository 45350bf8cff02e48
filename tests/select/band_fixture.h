// Helpers for the figure fitting and run engine tests: band pictures made from strokes drawn
// with the drawing library, and plain views of run-list pictures to compare against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "raster/draw/circles.h"
#include "raster/draw/polygon_fill.h"
#include "raster/draw/rectangle_fill.h"
#include "raster/draw/thin_line.h"
#include "raster/picture/booleans.h"
#include "raster/picture/ppicture.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"
#include "raster/select/figure_band.h"
#include "tests/support/picture_model.h"

// A test that makes run-list pictures: they live in the scratch heap of an open counted call.
class BandTest : public ::testing::Test {
 protected:
  RastScratchScope scope_;
};

// Every black run of the picture, row by row, as a run-list picture of the same size.
inline PPicture* BandFromPicture(TPicture* picture) {
  PPicture* band = AllocPPicture(std::int16_t(picture->rows), std::int16_t(picture->columns));
  if (band == nullptr) return nullptr;
  std::int32_t* runs = alloc_sline(picture->columns);
  for (std::uint32_t row = 0; row < picture->rows; ++row) {
    GetSlineTPicture(picture, row, runs, 0, picture->columns - 1, nullptr);
    for (const std::int32_t* run = runs; run[0] != -1; run += 2) {
      BlackPSlice(band, run[0], std::int32_t(row), run[1] - run[0]);
    }
  }
  free_sline(runs);
  return band;
}

// The band's transpose: rows become columns.
inline PPicture* TransposedBand(PPicture* band) {
  PPicture* transposed = AllocPPicture(band->columns, band->rows);
  if (transposed != nullptr) MirrorPPicture(band, transposed);
  return transposed;
}

// The picture's runs as pixels; a transposed picture is read back into band coordinates.
inline BitPicture PixelsOf(const PPicture* picture, bool transposed = false) {
  const std::uint32_t rows = std::uint32_t(transposed ? picture->columns : picture->rows);
  const std::uint32_t columns = std::uint32_t(transposed ? picture->rows : picture->columns);
  BitPicture out(rows, columns);
  for (int row = 0; row < picture->rows; ++row) {
    for (const PSlice* run = picture->rowHeads[row]; run != nullptr; run = run->next) {
      for (int x = run->first; x <= run->last; ++x) {
        if (transposed)
          out.set(std::uint32_t(row), std::uint32_t(x), 1);
        else
          out.set(std::uint32_t(x), std::uint32_t(row), 1);
      }
    }
  }
  return out;
}

// The runs of one row as (first, last) pairs.
inline std::vector<std::pair<int, int>> RunsOfRow(const PPicture* picture, int row) {
  std::vector<std::pair<int, int>> runs;
  for (const PSlice* run = picture->rowHeads[row]; run != nullptr; run = run->next) {
    runs.push_back({run->first, run->last});
  }
  return runs;
}

inline int RunCount(const PPicture* picture) {
  int count = 0;
  for (int row = 0; row < picture->rows; ++row) count += int(RunsOfRow(picture, row).size());
  return count;
}

// A straight stroke with square ends, about width pixels across: the rectangle around the
// segment filled as a polygon of double corners. The fill covers one column more than each
// span it truncates, so the rectangle is one pixel narrower than the stroke; a one-pixel stroke
// is a thin line.
inline int DrawStroke(TPicture* picture, double x1, double y1, double x2, double y2, int width) {
  if (width <= 1) {
    return DrawThinLineTPicture(picture, std::int32_t(std::lround(x1)),
                                std::int32_t(std::lround(y1)), std::int32_t(std::lround(x2)),
                                std::int32_t(std::lround(y2)), 1);
  }
  const double length = std::hypot(x2 - x1, y2 - y1);
  const double nx = -(y2 - y1) / length * (width - 1) / 2;
  const double ny = (x2 - x1) / length * (width - 1) / 2;
  const double corners[4][2] = {
      {x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}};
  double points[2 * 5];
  for (int i = 0; i < 4; ++i) {
    points[2 * i] = corners[i][1];
    points[2 * i + 1] = corners[i][0];
  }
  return dblFillPolygonTPicture(picture, points, 4, 1);
}

// A ring of the given stroke width centred on the radius: the disc of the outer radius less the
// disc inside the inner radius.
inline int DrawRing(TPicture* picture, int cx, int cy, int radius, int width) {
  const int outer = radius + width / 2;
  const int inner = outer - width;
  return DrawFilledCircleTPicture(picture, cx, cy, outer, 1) &&
         (inner < 0 || DrawFilledCircleTPicture(picture, cx, cy, inner, 0));
}

// What a front end hands an engine: the picture's pixels inside the band (black in mask, which
// is consumed), read from the box (clipped to the picture) into a run-list picture of the box's
// size, relative to its origin.
inline PPicture* CutMaskedBand(TPicture* picture, TPicture* mask, const BandBox& box) {
  EXPECT_EQ(TPictureAndTPicture(mask, picture, 0), 1);
  PPicture* band = AllocPPicture(std::int16_t(box.lastRow - box.firstRow + 1),
                                 std::int16_t(box.lastColumn - box.firstColumn + 1));
  const std::int32_t firstColumn = std::max(box.firstColumn, 0);
  const std::int32_t lastColumn = std::min<std::int32_t>(box.lastColumn, picture->columns - 1);
  const std::int32_t firstRow = std::max(box.firstRow, 0);
  const std::int32_t lastRow = std::min<std::int32_t>(box.lastRow, picture->rows - 1);
  std::int32_t* runs = alloc_sline(picture->columns);
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    GetSlineTPicture(mask, std::uint32_t(row), runs, std::uint32_t(firstColumn),
                     std::uint32_t(lastColumn), nullptr);
    for (const std::int32_t* run = runs; run[0] != -1; run += 2) {
      BlackPSlice(band, run[0] - box.firstColumn, row - box.firstRow, run[1] - run[0]);
    }
  }
  free_sline(runs);
  FreeTPicture(mask);
  return band;
}

// The band inside a polygon of (row, column) pairs.
inline PPicture* CutBand(TPicture* picture, const std::int32_t* polygon, std::uint32_t count,
                         const BandBox& box) {
  TPicture* mask = AllocRegisterTPicture(picture);
  EXPECT_EQ(FillPolygonTPicture(mask, polygon, count, 1), 1);
  return CutMaskedBand(picture, mask, box);
}

// The band of a whole circle: the ring margin either side of the radius (a disc for small
// radii) in the square around it.
inline PPicture* CutRingBand(TPicture* picture, int cx, int cy, int r, int margin) {
  TPicture* mask = AllocRegisterTPicture(picture);
  EXPECT_EQ(DrawFilledCircleTPicture(mask, cx, cy, r + margin, 1), 1);
  if (r - margin >= 1) {
    EXPECT_EQ(DrawFilledCircleTPicture(mask, cx, cy, r - margin, 0), 1);
  }
  const BandBox box{cx - r - margin, cy - r - margin, cx + r + margin, cy + r + margin};
  return CutMaskedBand(picture, mask, box);
}
