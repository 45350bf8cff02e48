// The component set with the filters the backends do not use: area, every component, none.
#include "raster/select/component_set.h"

#include <gtest/gtest.h>

#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace select_component_set_test {

namespace {

class ComponentSetTest : public ::testing::Test {
 protected:
  RastScratchScope scope_;
};

void Fill(BitPicture& picture, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
          std::uint32_t y1) {
  for (std::uint32_t y = y0; y <= y1; ++y)
    for (std::uint32_t x = x0; x <= x1; ++x) picture.set(x, y, 1);
}

// Five objects: a pixel (area 1), a 2 x 2 square (4), a U whose arms meet only at its bottom,
// so labelling merges two components (13), a 3 x 3 square (9), and a 2 x 2 square (4) outside
// the position window used below.
struct Fixture {
  BitPicture page{40, 60}, pixel{40, 60}, square{40, 60}, u{40, 60}, nine{40, 60}, far{40, 60};
  Fixture() {
    Fill(pixel, 5, 5, 5, 5);
    Fill(square, 10, 5, 11, 6);
    Fill(u, 20, 4, 20, 8);
    Fill(u, 24, 4, 24, 8);
    Fill(u, 20, 8, 24, 8);
    Fill(nine, 30, 5, 32, 7);
    Fill(far, 50, 30, 51, 31);
    page = Or(Or(Or(pixel, square), Or(u, nine)), far);
  }
};

constexpr PixelWindow kWhole{0, 0, 59, 39};
constexpr PixelWindow kPosition{0, 0, 40, 20};

struct Selection {
  std::int32_t kept;
  int answer;
  BitPicture target;
};

Selection SelectWith(const BitPicture& page, std::int32_t colour,
                     const ComponentFilterSettings& settings) {
  TPicture* source = MakePicture(page);
  TPicture* target = AllocRegisterTPicture(source);
  Selection selection{-1, -1, {}};
  ComponentSet* set = BuildComponentSet(source, kWhole, colour);
  EXPECT_NE(set, nullptr);
  if (set != nullptr) {
    SetComponentFilter(set, settings);
    selection.kept = RunComponentFilter(set);
    selection.answer = SelectMarkedComponents(set, target);
    FreeComponentSet(set);
  }
  selection.target = ReadPixels(target);
  FreeTPicture(target);
  FreeTPicture(source);
  return selection;
}

}  // namespace

TEST_F(ComponentSetTest, AreaFilterKeepsAreasInOrOutsideTheRangeThatPassThePositionTest) {
  const Fixture f;
  const BitPicture white(40, 60);
  struct Case {
    const char* name;
    std::int64_t minimum, maximum;
    std::int32_t sizeMode;
    std::uint32_t positionMode;
    std::int32_t kept;
    BitPicture expected;
  } cases[] = {
      {"areas 4 to 9 inside", 4, 9, kKeepInsideRange, kBoxInsideWindow, 2, Or(f.square, f.nine)},
      {"areas outside 4 to 9", 4, 9, kKeepOutsideRange, kBoxInsideWindow, 2, Or(f.pixel, f.u)},
      {"area 13 of the merged U", 13, 13, kKeepInsideRange, kBoxInsideWindow, 1, f.u},
      {"area 4 missing the window", 4, 4, kKeepInsideRange, kBoxMissesWindow, 1, f.far},
      {"no area in range", 100, 200, kKeepInsideRange, kBoxInsideWindow, 0, white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s = SelectWith(
        f.page, 1, {c.minimum, c.maximum, c.sizeMode, kPosition, c.positionMode, AreaFilter});
    EXPECT_EQ(s.kept, c.kept);
    EXPECT_EQ(s.answer, c.kept > 0 ? 1 : 0);
    EXPECT_EQ(s.target, c.expected);
  }
}

TEST_F(ComponentSetTest, MarkAllKeepsEveryComponentAndClearKeepsNone) {
  const Fixture f;
  // Whatever the settings say, every component is kept: black and white ones.
  const ComponentFilterSettings all{
      100, 200, kKeepInsideRange, kPosition, kBoxInsideWindow, MarkAllComponents};
  Selection black = SelectWith(f.page, 1, all);
  EXPECT_EQ(black.kept, 5);
  EXPECT_EQ(black.answer, 1);
  EXPECT_EQ(black.target, f.page);
  Selection white = SelectWith(f.page, 0, all);
  EXPECT_EQ(white.kept, 1) << "the background, the inside of the U joined to it";
  EXPECT_EQ(white.target, Not(f.page));

  const ComponentFilterSettings none{0, 1000, kKeepInsideRange, kWhole, 15, ClearComponentMarks};
  Selection cleared = SelectWith(f.page, 1, none);
  EXPECT_EQ(cleared.kept, 0);
  EXPECT_EQ(cleared.answer, 0);
  EXPECT_EQ(cleared.target, BitPicture(40, 60));
}

}  // namespace select_component_set_test
