#include "raster/cleantool/object_sets.h"

#include <gtest/gtest.h>

#include "raster/cleantool/object_grabber.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace cleantool_object_sets_test {

namespace {

void FillObjectBox(BitPicture& model, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  for (std::uint32_t r = y; r < y + h; ++r)
    for (std::uint32_t c = x; c < x + w; ++c) model.set(c, r, true);
}

// At 300 dpi a small object is under 150 pixels both ways and at least 15 both ways; wide and tall
// mean longer by more than 15, square means neither but 30 or more one way.
TEST(ObjectSets, StatisticsSortSmallObjectsByShapeAndWeighLargeSparseOnes) {
  RastScratchScope scope;
  BitPicture model(1200, 1200);
  FillObjectBox(model, 10, 10, 60, 20);     // wide
  FillObjectBox(model, 100, 10, 70, 25);    // wide
  FillObjectBox(model, 200, 10, 20, 60);    // tall
  FillObjectBox(model, 300, 10, 40, 40);    // square
  FillObjectBox(model, 400, 10, 20, 20);    // small but no shape: mass only
  FillObjectBox(model, 500, 10, 10, 10);    // too small to count
  FillObjectBox(model, 10, 300, 400, 10);   // large and elongated
  FillObjectBox(model, 10, 500, 200, 200);  // large and solid: not weighed
  TPicture* picture = MakePicture(model);
  picture->columnDpi = picture->rowDpi = 300;
  scObjectSet* set = NewObjectSet(picture, 0);
  ASSERT_NE(set, nullptr);

  ObjectSetCounters counters;
  ObjectSetStatistics(set, 0, 1, &counters);
  EXPECT_EQ(counters.count[0], 2);
  EXPECT_EQ(counters.count[1], 1);
  EXPECT_EQ(counters.count[2], 1);
  EXPECT_EQ(counters.mass[0], 60 * 20 + 70 * 25);
  EXPECT_EQ(counters.mass[1], 20 * 60);
  EXPECT_EQ(counters.mass[2], 40 * 40);
  EXPECT_GT(counters.outline[0], counters.outline[1]);
  EXPECT_EQ(counters.smallMass, 60 * 20 + 70 * 25 + 20 * 60 + 40 * 40 + 20 * 20);
  EXPECT_EQ(counters.largeMass, 400 * 10);

  ObjectSetStatistics(set, 0, 0, &counters);
  EXPECT_EQ(counters.largeMass, 0);
  EXPECT_EQ(counters.count[0], 2);

  // A level the chain does not hold has nothing to count.
  ObjectSetStatistics(set, 3, 1, &counters);
  EXPECT_EQ(counters.smallMass, 0);
  EXPECT_EQ(counters.count[2], 0);

  FreeObjectSets(set);
  FreeTPicture(picture);
}

TEST(ObjectSets, FreeingOneLevelJoinsItsNeighbours) {
  RastScratchScope scope;
  BitPicture model(256, 256);
  FillObjectBox(model, 16, 16, 64, 64);
  TPicture* picture = MakePicture(model);
  picture->columnDpi = picture->rowDpi = 200;
  scObjectSet* set = NewObjectSet(picture, 1);
  ASSERT_NE(set, nullptr);
  scObjectSet* three = AddObjectSetLevel(set, 3);
  ASSERT_NE(three, nullptr);
  scObjectSet* one = FindObjectSetLevel(set, 1);
  ASSERT_EQ(one->level, 1);

  FreeObjectSetLevel(one);
  EXPECT_EQ(set->next, three);
  EXPECT_EQ(three->prev, set);
  EXPECT_EQ(FindObjectSetLevel(set, 1)->level, 0);

  FreeObjectSetLevel(three);
  EXPECT_EQ(set->next, nullptr);
  FreeObjectSets(set);
  FreeTPicture(picture);
}

}  // namespace

}  // namespace cleantool_object_sets_test
