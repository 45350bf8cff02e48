// The display scaler against a pixel model of its definition, over every branch: shrinking, equal
// and magnified columns and rows, run-list, packed-row and line-draw outputs, x offsets, fractional
// viewports and canvases larger than the picture; plus the worked cases and its refusals.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <tuple>

#include "platform/heap/win32_heap.h"
#include "raster/picture/display_scaler.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/picture/scaler_model.h"
#include "tests/support/picture_model.h"

namespace picture_display_scaler_test {

namespace {

using scaler_model::Runs;

class DisplayScalerTest : public HeapCheckedTest {
 protected:
  RastScratchScope scratch_;
};

// Collects what the scaler delivers. Run lists are read from the one buffer the callback keeps
// handing back; packed rows from a white buffer handed out afresh for every row.
struct Delivery {
  std::unique_ptr<std::int32_t[]> runs;
  std::vector<std::uint32_t> bitmap;
  std::vector<Runs> runRows;
  std::vector<std::vector<std::uint8_t>> bitmapRows;
  int stopAfter = -1;

  Delivery(std::int32_t runValues, std::size_t bitmapWords)
      : runs(new std::int32_t[std::size_t(runValues)]), bitmap(bitmapWords, 0) {}

  bool stop() const { return stopAfter >= 0 && int(runRows.size() + bitmapRows.size()) >= stopAfter; }

  static std::int32_t* OnRun(void* context) {
    auto* d = static_cast<Delivery*>(context);
    Runs row;
    for (const std::int32_t* r = d->runs.get(); r[0] != -1; r += 2) row.emplace_back(r[0], r[1]);
    d->runRows.push_back(row);
    return d->stop() ? nullptr : d->runs.get();
  }

