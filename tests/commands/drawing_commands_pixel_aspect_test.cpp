// Pen widths on images whose pixels are not square (a fax of 204 x 98 dpi): a stroke drawn with a
// pen of w drawing units measures w across on both axes, each axis counted through its own
// resolution; on square pixels the strokes are the engine's own line with the pen, as before.
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>
#include <string>
#include <vector>

#include "commands/drawing_commands.h"
#include "frame/life_cycle.h"
#include "frame/pixel_coordinates.h"
#include "image/pen_width.h"
#include "platform/host/editor/script_session.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/resbuf.h"
#include "rasterize/raster_strokes.h"
#include "rasterize/rasterize_entities.h"
#include "tests/commands/edit_fixture.h"

namespace commands_drawing_commands_pixel_aspect_test {

namespace {

using jovhost::ScopedAnswers;

constexpr double kMillimetresPerInch = 25.4;

struct Resolution {
  double x, y;  // dots per inch across and down
};

// A point of the drawing, in inches (the fixture's drawing unit).
struct Inches {
  double x, y;
};

class PixelAspectTest : public EditCommandTest {
 protected:
  void SetUp() override {
    EditCommandTest::SetUp();
    if (IsSkipped()) return;
    LastPenWidth = 0;
    CurrentImageRecord->hybridMode = 0;
  }

  void Place(Resolution dpi) { PlaceAtResolution(dpi.x, dpi.y); }

  static std::wstring At(Inches p) { return std::to_wstring(p.x) + L"," + std::to_wstring(p.y); }

  // The image's middle, in inches.
  static Inches Middle(Resolution dpi) { return {kWidth / dpi.x / 2, kHeight / dpi.y / 2}; }

  // JLINE2 of one segment with the pen (inches).
  static void DrawLine(Inches from, Inches to, double pen) {
    ScopedAnswers answers({std::to_wstring(pen), At(from), At(to), L""});
    ASSERT_EQ(CmdJLINE2(), 1);
  }

  // The picture after the engine drew the figure record with the drawing code between its
  // rasterize bracket, on the fixture placed anew.
  template <typename Record>
  BitPicture EngineDrawn(Resolution dpi, int code, Record record) {
    Place(dpi);
    reditRasterizeColor black{};
    black.COLOR = 1;
    RasterEdit(REDIT_BEGIN_RASTERIZE, &black);
    EXPECT_EQ(RasterEdit(code, &record), 0);
    EXPECT_EQ(RasterEdit(REDIT_END_RASTERIZE, nullptr), 0);
    return EnginePixels();
  }

  void ExpectPenWidthsOnBothAxes(const std::function<void(Inches, Inches, double)>& draw);

  // The first and last pixel of the run of new black pixels along a column (down) or a row
  // (across) through the pixel holding the point, or through its neighbour on that line where a
  // pen of a pixel left the point's own pixel white; {0, -1} when there is none.
  std::pair<int, int> RunAt(const BitPicture& now, Inches p, Resolution dpi, bool down) const {
    const int c = static_cast<int>(std::floor(p.x * dpi.x));
    const int r = static_cast<int>(std::floor(kHeight - p.y * dpi.y));
    auto black = [&](int i) {
      const int x = down ? c : i, y = down ? i : r;
      return x >= 0 && y >= 0 && x < kWidth && y < kHeight && now.at(x, y) && !original.at(x, y);
    };
    int start = down ? r : c;
    if (!black(start)) start += black(start - 1) ? -1 : 1;
    if (!black(start)) return {0, -1};
    int end = start;
    while (black(start - 1)) --start;
    while (black(end + 1)) ++end;
    return {start, end};
  }

