#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "raster/cr2vlib/frame_row_lists.h"

namespace cr2vlib_frame_row_lists_test {

namespace {

// A frame built by hand: rows of random runs 1 to 6 pixels long, 1 to 4 apart, some of them
// without values, and rows with more runs than a record holds so that continuation blocks are
// used.
struct HandFrame {
  VrFrame frame{};
  std::deque<FrameRecd> records;
  std::deque<FrameContinuation> blocks;
  std::deque<std::vector<std::int16_t>> values;

  HandFrame(std::mt19937& random, int firstColumn, int rows) {
    int lastColumn = firstColumn;
    for (int r = 0; r < rows; ++r) {
      FrameRecd& record = records.emplace_back();
      record = FrameRecd{};
      std::vector<FrameRunSlot> runs;
      const int count = int(random() % 20);
      int column = firstColumn + int(random() % 3);
      for (int k = 0; k < count; ++k) {
        const int length = 1 + int(random() % 6);
        std::int16_t* array = nullptr;
        if (random() % 5 != 0) {
          std::vector<std::int16_t>& v = values.emplace_back(std::size_t(length));
          array = v.data();
        }
        runs.push_back({std::uint16_t(column), std::uint16_t(length), array});
        lastColumn = std::max(lastColumn, column + length - 1);
        column += length + 1 + int(random() % 4);
      }
      record.runCount = count;
      std::size_t k = 0;
      for (; k < runs.size() && k < std::size_t(kFrameRecordSlots); ++k) record.slots[k] = runs[k];
      void* back = &record;
      FrameContinuation** link = &record.firstContinuation;
      while (k < runs.size()) {
        FrameContinuation& block = blocks.emplace_back();
        block = FrameContinuation{};
        block.back = back;
        for (int s = 0; s < kFrameContinuationSlots && k < runs.size(); ++s) block.slots[s] = runs[k++];
        *link = &block;
        link = &block.next;
        back = &block;
      }
      if (r > 0) {
        record.previous = &records[std::size_t(r - 1)];
        records[std::size_t(r - 1)].next = &record;
      }
    }
    frame.firstRecord = rows > 0 ? &records.front() : nullptr;
    frame.lastRecord = rows > 0 ? &records.back() : nullptr;
    frame.firstColumn = std::uint16_t(firstColumn);
    frame.lastColumn = std::uint16_t(lastColumn);
  }
};

// The value's address at the column by looking at every run of the row (null for no row).
std::int16_t* Covering(FrameRecd* record, int column) {
  std::int16_t* found = nullptr;
  if (record == nullptr) return nullptr;
  ForEachFrameSlot(record, [&](FrameRunSlot& run) {
    if (run.length != 0 && run.values != nullptr && column >= run.first &&
        column < run.first + run.length)
      found = run.values + (column - run.first);
  });
  return found;
}

void ExpectRowsMatch(const FrameRowWindow& window, const HandFrame& hand, FrameRecd* record,
                     const char* order) {
  for (int x = hand.frame.firstColumn - 1; x <= hand.frame.lastColumn + 1; ++x) {
    const int c = window.Index(x);
    ASSERT_EQ(window.Above()[c], Covering(record->previous, x)) << order << " x " << x;
    ASSERT_EQ(window.Current()[c], Covering(record, x)) << order << " x " << x;
    ASSERT_EQ(window.Below()[c], Covering(record->next, x)) << order << " x " << x;
  }
}

// Every column of the rows above, at and below the row a pass is at holds what covers it,
// whether the pass goes down, up or skips rows, and nothing is left over from an earlier window
// over a wider frame further left (the room is shared and must be all null between uses).
TEST(FrameRowWindowTest, RowsHoldWhatCoversEachColumn) {
  std::mt19937 random(62);
  for (int trial = 0; trial < 40; ++trial) {
    HandFrame hand(random, 1 + int(random() % 50), 1 + int(random() % 12));
    FrameRowWindow window(&hand.frame);
    ASSERT_TRUE(window.ok());
    int index = 0;
    for (FrameRecd* r = hand.frame.firstRecord; r != nullptr; r = r->next) {
      window.MoveTo(r, index++);
      ExpectRowsMatch(window, hand, r, "down");
    }
    window.Forget();
    index = 0;
    for (FrameRecd* r = hand.frame.lastRecord; r != nullptr; r = r->previous) {
      window.MoveTo(r, index--);
      ExpectRowsMatch(window, hand, r, "up");
    }
    window.Forget();
    index = 0;
    for (FrameRecd* r = hand.frame.firstRecord; r != nullptr; r = r->next, ++index) {
      if (random() % 2 == 0) continue;
      window.MoveTo(r, index);
      ExpectRowsMatch(window, hand, r, "skipping");
    }
  }
}

}  // namespace

}  // namespace cr2vlib_frame_row_lists_test
