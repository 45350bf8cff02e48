// Numbers the system writes into device streams and reads from configuration and drawing files keep
// their decimal point after the process switched to a locale with a decimal comma, as a CAD host
// running in its user's locale does.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "frame/prompt_format.h"
#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "raster/textrec/touch_split.h"
#include "tests/support/rio/device_rows.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"
#include "tests/support/decimal_comma_locale.h"

namespace snaps_file_numbers_locale_test {

namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A drawing of one line with decimal coordinates.
const char kLineDrawing[] =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1.5\n20\n2.25\n30\n0.0\n11\n10.125\n21\n3.75\n31\n0.0\n"
    "0\nENDSEC\n0\nEOF\n";

}  // namespace

TEST(FileNumbersLocale, DeviceStreamsConfigurationAndDrawingsKeepTheDecimalPoint) {
  DecimalCommaLocale german(JOV_SNAP_LOCALES);
  ASSERT_TRUE(german.active()) << kNoDecimalCommaLocale;
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.2f", 0.35);
  ASSERT_STREQ(probe, "0,35") << "the locale writes a decimal comma";

  // Device streams: the PostScript page program and the HP-GL/2 pen width.
  const BitPicture page = PictureOfRuns(40, {{10, 20}});
  const std::string postscript = Text(WriteRasterBytes(page, 9, 300, 300).bytes);
  EXPECT_NE(postscript.find("\n75.000000 75.000000 translate\n"), std::string::npos) << postscript;
  const std::string hpgl = Text(WriteRasterBytes(page, 29, 300, 300).bytes);
  EXPECT_NE(hpgl.find(";PW0.09SP1"), std::string::npos) << hpgl;

  // Messages and prompt texts with real numbers.
  EXPECT_EQ(FormatPromptText(L"Angle %.2f degrees", {2.5}).value_or(L""), L"Angle 2.50 degrees");

  // The touching-character configuration: a level penalty and a move weight with decimals.
  TempFile config(".cfg");
  std::ofstream(config.path()) << "2.5\n0.75\n";
  TempFile references(".srf");
  std::ofstream(references.path()) << "";
  textTouchInit(config.path().c_str(), references.path().c_str());
  EXPECT_DOUBLE_EQ(touchLevelPenalty(), 2.5);

  // A DXF drawing with decimal coordinates opens.
  std::istringstream in(kLineDrawing);
  std::string error;
  const std::unique_ptr<ZcDbDatabase> drawing = ReadDxfDrawing(in, "line.dxf", error);
  EXPECT_NE(drawing, nullptr) << error;
}

}  // namespace snaps_file_numbers_locale_test
