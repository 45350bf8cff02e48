#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/sline.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace picture_sline_test {

namespace {

using Runs = std::vector<std::int32_t>;

// Runs followed by the end pair, with room to spare behind it.
Runs RunList(std::initializer_list<std::int32_t> values) {
  Runs runs(values);
  runs.insert(runs.end(), {-1, -1, 777, 777});
  return runs;
}

// The pairs of a list up to and including its end pair.
Runs Pairs(const Runs& list) {
  std::size_t n = 0;
  while (list[n] != -1) n += 2;
  return Runs(list.begin(), list.begin() + std::ptrdiff_t(n + 2));
}

}  // namespace

TEST(Sline, AllocationSizesAndFailures) {
  RastScratchScope scope;
  ASSERT_TRUE(scope.ok());
  std::int32_t* list = alloc_sline(0);
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 5; ++i) list[i] = -1;  // five values, as the sanitizers check
  free_sline(list);

  ErrorCapture errors;
  rastClearLastError();
  EXPECT_EQ(alloc_sline(2147483648u), nullptr);
  EXPECT_EQ(rastGetLastError(), 9);
  EXPECT_TRUE(errors.reported(9, "alloc_sline"));

  rastClearLastError();
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(alloc_sline(100), nullptr);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(rastGetLastError(), 1);
  EXPECT_TRUE(errors.reported(1, "alloc_sline"));
}

TEST(Sline, AllocationOutsideAnEngineCallFails) {
  ASSERT_EQ(RastScratchHeap, nullptr);
  rastClearLastError();
  EXPECT_EQ(alloc_sline(10), nullptr);
  EXPECT_EQ(rastGetLastError(), 1);
}

TEST(Sline, MergeJoinsOverlappingAndTouchingRuns) {
  struct Case {
    const char* what;
    Runs source;
    Runs expected;
  };
  const Case cases[] = {
      {"overlap, touch, empty", RunList({0, 5, 3, 8, 8, 10, 12, 12}), RunList({0, 10, 12, 13})},
      {"empty list", RunList({}), RunList({})},
      {"inside an earlier run", RunList({0, 20, 5, 6, 19, 20}), RunList({0, 20})},
      {"apart by one", RunList({0, 1, 2, 3}), RunList({0, 1, 2, 3})},
  };
  for (const Case& c : cases) {
    Runs out(c.source.size() + 4, 555);
    merge_sline(c.source.data(), out.data());
    EXPECT_EQ(Pairs(out), Pairs(c.expected)) << c.what;
    Runs inPlace = c.source;
    merge_sline(inPlace.data(), inPlace.data());
    EXPECT_EQ(Pairs(inPlace), Pairs(c.expected)) << c.what << " in place";
  }
  Runs empty = RunList({});
  merge_sline(empty.data(), empty.data());
  EXPECT_EQ(Runs(empty.begin(), empty.begin() + 3), (Runs{-1, -1, -1}));
}

TEST(Sline, MergeOfRandomRunsIsTheirUnion) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 300; ++trial) {
    Runs runs;
    std::vector<std::uint8_t> covered(200, 0);
    // An empty run counts as one pixel unless it lies within or right at the end of what
    // came before.
    std::int32_t first = 0, reach = -1;
    for (int i = 0, n = int(random() % 12); i < n; ++i) {
      first += std::int32_t(random() % 15);
      std::int32_t end = first + std::int32_t(random() % 10);
      runs.insert(runs.end(), {first, end});
      if (end == first && first > reach) end = first + 1;
      for (std::int32_t x = first; x < end; ++x) covered[std::size_t(x)] = 1;
      reach = std::max(reach, end);
    }
    runs.insert(runs.end(), {-1, -1, 0});
    merge_sline(runs.data(), runs.data());
    std::vector<std::uint8_t> merged(200, 0);
    std::int32_t previousEnd = -2;
    for (std::size_t i = 0; runs[i] != -1; i += 2) {
      EXPECT_LT(previousEnd, runs[i]) << "runs are maximal and ascending";
      EXPECT_LT(runs[i], runs[i + 1]);
      for (std::int32_t x = runs[i]; x < runs[i + 1]; ++x) merged[std::size_t(x)] = 1;
      previousEnd = runs[i + 1];
    }
    ASSERT_EQ(merged, covered) << "trial " << trial;
  }
}

