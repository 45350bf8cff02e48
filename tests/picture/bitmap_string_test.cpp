#include "raster/picture/bitmap_string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "raster/picture/bitmap_scale_tables.h"
#include "raster/picture/rounded_square_root.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace picture_bitmap_string_test {

namespace {

using Row = std::vector<std::uint8_t>;  // one byte per pixel

std::vector<std::uint32_t> Pack(const Row& row, std::size_t words) {
  std::vector<std::uint32_t> out(words, 0);
  for (std::size_t x = 0; x < row.size(); ++x)
    out[x / 32] = TileWordWithPixel(out[x / 32], std::uint32_t(x % 32), row[x]);
  return out;
}

int PixelOf(const std::vector<std::uint32_t>& words, std::size_t x) {
  return TileWordPixel(words[x / 32], std::uint32_t(x % 32));
}

// Maximal black runs of row[first .. last] as a run list.
std::vector<std::int32_t> ModelRuns(const Row& row, std::size_t first, std::size_t last) {
  std::vector<std::int32_t> runs;
  for (std::size_t x = first; x <= last && first <= last; ++x) {
    if (!row[x]) continue;
    std::size_t end = x;
    while (end <= last && row[end]) ++end;
    runs.push_back(std::int32_t(x));
    runs.push_back(std::int32_t(end));
    x = end;
  }
  runs.push_back(-1);
  runs.push_back(-1);
  return runs;
}

std::vector<std::int32_t> Runs(const std::vector<std::uint32_t>& words, std::uint32_t first,
                               std::uint32_t last) {
  std::vector<std::int32_t> out(32 * words.size() + 4, 7777);
  BitmapStringToSline(words.data(), out.data(), first, last);
  std::size_t n = 0;
  while (out[n] != -1) n += 2;
  out.resize(n + 2);
  return out;
}

Row RandomRow(std::mt19937& random, std::size_t n) {
  Row row(n);
  const int style = int(random() % 3);
  std::uint8_t v = 0;
  for (auto& p : row) {
    if (style == 0)
      p = std::uint8_t(random() % 2);
    else {
      if (random() % (style == 1 ? 4 : 40) == 0) v ^= 1;  // runs of varied lengths
      p = v;
    }
  }
  return row;
}

}  // namespace

TEST(RoundedSquareRoot, GivesTheNearestInteger) {
  const std::pair<int, int> cases[] = {{-9, 3}, {0, 0}, {1, 1},  {2, 1},  {3, 2},
                                       {6, 2},  {7, 3}, {12, 3}, {13, 4}, {-1, 1}};
  for (auto [n, root] : cases) EXPECT_EQ(RoundedSquareRoot(n), root) << n;
  std::mt19937 random(1);
  for (int i = 0; i < 100000; ++i) {
    std::int32_t n = std::int32_t(random());
    if (n == INT32_MIN) continue;
    const long double exact = std::sqrt((long double)std::llabs(std::int64_t(n)));
    const std::int32_t r = RoundedSquareRoot(n);
    ASSERT_LE(std::fabs((long double)r - exact), 0.5L) << n;
  }
  EXPECT_EQ(RoundedSquareRoot(INT32_MAX), 46341);  // sqrt is 46340.95
  EXPECT_EQ(RoundedSquareRoot(INT32_MIN), 46341);
}

TEST(BitmapString, WordCountsAndAllocation) {
  EXPECT_EQ(BitmapStringWords(0), 0);
  EXPECT_EQ(BitmapStringWords(32), 1);
  EXPECT_EQ(BitmapStringWords(33), 2);
  RastScratchScope scratch;
  std::uint32_t* row = AllocBitmapString(5);
  ASSERT_NE(row, nullptr);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(row[k], 0u);
  FillBitmapString(row, 3, -1);
  FillBitmapString(row, 0, 5);
  EXPECT_EQ(row[2], 0xFFFFFFFFu);
  EXPECT_EQ(row[3], 0u);
  EXPECT_NE(FreeBitmapString(row), 0);
}

