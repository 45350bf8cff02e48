// Hand-lettered ohm signs of a resistor's value ("75 ohm") beside a schematic, written with a
// felt pen (0.8 to 1.2 mm): a bowl open at the foot, two legs, and two feet where the pen was
// pressed and dragged outward, wider than its stroke. Recognition may trace the bowl and the legs
// and leave a foot untraced; converting and erasing the sheet at any resolution, clean or ragged,
// erases no ink that no entity stands for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <string>

#include "raster/picture/tpicture.h"
#include "raster/rastedit/drawing_measures.h"
#include "raster/rastedit/filled_shapes_whole.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/support/picture_model.h"

namespace r2vtool_heavy_omega_test {

namespace {

using namespace fidelity;
using HeavyOmega = Cr2vTest;

constexpr double kMillimetre = 1 / 25.4;
// The bowl's radius (its middle line) and how far below its centre the feet stand, inches.
constexpr double kBowlRadius = 0.062, kFootDrop = 0.08;
// The bowl is open over this angle at its foot.
constexpr double kOpening = 160 * std::numbers::pi / 180;
// How far the left foot and the right one run out beyond their legs, inches; the left foot's
// width in pens (dragged), the right one's pressed wider (Hand).
constexpr double kLongFoot = 0.08, kShortFoot = 0.045, kDraggedPens = 1.3;
// A felt pen's width wanders along its strokes by up to this much, inches.
constexpr double kPenWander = 0.008;
// The signs stand in a row this far apart; the sheet, inches.
constexpr double kPitch = 0.4, kLeft = 0.3, kTop = 0.35, kRowPitch = 0.45;
constexpr double kWidth = 2.0, kHeight = 1.3;
// Erased ink farther than this beyond every entity's pen is lost: half a pixel past a ragged
// pixel and a scattered speck of up to two pixels touching the stroke.
constexpr double kSpeckReach = 3.5;

// How a sign was written: the right foot pressed this many pens wide, the left leg leaning in
// by `lean` inches from the bowl to its foot (the right one stands upright).
struct Hand {
  double press, lean;
};
constexpr Hand kHands[] = {{1.3, 0.01}, {1.5, 0.045}, {1.6, 0.03}, {1.45, 0.02}, {1.7, 0.04}};

// One sign centred on its bowl at (x, y), inches.
void AddOmega(Figure& f, double x, double y, double pen, const Hand& hand) {
  const double half = std::numbers::pi / 2, open = kOpening / 2;
  // Counter-clockwise with y up: from the bowl's lower right, over its top, to its lower left.
  f.arcs.push_back({x, y, kBowlRadius, -half + open, 3 * half - open, pen});
  const double footY = y + kFootDrop;
  for (const int side : {-1, 1}) {
    const double a = side > 0 ? -half + open : 3 * half - open;
    const double topX = x + kBowlRadius * std::cos(a), topY = y - kBowlRadius * std::sin(a);
    const double footX = topX + (side < 0 ? hand.lean : 0);
    const double foot = side < 0 ? kLongFoot : kShortFoot;
    const double width = pen * (side < 0 ? kDraggedPens : hand.press);
    f.strokes.push_back({topX, topY, footX, footY, pen});
    f.strokes.push_back({footX, footY, footX + side * foot, footY, width});
  }
}

Figure OmegaSheet(double pen) {
  Figure f;
  for (int i = 0; i < int(std::size(kHands)); ++i) {
    AddOmega(f, kLeft + kPitch * (i % 4), kTop + kRowPitch * (i / 4), pen, kHands[i]);
  }
  f.jitter = kPenWander;
  return f;
}

// Before, recognition left the pressed right foot untraced (or traced it in part), the strokes
// written drew all but a quarter of the sign's joined filled core, which spans more than the
// largest shape, and the erasing took the foot with the core as a piece of a large shape holding
// no stroke of its own, as a beam's end past its line is: 184 to 2,591 px erased with no entity
// near in 21 of 60 cases (0.8 mm at 300 dpi clean; 0.9, 1.0 and 1.2 mm at 300 dpi, and at 400 and
// 600 dpi in most seeds). A foot leaves its leg's written ink at an angle, reaching across the
// leg's line well past its edge; a beam's end runs on within the beam's band.
TEST_F(HeavyOmega, NoInkOfASignIsErasedWithNoEntityNear) {
  for (const double mm : {0.8, 0.9, 1.0, 1.2}) {
    for (const double dpi : {150.0, 200.0, 300.0, 400.0, 600.0}) {
      for (const unsigned seed : {0u, 1u, 2u}) {
        const Figure figure = ScaledFigure(OmegaSheet(mm * kMillimetre), dpi);
        const BitPicture clean = Render(figure, int(kWidth * dpi), int(kHeight * dpi));
        const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
        const Erasure e = ConvertAndErase(page, dpi);
        const std::string at = "pen " + std::to_string(mm) + " mm at " +
                               std::to_string(int(dpi)) + " dpi, seed " + std::to_string(seed);
        // Every sign may be left whole: then nothing is recognised, and nothing erased.
        ASSERT_TRUE(e.conversion.answer == kR2vDone || e.conversion.answer == kR2vNothing) << at;
        EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, kSpeckReach, true), 0) << at;
      }
    }
  }
}