TEST(Sline, FixedPointScaling) {
  Runs runs = RunList({3, 7});
  scale_sline(runs.data(), 16384);
  EXPECT_EQ(Pairs(runs), Pairs(RunList({1, 3})));

  // Values whose 32-bit product does not overflow scale as the 32-bit form does.
  std::mt19937 random(9);
  for (int trial = 0; trial < 2000; ++trial) {
    std::uint32_t factor = std::uint32_t(random() % 300000);
    std::uint32_t limit = factor == 0 ? 0x7FFFFFFFu : std::min<std::uint32_t>(0x7FFFFFFFu, 0xFFFFFFFFu / factor);
    std::int32_t a = std::int32_t(random() % (limit + 1)), b = std::int32_t(random() % (limit + 1));
    if (a == -1 || b == -1) continue;
    Runs list = RunList({a, b});
    scale_sline(list.data(), factor);
    ASSERT_EQ(list[0], std::int32_t((std::uint32_t(a) * factor) / 32768u)) << a << " x " << factor;
    ASSERT_EQ(list[1], std::int32_t((std::uint32_t(b) * factor) / 32768u)) << b << " x " << factor;
  }

  // Enlarging a wide row does not wrap: 20,000 columns at 8x.
  Runs wide = RunList({19000, 20000});
  scale_sline(wide.data(), 8 * 32768);
  EXPECT_EQ(Pairs(wide), Pairs(RunList({152000, 160000})));
}

TEST(Sline, ScaleAndClip) {
  struct Case {
    const char* what;
    Runs source;
    double scale, offset;
    std::int32_t width;
    Runs expected;
  };
  const Case cases[] = {
      {"clipped at 0 and at the width", RunList({0, 4, 10, 20}), 0.5, 1.0, 8, RunList({0, 1, 4, 8})},
      {"runs ending at or left of 0", RunList({0, 2, 0, 4, 6, 8}), 1.0, 4.0, 10, RunList({2, 4})},
      {"halves round up", RunList({3, 5}), 0.5, 0.0, 10, RunList({2, 3})},
      {"run made empty by rounding is kept", RunList({21, 22}), 0.1, 0.0, 10, RunList({2, 2})},
      {"start at the width stops", RunList({0, 2, 20, 30, 40, 50}), 0.5, 0.0, 10, RunList({0, 1})},
      {"empty source", RunList({}), 2.0, 0.0, 10, RunList({})},
  };
  for (const Case& c : cases) {
    Runs out(c.source.size() + 4, 555);
    scale_clip_sline(c.source.data(), out.data(), c.scale, c.offset, c.width);
    EXPECT_EQ(Pairs(out), Pairs(c.expected)) << c.what;
  }
}

TEST(Sline, TranslateAndCopy) {
  Runs runs = RunList({5, 6});
  translate_sline(runs.data(), -5);
  EXPECT_EQ(Pairs(runs), Pairs(RunList({0, 1})));
  Runs moved = RunList({0, 3, 10, 12});
  translate_sline(moved.data(), 7);
  EXPECT_EQ(Pairs(moved), Pairs(RunList({7, 10, 17, 19})));

  Runs source = RunList({1, 4, 9, 30});
  Runs copy(8, 555);
  copy_sline(source.data(), copy.data());
  EXPECT_EQ(Pairs(copy), Pairs(source));
  Runs empty = RunList({});
  Runs emptyCopy(4, 555);
  copy_sline(empty.data(), emptyCopy.data());
  EXPECT_EQ(emptyCopy, (Runs{-1, -1, 555, 555}));
}

}  // namespace picture_sline_test
