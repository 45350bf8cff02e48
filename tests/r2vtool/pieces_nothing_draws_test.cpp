// Letters converted with the settings the conversion command passes for everything, then erased:
// ink that no entity stands for stays in the image. A heavy letter counts as one filled shape
// that the entities draw when their bodies cover most of it, and such a shape is taken whole;
// a part of it lying beyond every body (a stem's foot below where its line stops at the bowl, a
// serif past a stem's end) would then be lost from the user's drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/ink_stays.h"

namespace r2vtool_pieces_nothing_draws_test {

namespace {

using namespace fidelity;
using PiecesNothingDrawsTest = Cr2vTest;
using ink_stays::OverInkThatStays;

struct Letter {
  const char* name;
  double dpi;
  Figure figure;
  int columns, rows;
};

// A "b" at 400 dpi whose stem runs down beside its bowl to the bowl's foot (recognition stops
// the stem's line where the bowl's circle meets it), and a headline stem at 300 dpi whose serif
// slab is wider than its pen.
std::vector<Letter> Letters() {
  std::vector<Letter> letters;
  Figure b;
  b.strokes.push_back({37.5, 14, 37.5, 83, 8});
  b.rings.push_back({57.5, 63.5, 20, 8});
  letters.push_back({"b at 400 dpi", 400, b, 100, 100});
  Figure serif;
  serif.strokes.push_back({50, 30, 50, 130, 18});
  serif.polygons.push_back({{35, 18}, {65, 18}, {65, 30}, {35, 30}});
  letters.push_back({"serifed stem at 300 dpi", 300, serif, 100, 150});
  return letters;
}

TEST_F(PiecesNothingDrawsTest, InkOfALetterThatNoEntityStandsForStays) {
  for (const Letter& l : Letters()) {
    for (const unsigned seed : {0u, 3u, 7u}) {
      const BitPicture clean = Render(l.figure, l.columns, l.rows);
      const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
      const Erasure e = ConvertAndErase(page, l.dpi, CommandSettings());
      const std::string what = std::string(l.name) + ", seed " + std::to_string(seed);
      EXPECT_EQ(e.conversion.answer, 0) << what;
      // Farther than half the pen and 1.5 px from every line, arc and circle written.
      EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, 1.5, false), 0) << what;
      EXPECT_EQ(OverInkThatStays(page, e), "") << what;
    }
  }
}

}  // namespace

}  // namespace r2vtool_pieces_nothing_draws_test