  int Run(const BitPicture& now, Inches p, Resolution dpi, bool down) const {
    const auto [start, end] = RunAt(now, p, dpi, down);
    return end - start + 1;
  }
};

// Draws a line from one point to the other with the pen (inches).
using LineDrawer = std::function<void(Inches from, Inches to, double pen)>;

// Lines at 0, 30 and 90 degrees (in the drawing) through the image's middle with pens of 0.25 to
// 1 mm: down a column the stroke spans pen / cos(angle) inches, across a row pen / sin(angle),
// each counted in that axis's pixels within one pixel of rounding (a pen under a pixel draws one).
// On square pixels the engine draws with its own pen, whose slanting strokes are wider than a
// round pen's: there the level and upright lines are measured.
void PixelAspectTest::ExpectPenWidthsOnBothAxes(const LineDrawer& draw) {
  constexpr double kHalfLength = 0.1;  // inches
  for (const Resolution dpi : {Resolution{204, 98}, Resolution{204, 196}, Resolution{200, 100},
                               Resolution{100, 200}, Resolution{300, 300}}) {
    for (const double degrees : {0.0, 30.0, 90.0}) {
      for (const double millimetres : {0.25, 0.5, 0.75, 1.0}) {
        SCOPED_TRACE(std::to_string(dpi.x) + " x " + std::to_string(dpi.y) + " dpi, " +
                     std::to_string(degrees) + " degrees, " + std::to_string(millimetres) + " mm");
        if (dpi.x == dpi.y && degrees == 30) continue;
        Place(dpi);
        const double pen = millimetres / kMillimetresPerInch;
        const double angle = degrees * std::numbers::pi / 180;
        const Inches m = Middle(dpi);
        const Inches d{kHalfLength * std::cos(angle), kHalfLength * std::sin(angle)};
        draw({m.x - d.x, m.y - d.y}, {m.x + d.x, m.y + d.y}, pen);
        const BitPicture now = EnginePixels();
        if (degrees != 90) {
          const double spans = std::fmax(pen / std::cos(angle) * dpi.y, 1);
          EXPECT_NEAR(Run(now, m, dpi, true), spans, 1) << "down a column, in pixels of the Y resolution";
        }
        if (degrees != 0) {
          const double spans = std::fmax(pen / std::sin(angle) * dpi.x, 1);
          EXPECT_NEAR(Run(now, m, dpi, false), spans, 1) << "across a row, in pixels of the X resolution";
        }
      }
    }
  }
}

TEST_F(PixelAspectTest, ALineIsAsWideAsItsPenOnBothAxes) {
  ExpectPenWidthsOnBothAxes([](Inches from, Inches to, double pen) { DrawLine(from, to, pen); });
}

// The burn of a LINE entity with the pen typed, through the entity walk.
TEST_F(PixelAspectTest, ABurntLineIsAsWideAsItsPenOnBothAxes) {
  ExpectPenWidthsOnBothAxes([](Inches from, Inches to, double pen) {
    const double p[3] = {from.x, from.y, 0}, q[3] = {to.x, to.y, 0};
    resbuf* list = zcutBuildList(RTDXF0, L"LINE", 10, p, 11, q, 0);
    ASSERT_EQ(zcdbEntMake(list), RTNORM);
    zcutRelRb(list);
    HostVersion = 0;  // the pen width is asked on the command line
    BurnAllEntities = 1;
    ScopedAnswers answers({std::to_wstring(pen), L"N"});
    ASSERT_EQ(RasterizeEntities(0), 1);
  });
}

// A rectangle's sides: a level and an upright side each as wide as the pen on its axis.
TEST_F(PixelAspectTest, ARectanglesSidesAreAsWideAsThePen) {
  for (const Resolution dpi : {Resolution{204, 98}, Resolution{200, 100}, Resolution{100, 200}, Resolution{300, 300}}) {
    for (const double millimetres : {0.25, 0.5, 1.0}) {
      SCOPED_TRACE(std::to_string(dpi.x) + " x " + std::to_string(dpi.y) + " dpi, " +
                   std::to_string(millimetres) + " mm");
      Place(dpi);
      const double pen = millimetres / kMillimetresPerInch;
      const Inches m = Middle(dpi);
      const Inches low{m.x - 0.1, m.y - 0.1}, high{m.x + 0.1, m.y + 0.1};
      {
        ScopedAnswers answers({std::to_wstring(pen), At(low), At(high)});
        ASSERT_EQ(CmdJRECTANGLE(), 1);
      }
      const BitPicture now = EnginePixels();
      EXPECT_NEAR(Run(now, {m.x, low.y}, dpi, true), pen * dpi.y, 1) << "the lower side, down a column";
      EXPECT_NEAR(Run(now, {low.x, m.y}, dpi, false), pen * dpi.x, 1) << "the left side, across a row";
    }
  }
}

// A circle of 0.15 inch, and its half arc from -45 to 135 degrees, with pens of 0.25 to 1 mm:
// at the top the ring is the pen high in pixels of the Y resolution and lies the radius above the
// centre; at the right it is the pen wide in pixels of the X resolution and lies the radius right
// of the centre, each within a pixel.
TEST_F(PixelAspectTest, CirclesAndArcsKeepTheirRadiusAndPenOnBothAxes) {
  constexpr double kRadius = 0.15;  // inches
  for (const Resolution dpi : {Resolution{204, 98}, Resolution{204, 196}, Resolution{200, 100},
                               Resolution{100, 200}, Resolution{300, 300}}) {
    for (const double millimetres : {0.25, 0.5, 0.75, 1.0}) {
      for (const bool arc : {false, true}) {
        SCOPED_TRACE(std::to_string(dpi.x) + " x " + std::to_string(dpi.y) + " dpi, " +
                     std::to_string(millimetres) + " mm" + (arc ? ", arc" : ", circle"));
        Place(dpi);
        const double pen = millimetres / kMillimetresPerInch;
        const Inches m = Middle(dpi);
        if (arc) {
          const double diagonal = kRadius * std::numbers::sqrt2 / 2;
          ScopedAnswers answers({std::to_wstring(pen), At({m.x + diagonal, m.y - diagonal}),
                                 At({m.x + diagonal, m.y + diagonal}), At({m.x - diagonal, m.y + diagonal})});
          ASSERT_EQ(CmdJARC(), 1);
        } else {
          ScopedAnswers answers({std::to_wstring(pen), At(m), std::to_wstring(kRadius)});
          ASSERT_EQ(CmdJCIRCLE(), 1);
        }
        const BitPicture now = EnginePixels();
        const auto [top, bottom] = RunAt(now, {m.x, m.y + kRadius}, dpi, true);
        EXPECT_NEAR(bottom - top + 1, std::fmax(pen * dpi.y, 1), 1) << "the top, down a column";
        EXPECT_NEAR((kHeight - m.y * dpi.y) - (top + bottom + 1) / 2.0, kRadius * dpi.y, 1) << "the radius down";
        const auto [left, right] = RunAt(now, {m.x + kRadius, m.y}, dpi, false);
        EXPECT_NEAR(right - left + 1, std::fmax(pen * dpi.x, 1), 1) << "the right, across a row";
        EXPECT_NEAR((left + right + 1) / 2.0 - m.x * dpi.x, kRadius * dpi.x, 1) << "the radius across";
      }
    }
  }
}

// A line with an end without a place inks nothing on pixels that are not square: the window test
// leaves it out before the sweep, which would read every row and column as covered.
TEST_F(PixelAspectTest, ALineWithoutAPlaceInksNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct Case {
    geoPoint from, to;
    double width;
  } cases[] = {{{nan, 10}, {50, 60}, 4}, {{10, 10}, {inf, 60}, 4}, {{10, nan}, {50, 60}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.x) + " " + std::to_string(c.to.x) + " " + std::to_string(c.width));
    Place({204, 98});
    reditRasterizeColor black{};
    black.COLOR = 1;
    RasterEdit(REDIT_BEGIN_RASTERIZE, &black);
    DrawRasterLine(c.from, c.to, c.width);
    RasterEdit(REDIT_END_RASTERIZE, nullptr);
    EXPECT_TRUE(SamePixels(EnginePixels(), original));
  }
}

// On square pixels a line is the engine's own line with the pen rounded to whole pixels, the
// pixels the drawing commands gave before pens were drawn in drawing units.
TEST_F(PixelAspectTest, OnSquarePixelsALineIsTheEnginesLine) {
  for (const Resolution dpi : {Resolution{200, 200}, Resolution{300, 300}}) {
    for (const double degrees : {0.0, 30.0, 90.0}) {
      for (const double millimetres : {0.25, 0.5, 0.75, 1.0}) {
        SCOPED_TRACE(std::to_string(dpi.x) + " dpi, " + std::to_string(degrees) + " degrees, " +
                     std::to_string(millimetres) + " mm");
        const double pen = millimetres / kMillimetresPerInch;
        const double angle = degrees * std::numbers::pi / 180;
        const Inches m = Middle(dpi);
        const Inches from{m.x - 0.1 * std::cos(angle), m.y - 0.1 * std::sin(angle)};
        const Inches to{m.x + 0.1 * std::cos(angle), m.y + 0.1 * std::sin(angle)};
        Place(dpi);
        DrawLine(from, to, pen);
        const BitPicture drawn = EnginePixels();

        // The points as typed (six decimals).
        double a[2] = {std::stod(std::to_string(from.x)), std::stod(std::to_string(from.y))};
        double b[2] = {std::stod(std::to_string(to.x)), std::stod(std::to_string(to.y))};
        WcsToPixel(a);
        WcsToPixel(b);
        reditLine record{};
        record.SOURCE = {a[0], a[1], b[0], b[1]};
        record.WIDTH = static_cast<std::int32_t>(std::trunc(pen * dpi.x + 0.5));
        EXPECT_TRUE(SamePixels(drawn, EngineDrawn(dpi, REDIT_LINE, EngineFigure(record))));
      }
    }
  }
}

// On square pixels a circle is the engine's own ring with the pen rounded to whole pixels.
TEST_F(PixelAspectTest, OnSquarePixelsACircleIsTheEnginesRing) {
  constexpr double kRadius = 0.15;  // inches
  for (const Resolution dpi : {Resolution{200, 200}, Resolution{300, 300}}) {
    for (const double millimetres : {0.25, 0.5, 0.75, 1.0}) {
      SCOPED_TRACE(std::to_string(dpi.x) + " dpi, " + std::to_string(millimetres) + " mm");
      const double pen = millimetres / kMillimetresPerInch;
      const Inches m = Middle(dpi);
      Place(dpi);
      {
        ScopedAnswers answers({std::to_wstring(pen), At(m), std::to_wstring(kRadius)});
        ASSERT_EQ(CmdJCIRCLE(), 1);
      }
      const BitPicture drawn = EnginePixels();

      // The centre as typed (six decimals).
      double centre[2] = {std::stod(std::to_string(m.x)), std::stod(std::to_string(m.y))};
      WcsToPixel(centre);
      reditCircle record{};
      record.SOURCE = {centre[0], centre[1], kRadius * dpi.x};
      record.WIDTH = static_cast<std::int32_t>(std::trunc(pen * dpi.x + 0.5));
      EXPECT_TRUE(SamePixels(drawn, EngineDrawn(dpi, REDIT_CIRCLE, EngineFigure(record))));
    }
  }
}

}  // namespace

}  // namespace commands_drawing_commands_pixel_aspect_test
