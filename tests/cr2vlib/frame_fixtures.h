// Frames for the stage tests, built from plain grids: a bit grid becomes a frame through a run
// raster, a value grid also gets its value arrays; and back again. Naive full-grid models of the
// stages live here too, as the independent side of the comparisons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/cr2vlib/frames.h"
#include "raster/cr2vlib/vr_raster.h"
#include "raster/picture/ogmm.h"

// Values by row and column of the frame's box; 0 is white.
struct ValueGrid {
  int rows = 0, columns = 0;
  std::vector<int> values;
  ValueGrid() = default;
  ValueGrid(int r, int c) : rows(r), columns(c), values(std::size_t(r) * c) {}
  int& at(int x, int y) { return values[std::size_t(y) * columns + x]; }
  int get(int x, int y) const {
    return x < 0 || y < 0 || x >= columns || y >= rows ? 0 : values[std::size_t(y) * columns + x];
  }
  bool operator==(const ValueGrid&) const = default;
};

// '#' black (value 1), anything else white.
inline ValueGrid GridFromText(const std::vector<std::string>& rows) {
  int columns = 0;
  for (const std::string& row : rows) columns = std::max<int>(columns, int(row.size()));
  ValueGrid grid(int(rows.size()), columns);
  for (int y = 0; y < grid.rows; ++y) {
    for (int x = 0; x < int(rows[y].size()); ++x) grid.at(x, y) = rows[y][x] == '#';
  }
  return grid;
}

// A frame whose box starts at (originX, originY) with one run per black stretch of each row;
// with values set, every run gets an array holding the grid's values. Rows must not be empty.
inline VrFrame* FrameFromGrid(const ValueGrid& grid, bool withValues, int originX = 0,
                              int originY = 0) {
  VrRaster* raster = VrRasterCreate(grid.rows, originX + grid.columns);
  if (raster == nullptr) return nullptr;
  int count = 0;
  for (int y = 0; y < grid.rows; ++y) {
    for (int x = 0; x < grid.columns; ++x) {
      if (grid.get(x, y) == 0) continue;
      if (VrRasterAddRun(raster, originX + x, y, 1) < 0) {
        VrRasterFree(raster);
        return nullptr;
      }
      ++count;
    }
  }
  VrFrame* frame = VrFrameFromRaster(raster, count, originX, originX + grid.columns - 1, originY,
                                     originY + grid.rows - 1,
                                     "VrFrameCreator - Insufficient memory", 62);
  VrRasterFree(raster);
  if (frame == nullptr || !withValues) return frame;
  int y = 0;
  for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next, ++y) {
    ForEachFrameSlot(record, [&](FrameRunSlot& slot) {
      if (slot.length == 0) return;
      slot.values = static_cast<std::int16_t*>(JOV_allocOGMM(slot.length * 2u));
      for (int k = 0; k < slot.length; ++k) {
        slot.values[k] = std::int16_t(grid.get(slot.first + k - originX, y));
      }
    });
  }
  return frame;
}

// The frame's values over its box; pixels of runs without an array read as `absent`.
inline ValueGrid GridFromFrame(const VrFrame* frame, int absent = 0) {
  ValueGrid grid(frame->lastRow - frame->firstRow + 1,
                 frame->lastColumn - frame->firstColumn + 1);
  int y = 0;
  for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next, ++y) {
    ForEachFrameSlot(record, [&](FrameRunSlot& slot) {
      for (int k = 0; k < slot.length; ++k) {
        grid.at(slot.first + k - frame->firstColumn, y) =
            slot.values != nullptr ? slot.values[k] : absent;
      }
    });
  }
  return grid;
}

// The naive chamfer 10/14 distance of every black pixel of a bit grid, over the full grid.
inline ValueGrid NaiveChamfer(const ValueGrid& bits) {
  const int big = 1 << 30;
  ValueGrid d(bits.rows, bits.columns);
  auto get = [&](int x, int y) { return bits.get(x, y) ? d.get(x, y) : 0; };
  for (int y = 0; y < bits.rows; ++y) {
    for (int x = 0; x < bits.columns; ++x) {
      if (!bits.get(x, y)) continue;
      d.at(x, y) = big;
      d.at(x, y) = std::min({get(x - 1, y) + 10, get(x - 1, y - 1) + 14, get(x, y - 1) + 10,
                             get(x + 1, y - 1) + 14});
    }
  }
  for (int y = bits.rows - 1; y >= 0; --y) {
    for (int x = bits.columns - 1; x >= 0; --x) {
      if (!bits.get(x, y)) continue;
      d.at(x, y) = std::min({d.get(x, y), get(x + 1, y) + 10, get(x + 1, y + 1) + 14,
                             get(x, y + 1) + 10, get(x - 1, y + 1) + 14});
    }
  }
  return d;
}

// A random blob: overlapping discs and bars, every row of the box touched.
inline ValueGrid RandomBlob(std::mt19937& random, int rows, int columns) {
  ValueGrid grid(rows, columns);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  int shapes = 2 + pick(random) % 6;
  for (int s = 0; s < shapes; ++s) {
    int cx = pick(random) % columns, cy = pick(random) % rows;
    int r = 1 + pick(random) % std::max(2, std::min(rows, columns) / 3);
    bool bar = s == 0 || pick(random) % 2;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        bool inside = bar ? (std::abs(y - cy) <= r / 3 || std::abs(x - cx) <= r / 3)
                          : (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        if (inside) grid.at(x, y) = 1;
      }
    }
  }
  return grid;
}

// 8-connected pieces of the non-zero pixels.
inline int CountPieces(const ValueGrid& grid) {
  std::vector<int> seen(grid.values.size());
  int pieces = 0;
  for (int y = 0; y < grid.rows; ++y) {
    for (int x = 0; x < grid.columns; ++x) {
      if (grid.get(x, y) == 0 || seen[std::size_t(y) * grid.columns + x]) continue;
      ++pieces;
      std::vector<std::pair<int, int>> stack{{x, y}};
      seen[std::size_t(y) * grid.columns + x] = 1;
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = px + dx, ny = py + dy;
            if (grid.get(nx, ny) == 0 || seen[std::size_t(ny) * grid.columns + nx]) continue;
            seen[std::size_t(ny) * grid.columns + nx] = 1;
            stack.push_back({nx, ny});
          }
        }
      }
    }
  }
  return pieces;
}