TEST(BitmapString, NoMemoryReportsError1) {
  ErrorCapture capture;
  rastClearLastError();
  EXPECT_EQ(AllocBitmapString(4), nullptr);  // no counted call, no scratch heap
  EXPECT_EQ(RastLastError, 1);
  EXPECT_TRUE(capture.reported(1, "AllocBitmapString"));
  rastClearLastError();
}

TEST(BitmapString, ToRunsWorkedCases) {
  using V = std::vector<std::int32_t>;
  EXPECT_EQ(Runs(std::vector<std::uint32_t>(2, 0), 0, 63), (V{-1, -1}));
  EXPECT_EQ(Runs(std::vector<std::uint32_t>(2, 0xFFFFFFFFu), 0, 63), (V{0, 64, -1, -1}));
  // A black last pixel of a row of width 8 x k, alone and at the end of a longer run.
  Row lone(24, 0);
  lone[23] = 1;
  EXPECT_EQ(Runs(Pack(lone, 1), 0, 23), (V{23, 24, -1, -1}));
  Row tail(40, 0);
  for (int x = 30; x < 40; ++x) tail[x] = 1;
  EXPECT_EQ(Runs(Pack(tail, 2), 0, 39), (V{30, 40, -1, -1}));
  // A black word is cut at both limits; first beyond last gives the end pair alone.
  EXPECT_EQ(Runs(std::vector<std::uint32_t>(3, 0xFFFFFFFFu), 5, 70), (V{5, 71, -1, -1}));
  EXPECT_EQ(Runs(std::vector<std::uint32_t>(1, 0xFFFFFFFFu), 10, 5), (V{-1, -1}));
}

TEST(BitmapString, ConversionsRoundTripOnRandomRows) {
  std::mt19937 random(12);
  for (int i = 0; i < 400; ++i) {
    const std::size_t n = 1 + random() % 300;
    const std::size_t words = std::size_t(BitmapStringWords(std::int32_t(n)));
    Row row = RandomRow(random, n);
    std::vector<std::uint32_t> packed = Pack(row, words);
    const std::uint32_t first = random() % 3 == 0 ? std::uint32_t(random() % n) : 0;
    const std::uint32_t last =
        random() % 3 == 0 ? std::uint32_t(first + random() % (n - first)) : std::uint32_t(n - 1);
    std::vector<std::int32_t> runs = Runs(packed, first, last);
    ASSERT_EQ(runs, ModelRuns(row, first, last)) << i;
    // Back into a cleared row: the same pixels within the span, white elsewhere.
    std::vector<std::uint32_t> back(words, 0);
    SlineToBitmapString(back.data(), runs.data(), 1);
    for (std::size_t x = 0; x < n; ++x)
      ASSERT_EQ(PixelOf(back, x), (x >= first && x <= last) ? row[x] : 0) << i << " at " << x;
    // Colour 0 clears exactly the runs' pixels of a black row; other pixels keep their value.
    std::vector<std::uint32_t> cleared(words, 0xFFFFFFFFu);
    SlineToBitmapString(cleared.data(), runs.data(), 0);
    for (std::size_t x = 0; x < 32 * words; ++x)
      ASSERT_EQ(PixelOf(cleared, x), (x >= first && x <= last && row[x]) ? 0 : 1)
          << i << " at " << x;
  }
}

TEST(BitmapString, RunEndingOnAWordBoundaryChangesOnlyItsWord) {
  std::vector<std::uint32_t> row(3, 0);
  const std::int32_t runs[] = {40, 64, 5, 5, -1, -1};  // the empty run changes nothing
  SlineToBitmapString(row.data(), runs, 1);
  EXPECT_EQ(row[0], 0u);
  EXPECT_EQ(row[2], 0u);
  for (std::size_t x = 32; x < 64; ++x) EXPECT_EQ(PixelOf(row, x), x >= 40 ? 1 : 0);
}

