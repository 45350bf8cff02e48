// What the footprint of a conversion's entities takes when the converted raster is erased: a line
// running along a stroke takes that stroke, and a line recognition joined across two close
// parallel strokes takes neither.
#include <gtest/gtest.h>

#include <cstdint>

#include "raster/rastedit/conversion_footprint.h"
#include "raster/rastedit/rast_images.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace rastedit_conversion_footprint_test {

namespace {

class ConversionFootprintTest : public HeapCheckedTest {};

constexpr int kRows = 100, kColumns = 200;
constexpr int kUpper = 50, kLower = 53;  // two strokes 1 px wide, 2 px of white between

// Two horizontal strokes from column 10 to 190; `ragged` takes a pixel out of the upper one every
// 7 columns and puts a speck 2 px below every second hole, as a scan leaves a thin stroke.
BitPicture TwoStrokes(bool ragged) {
  BitPicture page(kRows, kColumns);
  for (int x = 10; x <= 190; ++x) {
    page.set(x, kUpper, !(ragged && x % 7 == 0));
    page.set(x, kLower, 1);
    if (ragged && x % 14 == 0) page.set(x, kUpper + 2, 1);
  }
  return page;
}

// The pixels erasing takes for one line entity from (x0, y0) to (x1, y1), `width` pixels wide.
BitPicture Taken(const BitPicture& page, double x0, double y0, double x1, double y1,
                 double width) {
  TPicture* selection = MakePicture(page);
  TPicture* work = rastAllocRegisterImage(selection);
  BitPicture taken;
  {
    ConversionFootprint footprint(selection);
    const std::int32_t words[5] = {std::int32_t(x0 * 1024), std::int32_t(y0 * 1024),
                                   std::int32_t(x1 * 1024), std::int32_t(y1 * 1024),
                                   std::int32_t(width * 1024)};
    footprint.Draw(1, words);
    EXPECT_EQ(footprint.ReturnUnaccounted(selection, work), 1);
    taken = ReadPixels(selection);
  }
  rastFreeImage(work);
  rastFreeImage(selection);
  return taken;
}

int TakenInRow(const BitPicture& taken, int row) {
  int count = 0;
  for (int x = 0; x < kColumns; ++x) count += taken.at(x, row);
  return count;
}

}  // namespace

// Before, a line crossing from one stroke to the other over its length took the pixels of both
// strokes within its pen and a pixel of its centre-line: 240 of their 362 pixels, though no
// entity runs along either stroke.
TEST_F(ConversionFootprintTest, LineAcrossTwoCloseStrokesTakesNeither) {
  for (const bool ragged : {false, true}) {
    const BitPicture page = TwoStrokes(ragged);
    const BitPicture crossing = Taken(page, 10, kUpper, 190, kLower, 2);
    EXPECT_EQ(crossing.blackCount(), 0u) << (ragged ? "ragged" : "clean");
    const BitPicture back = Taken(page, 10, kLower, 190, kUpper, 2);
    EXPECT_EQ(back.blackCount(), 0u) << (ragged ? "ragged" : "clean");
  }
}

// A line along either stroke takes that stroke whole, holes and the speck beside them
// notwithstanding, and nothing of the stroke beside it.
TEST_F(ConversionFootprintTest, LineAlongAStrokeTakesItAndNotTheOneBeside) {
  for (const bool ragged : {false, true}) {
    const BitPicture page = TwoStrokes(ragged);
    const BitPicture upper = Taken(page, 10, kUpper, 190, kUpper, 2);
    EXPECT_EQ(TakenInRow(upper, kUpper), TakenInRow(page, kUpper)) << ragged;
    EXPECT_EQ(TakenInRow(upper, kLower), 0) << ragged;
    const BitPicture lower = Taken(page, 10, kLower, 190, kLower, 1);
    EXPECT_EQ(TakenInRow(lower, kLower), TakenInRow(page, kLower)) << ragged;
    EXPECT_EQ(TakenInRow(lower, kUpper), 0) << ragged;
  }
}

}  // namespace rastedit_conversion_footprint_test
