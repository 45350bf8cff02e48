#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/cr2vlib/frame_row_lists.h"

namespace cr2vlib_frame_row_lists_test {

namespace {

// A row of runs with values, listed as the frame stages list it.
struct Row {
  std::vector<std::vector<std::int16_t>> values;
  std::vector<FrameRowRun> list;
  int count = 0;
};

// Runs of 1 to 6 pixels, 0 to 3 apart (touching runs included), from column 2 on.
Row RandomRow(std::mt19937& random, int runs) {
  Row row;
  row.values.resize(std::size_t(runs));
  int column = 2;
  for (int r = 0; r < runs; ++r) {
    column += int(random() % 4);
    const int length = 1 + int(random() % 6);
    for (int k = 0; k < length; ++k) row.values[std::size_t(r)].push_back(std::int16_t(column + k));
    row.list.push_back({std::uint16_t(column), std::uint16_t(column + length - 1),
                        row.values[std::size_t(r)].data()});
    column += length;
  }
  row.list.push_back({kFrameRowListEnd, kFrameRowListEnd, nullptr});
  row.count = runs;
  return row;
}

// The value's address at the column by looking at every run.
std::int16_t* Covering(const Row& row, int column) {
  for (int r = 0; r < row.count; ++r) {
    const FrameRowRun& run = row.list[std::size_t(r)];
    if (column >= run.first && column <= run.last) return run.values + (column - run.first);
  }
  return nullptr;
}

// Whatever order the columns come in, each lookup finds what covers x - 1, x and x + 1: pixels
// visited left to right, right to left, in jumps, and with the hint kept from call to call.
TEST(FrameRowListsTest, FindThreeMatchesEveryRunLookedAt) {
  std::mt19937 random(62);
  for (int trial = 0; trial < 200; ++trial) {
    const Row row = RandomRow(random, int(random() % 40));
    const int end = row.count > 0 ? row.list[std::size_t(row.count - 1)].last + 3 : 4;
    std::vector<int> forward, backward, jumps;
    for (int x = 1; x <= end; ++x) forward.push_back(x);
    backward.assign(forward.rbegin(), forward.rend());
    for (int k = 0; k < 2 * end; ++k) jumps.push_back(1 + int(random() % unsigned(end)));
    for (const std::vector<int>* order : {&forward, &backward, &jumps}) {
      int hint = 0;
      for (const int x : *order) {
        std::int16_t* out[3];
        FindThreeInRowList(row.list.data(), row.count, x, &hint, out);
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(out[k], Covering(row, x - 1 + k)) << "trial " << trial << " x " << x;
      }
    }
  }
}

}  // namespace

}  // namespace cr2vlib_frame_row_lists_test
