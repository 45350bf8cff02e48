// A filled shape the entities draw (their bodies or their solids) is taken whole, but its ink
// beyond every body stays, since no entity stands for it; a piece beyond them is taken after all
// only where keeping it would cut a core of the page's ink, and then that piece alone, not the
// shape's other pieces.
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
  TPicture* p = AllocTPicture(40, 70);
  for (const Rect& r : rects) {
    if (p != nullptr && FillRectangleTPicture(p, r.c1, r.r1, r.c2, r.r2, 1) != 1) {
      FreeTPicture(p);
      return nullptr;
    }
  }
  return p;
}

}  // namespace

// A bar 12 px thick (a beam) taken whole for what the entities draw of it. Drawn by the bodies
// of strokes that leave uncovered a rim along its top, holding no core, and its last 8 columns,
// which hold a sixth of the bar's core: keeping those would cut the core, so they go with the
// bar; the rim stays. Drawn by solids over most of its core, whose bodies fall a pixel short of
// its top and left rims: the rims stay.
TEST(FilledShapesWhole, KeepsInkBeyondTheBodiesUnlessThatPieceCutsACore) {
  struct Case {
    const char* name;
    std::initializer_list<Rect> bodies, solids;
    bool (*stays)(std::uint32_t x, std::uint32_t y);
  };
  const Case cases[] = {
      {"strokes' bodies", {{10, 11, 41, 21}, {30, 10, 41, 10}}, {},
       [](std::uint32_t x, std::uint32_t y) { return y == 10 && x < 30; }},
      {"solids", {{11, 11, 49, 21}}, {{12, 12, 49, 21}},
       [](std::uint32_t x, std::uint32_t y) { return y == 10 || x == 10; }},
  };
  for (const Case& c : cases) {
    TPicture* selection = Filled({{10, 10, 49, 21}});
    TPicture* bodies = Filled(c.bodies);
    TPicture* footprint = Filled(c.bodies);
    TPicture* solids = Filled(c.solids);
    ASSERT_TRUE(selection != nullptr && bodies != nullptr && footprint != nullptr &&
                solids != nullptr);
    ASSERT_EQ(KeepFilledShapesWhole(selection, footprint, solids, bodies), 1) << c.name;
    std::string wrong;
    for (std::uint32_t y = 10; y <= 21; ++y) {
      for (std::uint32_t x = 10; x <= 49; ++x) {
        if (PixelIsBlackTPicture(footprint, x, y) == c.stays(x, y))
          wrong += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
    EXPECT_EQ(wrong, "") << c.name << ": pixels taken that should stay, or left that should go";
    for (TPicture* p : {selection, bodies, footprint, solids}) FreeTPicture(p);
  }
}

}  // namespace rastedit_filled_shapes_whole_test
