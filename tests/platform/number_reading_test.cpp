#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/numbers/classic_numbers.h"
#include "tests/support/decimal_comma_locale.h"

namespace platform_number_reading_test {

namespace {

struct NumberCase {
  const wchar_t* text;
  bool whole;      // ReadNumber takes it
  bool leading;    // ReadLeadingNumber finds a number at its start
  double value;    // the number read, where one is
};

// Each text read by both readers in the decimal comma locale: a number has a decimal point
// whatever the locale, is finite, and ReadNumber takes it only when it is the whole text.
TEST(NumberReading, OneRuleForEveryReader) {
  const NumberCase cases[] = {
      {L"2.5", true, true, 2.5},
      {L"-0.125", true, true, -0.125},
      {L"1e3", true, true, 1000},
      {L"7", true, true, 7},
      {L"nan", false, false, 0},
      {L"NAN(1)", false, false, 0},
      {L"inf", false, false, 0},
      {L"-infinity", false, false, 0},
      {L"1e999", false, false, 0},  // too large: infinite
      {L"2.5 ", false, true, 2.5},  // a trailing blank
      {L" 2.5", false, true, 2.5},  // a leading blank
      {L"2.5x", false, true, 2.5},  // partly a number
      {L"2,5", false, true, 2},     // a decimal comma is no decimal point
      {L"x2.5", false, false, 0},
      {L"", false, false, 0},
      {L".", false, false, 0},
  };
  DecimalCommaLocale comma(JOV_SNAP_LOCALES);
  ASSERT_TRUE(comma.active()) << kNoDecimalCommaLocale;
  for (const NumberCase& c : cases) {
    double whole = -1;
    EXPECT_EQ(ReadNumber(c.text, whole), c.whole) << c.text;
    EXPECT_EQ(whole, c.whole ? c.value : -1) << c.text << ": a failed read leaves the value";
    double leading = -1;
    EXPECT_EQ(ReadLeadingNumber(c.text, leading) != nullptr, c.leading) << c.text;
    EXPECT_EQ(leading, c.leading ? c.value : -1) << c.text;
  }
  EXPECT_STREQ(std::localeconv()->decimal_point, ",") << "reading changed the process's locale";
}

// Numbers written while ClassicNumbers lives have a decimal point; text in them is converted as
// UTF-8 in any locale, and the locale is the user's again afterwards.
TEST(NumberReading, ClassicNumbersKeepsToNumbers) {
  for (bool german : {false, true}) {
    std::optional<DecimalCommaLocale> comma;
    if (german) {
      comma.emplace(JOV_SNAP_LOCALES);
      ASSERT_TRUE(comma->active()) << kNoDecimalCommaLocale;
    }
    wchar_t text[64];
    {
      const ClassicNumbers classic;
      ASSERT_GE(std::swprintf(text, 64, L"%.1f %s", 1.5, "Gr\xC3\xB6\xC3\x9F" "e \xF0\x9F\x93\x90"), 0);
    }
    EXPECT_EQ(std::wstring(text), L"1.5 Gr\u00f6\u00dfe \U0001F4D0");
    EXPECT_STREQ(std::localeconv()->decimal_point, german ? "," : ".");
  }
}

}  // namespace

}  // namespace platform_number_reading_test
