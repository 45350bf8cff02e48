// Helpers shared by the drawing tests: pictures drawn from a blank start, pixel lists for
// comparing with the tables of expected pixels, and the refusal check for recording pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"
#include "tests/support/picture_model.h"

using Pixel = std::pair<int, int>;  // (column, row)
using PixelSet = std::set<Pixel>;

inline PixelSet BlackPixels(const BitPicture& picture) {
  PixelSet out;
  for (std::uint32_t y = 0; y < picture.rows; ++y)
    for (std::uint32_t x = 0; x < picture.columns; ++x)
      if (picture.at(x, y)) out.insert({int(x), int(y)});
  return out;
}

// The pixels that draw() sets in a white picture of the given size.
inline BitPicture DrawnOnWhite(std::uint32_t rows, std::uint32_t columns,
                               const std::function<int(TPicture*)>& draw) {
  TPicture* picture = AllocTPicture(rows, columns);
  EXPECT_NE(picture, nullptr);
  EXPECT_EQ(draw(picture), 1);
  BitPicture out = ReadPixels(picture);
  FreeTPicture(picture);
  return out;
}

// The columns first .. last (inclusive) of the black runs of one row.
inline std::vector<std::pair<int, int>> RowRuns(const BitPicture& picture, std::uint32_t y) {
  std::vector<std::pair<int, int>> runs;
  for (std::uint32_t x = 0; x < picture.columns; ++x) {
    if (!picture.at(x, y)) continue;
    if (!runs.empty() && runs.back().second == int(x) - 1)
      runs.back().second = int(x);
    else
      runs.push_back({int(x), int(x)});
  }
  return runs;
}

// A picture with mixed content that records undo: draw() must answer 0 with error 3 reported
// under name and leave every pixel and slot as it was.
inline void ExpectRefusedWhileRecording(const std::string& name,
                                        const std::function<int(TPicture*)>& draw) {
  std::mt19937 random(7);
  BitPicture before = RandomBlockPicture(96, 96, random);
  TPicture* picture = MakePicture(before);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  ASSERT_EQ(UndoEnableTPicture(picture), 1);
  SlotCensus census = CountSlots(picture);
  rastClearLastError();
  ErrorCapture capture;
  EXPECT_EQ(draw(picture), 0) << name;
  EXPECT_EQ(RastLastError, 3) << name;
  EXPECT_TRUE(capture.reported(3, name)) << name;
  EXPECT_EQ(ReadPixels(picture), before) << name;
  SlotCensus after = CountSlots(picture);
  EXPECT_EQ(after.tiles, census.tiles) << name;
  EXPECT_EQ(after.marked, 0u) << name;
  EXPECT_EQ(picture->undoCount, 0u) << name;
  FreeTPicture(picture);
  rastClearLastError();
}
