// A filled shape the entities draw (their bodies or their solids) is taken whole, but its ink
// beyond every body stays, since no entity stands for it. Where keeping a piece beyond them would
// cut a core of the page's ink, the shape stays whole; only a piece of a long shape (a beam) is
// taken after all, and then that piece alone, not the shape's other pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "raster/draw/rectangle_fill.h"
#include "raster/picture/pixel_access.h"
#include "raster/rastedit/filled_shapes_whole.h"

namespace rastedit_filled_shapes_whole_test {

namespace {

struct Rect {
  std::uint32_t c1, r1, c2, r2;
};

TPicture* Filled(std::initializer_list<Rect> rects) {
  TPicture* p = AllocTPicture(40, 110);
  for (const Rect& r : rects) {
    if (p != nullptr && FillRectangleTPicture(p, r.c1, r.r1, r.c2, r.r2, 1) != 1) {
      FreeTPicture(p);
      return nullptr;
    }
  }
  return p;
}

}  // namespace

// A bar 12 px thick taken whole for what the entities draw of it. Drawn by the bodies of strokes
// that leave uncovered a rim along its top, holding no core, and its last 8 columns, which hold a
// sixth of the bar's core: keeping those would cut the core and giving them up would lose them,
// so the bar stays whole. A bar 80 px long (a beam) whose last 16 columns the bodies leave holds
// strokes written along it: those columns go with it, the rim stays. A beam 96 px long whose
// lowest 5 rows no body covers past its middle holds a stroke of its own there (56 px along, 5
// across), which no entity stands for: the beam stays whole. Drawn by solids over most of its
// core, whose bodies fall a pixel short of its top and left rims: the rims stay.
TEST(FilledShapesWhole, KeepsInkBeyondTheBodiesUnlessThatPieceCutsACore) {
  struct Case {
    const char* name;
    std::uint32_t right;  // the bar's last column
    std::initializer_list<Rect> bodies, solids;
    bool (*stays)(std::uint32_t x, std::uint32_t y);
  };
  const Case cases[] = {
      {"strokes' bodies", 49, {{10, 11, 41, 21}, {30, 10, 41, 10}}, {},
       [](std::uint32_t, std::uint32_t) { return true; }},
      {"a beam's strokes' bodies", 89, {{10, 11, 73, 21}, {30, 10, 73, 10}}, {},
       [](std::uint32_t x, std::uint32_t y) { return y == 10 && x < 30; }},
      {"a beam's lower rows left bare past its middle", 105,
       {{10, 10, 49, 21}, {50, 10, 105, 16}}, {},
       [](std::uint32_t, std::uint32_t) { return true; }},
      {"solids", 49, {{11, 11, 49, 21}}, {{12, 12, 49, 21}},
       [](std::uint32_t x, std::uint32_t y) { return y == 10 || x == 10; }},
  };
  for (const Case& c : cases) {
    TPicture* selection = Filled({{10, 10, c.right, 21}});
    TPicture* bodies = Filled(c.bodies);
    TPicture* footprint = Filled(c.bodies);
    TPicture* solids = Filled(c.solids);
    ASSERT_TRUE(selection != nullptr && bodies != nullptr && footprint != nullptr &&
                solids != nullptr);
    ASSERT_EQ(TakeOrLeaveFilledShapesWhole(selection, footprint, solids, bodies, DrawingMeasuresOf(selection)), 1) << c.name;
    std::string wrong;
    for (std::uint32_t y = 10; y <= 21; ++y) {
      for (std::uint32_t x = 10; x <= c.right; ++x) {
        if (PixelIsBlackTPicture(footprint, x, y) == c.stays(x, y))
          wrong += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
    EXPECT_EQ(wrong, "") << c.name << ": pixels taken that should stay, or left that should go";
    for (TPicture* p : {selection, bodies, footprint, solids}) FreeTPicture(p);
  }
}

// A scanner's pin-hole in a bar 7 px thick, its core a single row, is ink: the core stays one, so
// solids over most of it take the whole bar, wherever the hole lies along the core (the pages'
// rows are read 32 pixels a word, and a hole may lie at either side of a word's edge or across
// it). Were the hole white, it would cut the core in two and the part beyond the solids, none
// of it covered, would stay.
TEST(FilledShapesWhole, APinHoleAnywhereAlongACoreIsInk) {
  constexpr std::uint32_t kCoreRow = 13;
  for (std::uint32_t hole = 28; hole <= 66; ++hole) {
    for (const std::uint32_t wide : {1u, 2u}) {
      TPicture* selection = Filled({{10, 10, 70, 16}});
      TPicture* bodies = Filled({{9, 9, 71, 17}});
      TPicture* footprint = Filled({{10, 10, 46, 16}});
      TPicture* solids = Filled({{10, 10, 46, 16}});
      ASSERT_TRUE(selection != nullptr && bodies != nullptr && footprint != nullptr &&
                  solids != nullptr);
      ASSERT_EQ(FillRectangleTPicture(selection, hole, kCoreRow, hole + wide - 1, kCoreRow, 0), 1);
      ASSERT_EQ(TakeOrLeaveFilledShapesWhole(selection, footprint, solids, bodies, DrawingMeasuresOf(selection)), 1);
      std::string left;
      for (std::uint32_t y = 10; y <= 16; ++y) {
        for (std::uint32_t x = 10; x <= 70; ++x) {
          if (PixelIsBlackTPicture(selection, x, y) && !PixelIsBlackTPicture(footprint, x, y))
            left += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
      EXPECT_EQ(left, "") << "hole of " << wide << " px at column " << hole;
      for (TPicture* p : {selection, bodies, footprint, solids}) FreeTPicture(p);
    }
  }
}

}  // namespace rastedit_filled_shapes_whole_test