  static std::uint32_t* OnBitmap(void* context) {
    auto* d = static_cast<Delivery*>(context);
    std::vector<std::uint8_t> pixels(d->bitmap.size() * 32);
    for (std::size_t x = 0; x < pixels.size(); ++x)
      pixels[x] = std::uint8_t(TileWordPixel(d->bitmap[x / 32], std::uint32_t(x % 32)));
    d->bitmapRows.push_back(pixels);
    std::fill(d->bitmap.begin(), d->bitmap.end(), 0);
    return d->stop() ? nullptr : d->bitmap.data();
  }
};

enum class Callbacks { Runs, Bitmap, Both };

struct Viewport {
  double firstRow, firstColumn, lastRow, lastColumn;
};

std::int32_t Scale(TPicture* picture, Delivery& d, Callbacks callbacks, std::int32_t xOffset,
                   std::int32_t canvasRows, std::int32_t canvasColumns, const Viewport& v) {
  bool runs = callbacks != Callbacks::Bitmap, bitmap = callbacks != Callbacks::Runs;
  return ScaleTPictureWindow(picture, &d, runs ? d.runs.get() : nullptr,
                             runs ? Delivery::OnRun : nullptr, bitmap ? d.bitmap.data() : nullptr,
                             bitmap ? Delivery::OnBitmap : nullptr, 0, xOffset, canvasRows,
                             canvasColumns, v.firstRow, v.firstColumn, v.lastRow, v.lastColumn);
}

TEST_F(DisplayScalerTest, EveryBranchMatchesThePixelModel) {
  std::mt19937 random(81);
  BitPicture model = RandomBlockPicture(150, 230, random);
  TPicture* picture = MakePicture(model);
  struct Columns {
    double first, last;
    std::int32_t canvas;
  } columnCases[] = {{10.3, 60.8, 173}, {0, 230, 700},   {10.5, 110.5, 100}, {32, 96, 64}, {25, 89, 64},
                     {0, 230, 57},      {7.2, 201.9, 40}, {100, 229.5, 3}};
  struct Rows {
    double first, last;
    std::int32_t canvas;
  } rowCases[] = {{5.5, 40.2, 100}, {3.5, 103.5, 100}, {0, 150, 150},
                  {0, 150, 37},     {20.7, 149.3, 50}, {10, 20, 400}};
  int compared = 0;
  for (const Columns& c : columnCases) {
    for (const Rows& r : rowCases) {
      for (std::int32_t xOffset : {0, 5, 31, 45}) {
        for (Callbacks callbacks : {Callbacks::Runs, Callbacks::Bitmap, Callbacks::Both}) {
          const double gx = (c.last - c.first) / c.canvas;
          if (callbacks == Callbacks::Bitmap && xOffset > 31) continue;
          bool packed = callbacks == Callbacks::Bitmap || (callbacks == Callbacks::Both && gx >= 1 && xOffset <= 31);
          Viewport v{r.first, c.first, r.last, c.last};
          Delivery d(xOffset + c.canvas + 5, std::size_t(xOffset + c.canvas) / 32 + 4);
          ASSERT_EQ(Scale(picture, d, callbacks, xOffset, r.canvas, c.canvas, v), 1);
          auto sourceRows = scaler_model::WindowRows(model.rows, r.canvas, r.first, r.last);
          scaler_model::Window w{xOffset, r.canvas, c.canvas, r.first, c.first, r.last, c.last, packed};
          std::string where = "columns " + std::to_string(c.first) + ".." + std::to_string(c.last) +
                              " on " + std::to_string(c.canvas) + ", rows " + std::to_string(r.first) +
                              ".." + std::to_string(r.last) + " on " + std::to_string(r.canvas) +
                              ", offset " + std::to_string(xOffset) + ", form " + std::to_string(int(callbacks));
          ASSERT_EQ(packed ? d.bitmapRows.size() : d.runRows.size(), sourceRows.size()) << where;
          ASSERT_EQ(packed ? d.runRows.size() : d.bitmapRows.size(), 0u) << where;
          for (std::size_t j = 0; j < sourceRows.size(); ++j) {
            auto expected = scaler_model::WindowColumns(model, w, sourceRows[j].first, sourceRows[j].second);
            if (packed) {
              auto& got = d.bitmapRows[j];
              expected.pixels.resize(got.size(), 0);
              ASSERT_EQ(got, expected.pixels) << where << " row " << j;
            } else {
              ASSERT_EQ(d.runRows[j], expected.runs) << where << " row " << j;
            }
          }
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 400);
  FreeTPicture(picture);
}

TEST_F(DisplayScalerTest, RowRepetitionAndBands) {
  BitPicture model(40, 64);
  for (std::uint32_t y = 0; y < 40; ++y) model.set(y, y, 1);
  TPicture* picture = MakePicture(model);
  Delivery twice(64 + 5, 4);
  ASSERT_EQ(Scale(picture, twice, Callbacks::Runs, 0, 20, 64, {0, 0, 10, 64}), 1);
  ASSERT_EQ(twice.runRows.size(), 20u);
  for (std::size_t j = 0; j < 20; ++j)
    EXPECT_EQ(twice.runRows[j], (Runs{{std::int32_t(j / 2), std::int32_t(j / 2 + 1)}}));

  Delivery bands(64 + 5, 4);
  ASSERT_EQ(Scale(picture, bands, Callbacks::Runs, 0, 5, 64, {0, 0, 10, 64}), 1);
  ASSERT_EQ(bands.runRows.size(), 5u);
  for (std::int32_t j = 0; j < 5; ++j)
    EXPECT_EQ(bands.runRows[std::size_t(j)], (Runs{{2 * j, 2 * j + 3}})) << j;

  // A row step of exactly 1 never delivers more rows than the canvas has.
  Delivery exact(64 + 5, 4);
  ASSERT_EQ(Scale(picture, exact, Callbacks::Runs, 0, 10, 64, {0.5, 0, 10.5, 64}), 1);
  EXPECT_EQ(exact.runRows.size(), 10u);
  FreeTPicture(picture);
}

TEST_F(DisplayScalerTest, OutputFormAndOffsets) {
  BitPicture model(4, 64);
  for (std::uint32_t x = 0; x < 64; ++x) model.set(x, 0, 1);
  TPicture* picture = MakePicture(model);
  ErrorCapture errors;

  // A bitmap callback alone cannot start beyond the first word.
  Delivery refused(100, 8);
  EXPECT_EQ(Scale(picture, refused, Callbacks::Bitmap, 32, 4, 64, {0, 0, 4, 64}), 0);
  EXPECT_TRUE(errors.reported(10, "ScaleTPictureWindow"));
  EXPECT_TRUE(refused.bitmapRows.empty());
  Delivery runsInstead(100, 8);
  EXPECT_EQ(Scale(picture, runsInstead, Callbacks::Both, 32, 4, 64, {0, 0, 4, 64}), 1);
  EXPECT_EQ(runsInstead.runRows.size(), 4u);

  // With both callbacks, magnified columns go out as runs, others as packed rows.
  Delivery magnified(200, 8), shrunk(200, 8);
  ASSERT_EQ(Scale(picture, magnified, Callbacks::Both, 0, 4, 128, {0, 0, 4, 64}), 1);
  EXPECT_EQ(magnified.runRows.size(), 4u);
  ASSERT_EQ(Scale(picture, shrunk, Callbacks::Both, 0, 4, 32, {0, 0, 4, 64}), 1);
  EXPECT_EQ(shrunk.bitmapRows.size(), 4u);

  // Equal scale with x offset 3 over columns 10 .. 20: values move by -7.
  Delivery moved(100, 8);
  ASSERT_EQ(Scale(picture, moved, Callbacks::Runs, 3, 1, 10, {0, 10, 1, 20}), 1);
  EXPECT_EQ(moved.runRows[0], (Runs{{3, 13}}));

  // Packed rows are white outside x offset .. x offset + canvas columns.
  Delivery packed(100, 8);
  ASSERT_EQ(Scale(picture, packed, Callbacks::Bitmap, 7, 1, 40, {0, 0, 1, 40}), 1);
  for (std::size_t x = 0; x < packed.bitmapRows[0].size(); ++x)
    EXPECT_EQ(packed.bitmapRows[0][x], x >= 7 && x < 47 ? 1 : 0) << x;
  FreeTPicture(picture);
}

TEST_F(DisplayScalerTest, NullCallbackStopsAtOnceWithoutAnError) {
  TPicture* picture = MakePicture(BitPicture(50, 50));
  ErrorCapture errors;
  for (Callbacks callbacks : {Callbacks::Runs, Callbacks::Bitmap}) {
    Delivery d(100, 8);
    d.stopAfter = 3;
    EXPECT_EQ(Scale(picture, d, callbacks, 0, 30, 30, {0, 0, 50, 50}), 0);
    EXPECT_EQ(d.runRows.size() + d.bitmapRows.size(), 3u);
  }
  EXPECT_TRUE(errors.reports().empty());
  FreeTPicture(picture);
}

TEST_F(DisplayScalerTest, BadViewportsCanvasesAndCallbacksAreRefused) {
  TPicture* picture = MakePicture(BitPicture(50, 60));
  ErrorCapture errors;
  Delivery d(200, 8);
  for (Viewport v : {Viewport{-1, 0, 10, 10}, Viewport{0, 0, 51, 10}, Viewport{0, 0, 10, 60.5},
                     Viewport{5, 0, 5, 10}, Viewport{0, 9, 10, 3}, Viewport{0, 0, std::nan(""), 10}}) {
    EXPECT_EQ(Scale(picture, d, Callbacks::Runs, 0, 10, 10, v), 0);
    EXPECT_TRUE(errors.reported(9, "ScaleTPictureWindow"));
  }
  EXPECT_EQ(Scale(picture, d, Callbacks::Runs, 0, 0, 10, {0, 0, 10, 10}), 0);
  EXPECT_EQ(ScaleTPictureWindow(picture, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 10, 10,
                                0, 0, 10, 10),
            0);
  EXPECT_TRUE(errors.reported(10, "ScaleTPictureWindow"));
  EXPECT_TRUE(d.runRows.empty());
  FreeTPicture(picture);
}

TEST_F(DisplayScalerTest, BufferFailureAnswersZero) {
  std::mt19937 random(82);
  TPicture* picture = MakePicture(RandomBlockPicture(100, 100, random));
  bool succeeded = false;
  for (std::uint64_t n = 1; !succeeded; ++n) {
    Delivery d(200, 8);
    heapfault::FailNthAllocation(n);
    std::int32_t result = Scale(picture, d, Callbacks::Bitmap, 3, 30, 40, {0, 0, 100, 100});
    heapfault::FailNthAllocation(0);
    if (result == 0) {
      EXPECT_EQ(RastLastError, 1);
      EXPECT_TRUE(d.bitmapRows.empty());
    } else {
      succeeded = true;
      EXPECT_EQ(d.bitmapRows.size(), 30u);
    }
  }
  FreeTPicture(picture);
}

std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> segments;

TEST_F(DisplayScalerTest, LineDrawDeliversEveryRunAsASegment) {
  BitPicture model(2, 40);
  for (std::uint32_t x = 10; x < 15; ++x) model.set(x, 0, 1);
  for (std::uint32_t x = 20; x < 40; ++x) model.set(x, 1, 1);
  model.set(2, 1, 1);
  TPicture* picture = MakePicture(model);
  segments.clear();
  auto line = [](std::int32_t first, std::int32_t last, std::int32_t row) {
    segments.emplace_back(first, last, row);
  };
  ASSERT_EQ(ScaleTPictureWindowAsLineDraw(picture, line, 7, 0, 2, 40, 0, 0, 2, 40), 1);
  EXPECT_EQ(segments, (std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>>{
                          {10, 14, 7}, {2, 2, 8}, {20, 39, 8}}));
  // A wider canvas grows the buffer; the offset moves the segments.
  segments.clear();
  ASSERT_EQ(ScaleTPictureWindowAsLineDraw(picture, line, 0, 100, 4, 400, 0, 0, 2, 40), 1);
  EXPECT_EQ(segments.size(), 6u);
  EXPECT_EQ(segments[0], std::make_tuple(200, 249, 0));
  FreeTPicture(picture);
}

}  // namespace

}  // namespace picture_display_scaler_test