// The erasing's filled-shapes step alone, where a felt pen's stroke (1.2 mm) is written in part:
// a leg 0.5 in tall written down to the middle of a foot pressed sideways at its end (1.5 pens
// wide, reaching 0.09 in past the leg's middle) that nothing draws, and a beam 0.6 in long whose
// line stops two pens short of its end. The entities take their pens' pixels, their bodies a
// pixel wider each side. The foot's ink beyond the leg's body is never taken (before, it went
// with the leg's core as a beam's end goes), while the beam is not left whole for its end, at 150
// to 600 dpi, clean and ragged.
TEST(HeavyOmegaFeet, AFootNothingDrawsStaysAndABeamIsNotLeftWholeForItsEnd) {
  constexpr double kPen = 1.2 * kMillimetre, kLeg = 0.5, kFootRun = 0.09, kFootPens = 1.5;
  constexpr double kBeam = 0.6, kBeamPens = 1.25, kShortPens = 2;
  constexpr double kLegX = 0.3, kLegTop = 0.2, kBeamY = 0.35, kBeamLeft = 0.6;
  const double footY = kLegTop + kLeg, beamEnd = kBeamLeft + kBeam;
  const double beamPen = kBeamPens * kPen, lineEnd = beamEnd - kShortPens * kPen;
  Figure ink;
  ink.strokes = {{kLegX, kLegTop, kLegX, footY, kPen},
                 {kLegX, footY, kLegX + kFootRun, footY, kFootPens * kPen},
                 {kBeamLeft, kBeamY, beamEnd, kBeamY, beamPen}};
  Figure written;
  written.strokes = {{kLegX, kLegTop, kLegX, footY, kPen}, {kBeamLeft, kBeamY, lineEnd, kBeamY, beamPen}};
  constexpr double kWidth = 1.5, kHeight = 0.9;
  for (const double dpi : {150.0, 200.0, 300.0, 400.0, 600.0}) {
    for (const unsigned seed : {0u, 1u, 2u}) {
      const int columns = int(kWidth * dpi), rows = int(kHeight * dpi);
      const BitPicture clean = Render(ScaledFigure(ink, dpi), columns, rows);
      const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
      const auto drawn = [&](double pad) {
        Figure f = ScaledFigure(written, dpi);
        for (Stroke& s : f.strokes) s.width += pad;
        return Render(f, columns, rows);
      };
      const BitPicture entities = drawn(0), bodies = drawn(2);
      const std::string at = std::to_string(int(dpi)) + " dpi, seed " + std::to_string(seed);
      TPicture* selection = MakePicture(page);
      TPicture* footprint = MakePicture(entities);
      TPicture* bodyPicture = MakePicture(bodies);
      TPicture* solids = MakePicture(BitPicture(std::uint32_t(rows), std::uint32_t(columns)));
      ASSERT_TRUE(selection != nullptr && footprint != nullptr && bodyPicture != nullptr && solids != nullptr);
      for (TPicture* p : {selection, footprint, bodyPicture, solids}) p->rowDpi = p->columnDpi = float(dpi);
      ASSERT_EQ(TakeOrLeaveFilledShapesWhole(selection, footprint, solids, bodyPicture,
                                             DrawingMeasuresOf(selection)), 1) << at;
      const BitPicture taken = ReadPixels(footprint);
      for (TPicture* p : {selection, footprint, bodyPicture, solids}) FreeTPicture(p);
      // The foot's ink beyond the leg's body, and the beam's ink under its line's pen.
      long footInk = 0, footTaken = 0, lineInk = 0, lineTaken = 0;
      for (std::uint32_t y = 0; y < page.rows; ++y) {
        for (std::uint32_t x = 0; x < page.columns; ++x) {
          if (!page.at(x, y)) continue;
          const bool left = x / dpi < (kBeamLeft + kLegX + kFootRun) / 2;
          const bool foot = left && y / dpi > footY - kPen;
          footInk += foot && !bodies.at(x, y);
          footTaken += foot && !bodies.at(x, y) && taken.at(x, y);
          lineInk += !left && entities.at(x, y);
          lineTaken += !left && entities.at(x, y) && taken.at(x, y);
        }
      }
      EXPECT_GT(footInk, 0) << at;
      EXPECT_EQ(footTaken, 0) << at;
      // The beam is not left whole: its line still takes the ink under it.
      EXPECT_EQ(lineTaken, lineInk) << at;
    }
  }
}

}  // namespace

}  // namespace r2vtool_heavy_omega_test
