// JOFFSET by a distance under a user coordinate system turned against the image: a slanted raster
// line is copied towards the side the user pointed at, whichever way the system is turned.
#include <cmath>
#include <numbers>
#include <string>

#include "commands/offset_command.h"
#include "platform/host/editor/script_session.h"
#include "rasterize/raster_selection.h"
#include "tests/commands/image_commands_fixture.h"

namespace change_commands_offset_turned_user_system_test {

namespace {

using jovhost::ScopedAnswers;

class OffsetTurnedUserSystemTest : public ImageCommandTest {
 protected:
  static constexpr int kWidth = 240, kHeight = 200;
  // The line's middle: pixel corners, x to the right, y down; 3 pixels wide at about -20 degrees.
  static constexpr double kX1 = 40, kY1 = 160, kX2 = 200, kY2 = 102;

  void SetUp() override {
    ImageCommandTest::SetUp();
    if (IsSkipped()) return;
    LastOffsetDistance = -1;
    LastOffsetMode = kSelectLine;
    sheet = BitPicture(kHeight, kWidth);
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c)
        if (std::fabs(Across(c + 0.5, r + 0.5)) <= 1.5 && Along(c + 0.5, r + 0.5) >= 0 &&
            Along(c + 0.5, r + 0.5) <= 1)
          sheet.set(c, r, 1);
  }

  // Signed distance from the line (positive below it on the grid) and position along it.
  static double Across(double x, double y) {
    const double dx = kX2 - kX1, dy = kY2 - kY1;
    return ((x - kX1) * -dy + (y - kY1) * dx) / std::hypot(dx, dy);
  }
  static double Along(double x, double y) {
    const double dx = kX2 - kX1, dy = kY2 - kY1;
    return ((x - kX1) * dx + (y - kY1) * dy) / (dx * dx + dy * dy);
  }

  // A grid point typed in the user system turned by `degrees` (one drawing unit a pixel).
  std::wstring UserAt(double x, double y, double degrees) const {
    const double a = degrees * std::numbers::pi / 180;
    const double wx = x, wy = kHeight - y;
    return std::to_wstring(wx * std::cos(a) + wy * std::sin(a)) + L"," +
           std::to_wstring(-wx * std::sin(a) + wy * std::cos(a));
  }

  BitPicture sheet;
};

TEST_F(OffsetTurnedUserSystemTest, CopyLiesOnTheSidePointedAt) {
  const double offset = 12;
  for (double degrees : {30.0, -30.0, 0.0}) {
    for (double side : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << "system turned " << degrees << ", side " << side);
      Activate(sheet, 100);
      CurrentImageRecord->resolution = 1;
      CurrentImageRecord->unitsPerInch = 1;
      const double a = degrees * std::numbers::pi / 180;
      ASSERT_EQ(database()->setUcsAxes(ZcGeVector3d(std::cos(a), std::sin(a), 0),
                                       ZcGeVector3d(-std::sin(a), std::cos(a), 0)),
                Zcad::eOk);
      // The side point lies 30 pixels off the line's middle.
      const double dx = kX2 - kX1, dy = kY2 - kY1, length = std::hypot(dx, dy);
      const double sx = (kX1 + kX2) / 2 + side * 30 * -dy / length;
      const double sy = (kY1 + kY2) / 2 + side * 30 * dx / length;
      {
        ScopedAnswers answers({std::to_wstring(offset), UserAt(60, kY1 + (kY2 - kY1) / 8, degrees),
                               UserAt(180, kY1 + (kY2 - kY1) * 7 / 8, degrees),
                               UserAt(sx, sy, degrees), L""});
        EXPECT_EQ(CmdJOFFSET(), 1);
      }
      transcript.take();
      ASSERT_EQ(database()->setUcsAxes(ZcGeVector3d(1, 0, 0), ZcGeVector3d(0, 1, 0)), Zcad::eOk);
      const BitPicture now = EnginePixels();
      int towards = 0, away = 0;
      for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) {
          if (!now.at(c, r) || sheet.at(c, r)) continue;
          const double d = Across(c + 0.5, r + 0.5) * side;
          (d > offset / 2 && d < offset * 2 ? towards : away) += 1;
        }
      EXPECT_GT(towards, 200) << "the copy, one line's worth of pixels";
      EXPECT_EQ(away, 0);
    }
  }
}

}  // namespace

}  // namespace change_commands_offset_turned_user_system_test
