/*
 * Checks how rows of black runs are joined into connected objects. Most tests describe a picture
 * as text or raw run lists, which a callback hands one row at a time to ZiZivizeDavidod. The
 * resulting list of objects, strands and run blocks is either inspected directly or turned back
 * into pixel sets and compared by size. One test goes through a real picture instead and compares
 * its objects with those of a separate flood fill. The last passes grabbed lists on to
 * VrObjectSearch, which takes objects out of the list it is given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "raster/cr2vlib/object_grab.h"
#include "raster/cr2vlib/object_search.h"
#include "raster/picture/tpicture.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/support/picture_model.h"

namespace cr2vlib_object_grab_test {

namespace {

// Rows given as text: '#' black.
struct TextRows {
  std::vector<std::string> rows;
  std::vector<std::int32_t> buffer;
  size_t next = 0;
};

// Turns one text row into pairs of first column and column past the end, so "##..##" becomes 0, 2,
// 4, 6, -1, -1. The buffer is refilled on each call, so a returned pointer holds good only until
// the next one. Null means that the rows have run out.
const std::int32_t* NextTextRow(void* context) {
  auto* text = static_cast<TextRows*>(context);
  if (text->next >= text->rows.size()) return nullptr;
  const std::string& row = text->rows[text->next++];
  text->buffer.clear();
  for (size_t x = 0; x < row.size();) {
    if (row[x] != '#') {
      ++x;
      continue;
    }
    size_t end = x;
    while (end < row.size() && row[end] == '#') ++end;
    text->buffer.push_back(static_cast<std::int32_t>(x));
    text->buffer.push_back(static_cast<std::int32_t>(end));
    x = end;
  }
  // A closing pair of -1 is written even for a blank row, which keeps an empty row distinct from
  // the null that ends the picture.
  text->buffer.push_back(-1);
  text->buffer.push_back(-1);
  return text->buffer.data();
}

// Rows given as raw run lists.
struct RawRows {
  std::vector<std::vector<std::int32_t>> rows;
  size_t next = 0;
};

// Hands out the stored numbers unchanged, so malformed runs reach the code under test. Each row
// must bring its own -1 pair.
const std::int32_t* NextRawRow(void* context) {
  auto* raw = static_cast<RawRows*>(context);
  return raw->next < raw->rows.size() ? raw->rows[raw->next++].data() : nullptr;
}

// Every pixel of an object, read back from its strands and run blocks.
std::set<std::pair<int, int>> Pixels(const VrGrabObject* object) {
  std::set<std::pair<int, int>> pixels;
  for (const VrGrabStrand* strand = object->first_strand; strand; strand = strand->next) {
    const VrRunBlock* block = strand->first_block;
    // A strand has exactly one run per row, so the row number and the run index advance together.
    // The index starts again at 0 whenever the walk moves on to the next linked block.
    for (int row = strand->first_row, i = 0; row <= strand->last_row; ++row, ++i) {
      if (i == kVrRunsPerBlock) {
        block = block->next;
        i = 0;
      }
      for (int x = 0; x < block->runs[i].length; ++x) pixels.insert({block->runs[i].first + x, row});
    }
  }
  return pixels;
}

std::vector<std::set<std::pair<int, int>>> Objects(const VrGrabList* list) {
  std::vector<std::set<std::pair<int, int>>> objects;
  int count = 0;
  for (const VrGrabObject* o = list ? list->first_object : nullptr; o; o = o->next, ++count) {
    objects.push_back(Pixels(o));
    // The set holds a pixel once even if two strands cover it, so this comparison fails on
    // overlapping strands as well as on a wrong count.
    EXPECT_EQ(static_cast<size_t>(o->pixel_count), objects.back().size());
  }
  if (list) {
    EXPECT_EQ(list->object_count, count);
  }
  return objects;
}

class ObjectGrabTest : public Cr2vTest {
 protected:
  // Rewinds the text before each grab, so one test can grab several pictures in turn. The last row
  // is passed as an inclusive index, hence the size minus one.
  VrGrabList* Grab(std::vector<std::string> rows) {
    text_.rows = std::move(rows);
    text_.next = 0;
    return ZiZivizeDavidod(NextTextRow, &text_, 0, 0, 40, static_cast<int>(text_.rows.size()) - 1,
                           300.0);
  }
  TextRows text_;
};

// Joining is 8-connected. In the diagonal case the runs are 0 to 6 and 6 to 10, so columns 5 and 6
// touch at a corner and give 6 + 4 = 10 pixels. Moving the lower run to 7 leaves column 6 empty
// and yields two objects.
TEST_F(ObjectGrabTest, ConnectivityCases) {
  const struct {
    const char* name;
    std::vector<std::string> rows;
    std::vector<int> pixelCounts;  // per object, in list order
  } cases[] = {
      {"diagonal touch joins", {"######....", "......####"}, {10}},
      {"one column apart stays apart", {"######....", ".......###"}, {6, 3}},
      {"empty row separates", {"###", "", "###"}, {3, 3}},
      {"U closes into one object", {"#...#", "#...#", "#####"}, {9}},
      {"two upper runs merge", {"##..##", "######"}, {10}},
      {"split under one run", {"#######", "##...##"}, {11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VrGrabList* list = Grab(c.rows);
    std::vector<int> counts;
    for (const auto& pixels : Objects(list)) counts.push_back(static_cast<int>(pixels.size()));
    EXPECT_EQ(counts, c.pixelCounts);
    if (list) {
      // The objects go first, because their head pointer is read from the list that the next call
      // frees.
      VrFreeObjectList(list->first_object);
      VrFreeGrabList(list);
    }
  }
}

TEST_F(ObjectGrabTest, StrandsFollowTheRuns) {
  // The U: the left arm's object survives and takes the right arm's strand after its own.
  VrGrabList* u = Grab({"#...#", "#...#", "#####"});
  ASSERT_NE(u, nullptr);
  const VrGrabObject* object = u->first_object;
  const VrGrabStrand* left = object->first_strand;
  ASSERT_NE(left->next, nullptr);
  EXPECT_EQ(left->first_block->runs[0].first, 0);
  EXPECT_EQ(left->last_row, 2);
  // The closing bar of the U, five pixels wide, continues the left strand in row 2, which is why
  // the right strand ends at row 1.
  EXPECT_EQ(left->first_block->runs[2].length, 5);
  EXPECT_EQ(left->next->first_block->runs[0].first, 4);
  EXPECT_EQ(left->next->last_row, 1);
  EXPECT_EQ(object->first_column, 0);
  EXPECT_EQ(object->last_column, 4);
  EXPECT_EQ(object->last_row, 2);

  // Two runs under one: the left one continues the strand, the right one starts a new strand.
  VrGrabList* split = Grab({"#######", "##...##"});
  const VrGrabStrand* first = split->first_object->first_strand;
  EXPECT_EQ(first->last_row, 1);
  EXPECT_EQ(first->first_block->runs[1].first, 0);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->first_row, 1);
  EXPECT_EQ(first->next->first_block->runs[0].first, 5);

  // A strand longer than a run block goes on in a linked block.
  std::vector<std::string> tall(40, "..##");
  VrGrabList* column = Grab(tall);
  const VrGrabStrand* strand = column->first_object->first_strand;
  EXPECT_EQ(strand->last_row, 39);
  ASSERT_NE(strand->first_block->next, nullptr);
  // Forty rows fill two blocks and part of a third. The third block starts at row 36, so row 39 is
  // found at index 3.
  EXPECT_EQ(strand->first_block->next->next, strand->current_block);
  EXPECT_EQ(strand->current_block->runs[39 - 36].first, 2);
}

TEST_F(ObjectGrabTest, IllegalRunListsAreRefused) {
  // In order: a negative start, an end before its start, a run of no width, and a second row whose
  // runs go from right to left after a valid first row.
  const std::vector<std::vector<std::int32_t>> bad[] = {
      {{-1, 5, -1, -1}},
      {{3, 0, -1, -1}},
      {{4, 4, -1, -1}},
      {{1, 3, -1, -1}, {9, 12, 2, 4, -1, -1}},
  };
  for (const auto& rows : bad) {
    RawRows raw{rows};
    ReportedErrors().clear();
    EXPECT_EQ(ZiZivizeDavidod(NextRawRow, &raw, 0, 0, 20, 5, 300.0), nullptr);
    ASSERT_EQ(ReportedErrors().size(), 1u);
    EXPECT_EQ(ReportedErrors()[0].message,
              "ZiZivizeDavidod - Indecipherable or illegal raster file");
    EXPECT_EQ(Err_Last_code(), kErrCodeBadRaster);
  }
  // More runs than the window can hold is refused too, never written past the row lists.
  RawRows crowded{{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1}}};
  EXPECT_EQ(ZiZivizeDavidod(NextRawRow, &crowded, 0, 0, 1, 0, 300.0), nullptr);
  // Rows without any runs give a null list, not an empty one, so the other tests check the list
  // before freeing it.
  RawRows empty{{{-1, -1}, {-1, -1}}};
  EXPECT_EQ(ZiZivizeDavidod(NextRawRow, &empty, 0, 0, 20, 1, 300.0), nullptr);
}

// An independent 8-connected labelling by flood fill.
std::vector<std::set<std::pair<int, int>>> FloodFill(const BitPicture& picture) {
  // Holds the object index of each pixel, or -1 while unvisited. Pixels are labelled when pushed,
  // not when popped, so none is stacked twice.
  std::vector<int> label(picture.pixels.size(), -1);
  std::vector<std::set<std::pair<int, int>>> objects;
  for (std::uint32_t y = 0; y < picture.rows; ++y) {
    for (std::uint32_t x = 0; x < picture.columns; ++x) {
      if (!picture.at(x, y) || label[y * picture.columns + x] >= 0) continue;
      std::set<std::pair<int, int>> object;
      std::vector<std::pair<int, int>> stack = {{x, y}};
      label[y * picture.columns + x] = static_cast<int>(objects.size());
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        object.insert({px, py});
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = px + dx, ny = py + dy;
            // Must come before the index is computed, since a negative coordinate would wrap in
            // the unsigned arithmetic.
            if (nx < 0 || ny < 0 || nx >= int(picture.columns) || ny >= int(picture.rows)) continue;
            size_t at = size_t(ny) * picture.columns + nx;
            if (!picture.pixels[at] || label[at] >= 0) continue;
            label[at] = static_cast<int>(objects.size());
            stack.push_back({nx, ny});
          }
      }
      objects.push_back(std::move(object));
    }
  }
  return objects;
}

TEST_F(ObjectGrabTest, RandomPicturesGrabTheSameObjectsAsAFloodFill) {
  // The fixed seed makes every run test the same twelve pictures, so a failing round can be
  // repeated.
  std::mt19937 random(26);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    std::uint32_t rows = 20 + random() % 120, columns = 20 + random() % 150;
    BitPicture model(rows, columns);
    int density = 20 + static_cast<int>(random() % 40);
    for (auto& pixel : model.pixels) pixel = (static_cast<int>(random() % 100) < density) ? 1 : 0;
    TPicture* picture = MakePicture(model);
    ASSERT_NE(picture, nullptr);
    VrGrabList* list = VrGrabPicture(picture);
    auto grabbed = Objects(list);
    auto expected = FloodFill(model);
    // Only the pixel sets matter here, so both sides are sorted to remove differences in list
    // order.
    std::sort(grabbed.begin(), grabbed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(grabbed, expected);
    if (list) {
      VrFreeObjectList(list->first_object);
      VrFreeGrabList(list);
    }
    FreeTPicture(picture);
  }
}

TEST_F(ObjectGrabTest, SearchDropsNoiseAndSortsSmallObjects) {
  // A 4 x 4 solid (16 px), a 5 x 1 bar, a 3-pixel speck, a 2 x 2 block and a 6 x 6 ring.
  std::vector<std::string> rows(6, std::string(32, '.'));
  auto fill = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) rows[y][x] = '#';
  };
  fill(0, 0, 3, 3);
  fill(6, 0, 10, 0);
  fill(13, 0, 15, 0);
  fill(18, 0, 19, 1);
  fill(24, 0, 29, 0);
  fill(24, 5, 29, 5);
  fill(24, 0, 24, 5);
  fill(29, 0, 29, 5);
  vrRecogParam* param = vrCreateVrRecogParam(kRecogCad);
  param->minObjectSpan = 0;
  param->noiseSpan = 4;
  param->smallMinSpan = 0;
  param->smallSpan = 0;
  VrGrabList* list = Grab(rows);
  ASSERT_NE(list, nullptr);
  VrObjectSearchResult* result = VrObjectSearch(list, param);
  ASSERT_NE(result, nullptr);
  // The search returns the same list it was given, so reading it again below shows what is left.
  EXPECT_EQ(result->main, list);
  std::vector<int> counts;
  for (const auto& pixels : Objects(list)) counts.push_back(static_cast<int>(pixels.size()));
  // The bar keeps its 5 pixels and the ring its 36 - 16 = 20. The solid, the speck and the block
  // are gone from the list.
  EXPECT_EQ(counts, (std::vector<int>{5, 20}));
  EXPECT_EQ(result->small->object_count, 0);
  EXPECT_EQ(result->small->first_object, nullptr);

  // With the defaults objects within 32 pixels go to the raw list (mode 2) or the small list (1).
  for (int mode : {1, 2, 0}) {
    // Restores the defaults, undoing the zeroed spans above and the mode set in the previous pass.
    vrResetVrRecogParam(param, kRecogCad);
    param->smallListMode = static_cast<std::int16_t>(mode);
    VrGrabList* again = Grab(rows);
    VrObjectSearchResult* split = VrObjectSearch(again, param);
    EXPECT_EQ(again->object_count, 0) << mode;
    EXPECT_EQ(again->first_object, nullptr);
    // Mode 2 hangs the two objects on raw_objects, yet object_count still counts them. In mode 0
    // they leave the main list and are not kept here either.
    const VrGrabObject* kept = mode == 1 ? split->small->first_object : split->small->raw_objects;
    int moved = 0;
    for (; kept; kept = kept->next) ++moved;
    EXPECT_EQ(moved, mode == 0 ? 0 : 2) << mode;
    EXPECT_EQ(split->small->object_count, mode == 0 ? 0 : 2) << mode;
  }
}

}  // namespace

}  // namespace cr2vlib_object_grab_test