TEST(BitmapString, ShiftsMovePixelsAcrossWords) {
  std::mt19937 random(5);
  for (int i = 0; i < 300; ++i) {
    const std::size_t words = 1 + random() % 6, n = 32 * words;
    Row row = RandomRow(random, n);
    std::vector<std::uint32_t> packed = Pack(row, words);
    const int k = int(random() % 32);
    std::vector<std::uint32_t> right = packed, left = packed;
    ShiftBitmapString(right.data(), std::int32_t(words), std::int16_t(k));
    ShiftBitmapString(left.data(), std::int32_t(words), std::int16_t(-k));
    for (std::size_t x = 0; x < n; ++x) {
      ASSERT_EQ(PixelOf(right, x), x >= std::size_t(k) ? row[x - k] : 0) << i;
      ASSERT_EQ(PixelOf(left, x), x + k < n ? row[x + k] : 0) << i;
    }
    // Right then left restores every pixel that was not pushed out of the last word.
    ShiftBitmapString(right.data(), std::int32_t(words), std::int16_t(-k));
    for (std::size_t x = 0; x < n; ++x) ASSERT_EQ(PixelOf(right, x), x + k < n ? row[x] : 0);
  }
}

TEST(BitmapString, OrAndCopyCombineWords) {
  std::vector<std::uint32_t> a = {1, 2, 0xF0, 9}, b = {4, 2, 0x0F, 7}, c(4, 0);
  OrBitmapString(a.data(), b.data(), 3);
  EXPECT_EQ(a, (std::vector<std::uint32_t>{5, 2, 0xFF, 9}));
  CopyBitmapString(a.data(), c.data(), 2);
  EXPECT_EQ(c, (std::vector<std::uint32_t>{5, 2, 0, 0}));
}

TEST(ByteReduceTables, MatchTheirPixelGroups) {
  // For each width, the source pixels that make up each result pixel, left to right.
  const std::vector<std::vector<std::vector<int>>> groups = {
      {{0, 1, 2, 3, 4, 5, 6, 7}},
      {{0, 1, 2, 3}, {4, 5, 6, 7}},
      {{0, 1}, {2, 3, 4}, {5, 6, 7}},
      {{0, 1}, {2, 3}, {4, 5}, {6, 7}},
      {{0}, {1, 2}, {3}, {4, 5}, {6, 7}},
      {{0}, {1}, {2, 3}, {4}, {5}, {6, 7}},
      {{0}, {1}, {2}, {3}, {4}, {5}, {6, 7}},
      {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}},
  };
  for (int w = 1; w <= 8; ++w) {
    for (int v = 0; v < 256; ++v) {
      int expected = 0;
      for (int g = 0; g < w; ++g) {
        bool any = false;
        for (int p : groups[w - 1][g]) any = any || (v & (0x80 >> p));
        if (any) expected |= 1 << (w - 1 - g);
      }
      ASSERT_EQ(ByteReduceTables[w - 1][v], expected) << "width " << w << " byte " << v;
    }
  }
}

namespace {

// The reducer by its definition: byte k's output range ends at o(k) = (k + 1) x step,
// accumulated in single precision; its width is trunc(o(k)) - trunc(o(k - 1)), at least 1; its
// pixel p lands on output pixel trunc(o(k)) - 1 - (7 - p) x width / 8, dropped below 0.
std::vector<std::uint8_t> ModelShrink(const Row& row, std::size_t sourcePixels,
                                      std::size_t outputPixels) {
  std::vector<std::uint8_t> out(outputPixels + 64, 0);
  const float ratio = float(outputPixels) / float(sourcePixels);
  const float step = 8.0f * ratio;
  float h = 0.0f;
  for (std::size_t k = 0; float(outputPixels) > h; ++k) {
    const float o = h + step;
    int width = int(o) - int(h);
    if (width == 0) width = 1;
    for (int p = 0; p < 8; ++p) {
      const std::size_t x = 8 * k + std::size_t(p);
      if (x >= row.size() || !row[x]) continue;
      const long target = long(int(o)) - 1 - (7 - p) * width / 8;
      if (target >= 0) out[std::size_t(target)] = 1;
    }
    h = o;
  }
  return out;
}

}  // namespace

