// The plug-in reads the numbers of its configuration, dialogs and typed answers with a decimal
// point also when the process runs in a locale with a decimal comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>

#include "frame/config_file.h"
#include "frame/dcl_dialogs.h"
#include "platform/numbers/classic_numbers.h"
#include "frame/image_record.h"
#include "frame/paths.h"
#include "tests/support/decimal_comma_locale.h"

namespace frame_decimal_numbers_test {

namespace {

TEST(DecimalNumbers, ConfigurationDialogsAndPairsKeepTheirDecimalPoint) {
  DecimalCommaLocale german(JOV_SNAP_LOCALES);
  ASSERT_TRUE(german.active()) << kNoDecimalCommaLocale;
  // The locale really reads a comma: the library's own wcstod stops at the point.
  EXPECT_EQ(std::wcstod(L"0.01", nullptr), 0.0);

  wchar_t* end = nullptr;
  const wchar_t text[] = L"2.5e-1 rest";
  EXPECT_DOUBLE_EQ(ReadDecimal(text, &end), 0.25);
  EXPECT_EQ(end, text + 6);
  EXPECT_DOUBLE_EQ(ReadDecimal(L"1,5"), 1.0);

  ImageRecord inches{};
  EXPECT_DOUBLE_EQ(ParseConfigLength(L"0.01", &inches), 0.01);
  ImageRecord millimetres{};
  millimetres.units = 2;
  EXPECT_DOUBLE_EQ(ParseConfigLength(L"25.4", &millimetres), 1.0);

  EXPECT_DOUBLE_EQ(NumberValue(L"0.35"), 0.35);

  double width = 0, height = 0;
  ASSERT_EQ(ParsePositivePair(width, height, L"8.5x11.25", L"xX"), 1);
  EXPECT_DOUBLE_EQ(width, 8.5);
  EXPECT_DOUBLE_EQ(height, 11.25);
}

}  // namespace

}  // namespace frame_decimal_numbers_test