TEST(ScaleDownBitmapString, MatchesTheDefinitionOnRandomRows) {
  RastScratchScope scratch;
  std::mt19937 random(17);
  for (int i = 0; i < 300; ++i) {
    const std::size_t n = 1 + random() % 700;
    const std::size_t e = 1 + random() % n;
    const std::size_t words = std::size_t(BitmapStringWords(std::int32_t(n)));
    Row row = RandomRow(random, n);
    std::vector<std::uint32_t> source = Pack(row, words);
    std::vector<ByteOffsetList> list;
    for (std::size_t k = 0; k < words; ++k)
      if (source[k] != 0 || k % 3 == 0)
        list.push_back(ByteOffsetList(4 * k));  // listed zero words too
    list.push_back(-1);
    ASSERT_EQ(BuildBitmapScaleTables(0, std::int32_t(n - 1), 0, std::int32_t(e - 1)), 1);
    std::vector<std::uint32_t> output(std::size_t(BitmapStringWords(std::int32_t(e))) + 2, 0);
    ScaleDownBitmapString(source.data(), list.data(), output.data());
    std::vector<std::uint8_t> model = ModelShrink(row, n, e);
    for (std::size_t x = 0; x < 32 * output.size(); ++x)
      ASSERT_EQ(PixelOf(output, x), x < model.size() ? model[x] : 0)
          << i << ": n " << n << " e " << e << " at " << x;
  }
}

TEST(ScaleDownBitmapString, EqualSizesReproduceTheRowAndSmallStepsDropLeadingBytes) {
  RastScratchScope scratch;
  std::mt19937 random(3);
  Row row = RandomRow(random, 256);
  std::vector<std::uint32_t> source = Pack(row, 8);
  std::vector<ByteOffsetList> all = {0, 4, 8, 12, 16, 20, 24, 28, -1};
  ASSERT_EQ(BuildBitmapScaleTables(0, 255, 0, 255), 1);
  std::vector<std::uint32_t> same(8, 0);
  ScaleDownBitmapString(source.data(), all.data(), same.data());
  EXPECT_EQ(same, source);
  // 256 pixels onto 20: the step is 0.625, so the first byte (o = 0.625) contributes nothing.
  Row first(256, 0);
  for (int x = 0; x < 8; ++x) first[x] = 1;
  ASSERT_EQ(BuildBitmapScaleTables(0, 255, 0, 19), 1);
  std::vector<std::uint32_t> out(2, 0);
  ScaleDownBitmapString(Pack(first, 8).data(), all.data(), out.data());
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 0}));
}

TEST(ScaleDownBitmapString, TablesGrowBeyondTheOldFixedCapacity) {
  // 200,000 source pixels need 25,000 entries, more than a fixed 16,384 would hold; the last
  // word's bytes still map where the definition puts them.
  RastScratchScope scratch;
  const std::size_t n = 200000, e = 50000, words = n / 32;
  Row row(n, 0);
  for (std::size_t x = n - 32; x < n; x += 3) row[x] = 1;
  std::vector<std::uint32_t> source = Pack(row, words);
  const std::vector<ByteOffsetList> list = {ByteOffsetList(4 * (words - 1)), -1};
  ASSERT_EQ(BuildBitmapScaleTables(0, std::int32_t(n - 1), 0, std::int32_t(e - 1)), 1);
  std::vector<std::uint32_t> output(std::size_t(BitmapStringWords(std::int32_t(e))) + 2, 0);
  ScaleDownBitmapString(source.data(), list.data(), output.data());
  std::vector<std::uint8_t> model = ModelShrink(row, n, e);
  std::size_t black = 0;
  for (std::size_t x = 0; x < 32 * output.size(); ++x) {
    ASSERT_EQ(PixelOf(output, x), x < model.size() ? model[x] : 0) << x;
    black += std::size_t(PixelOf(output, x));
  }
  EXPECT_GT(black, 0u);
}

}  // namespace picture_bitmap_string_test
