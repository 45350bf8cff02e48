#include <gtest/gtest.h>

#include <string>

#include "rasterize/truetype_text.h"

namespace gdi_control_codes_test {

namespace {

struct ControlCase {
  std::wstring input;
  std::wstring expected;
  bool underline;
};

TEST(TrueTypeControlCodes, TranslateInPlace) {
  const ControlCase cases[] = {
      {L"%%uABC", L"ABC", true},
      {L"100%%%", L"100%", false},
      {L"%%c10", L"\u00D810", false},
      {L"%%C10 %%D %%p1", L"\u00D810 \u00B0 \u00B11", false},
      {L"%%x", L"%%x", false},
      {L"%%u", L"", true},
      {L"%%oA%%OB", L"AB", false},
      // One underline code anywhere underlines the whole string; %%o never clears it.
      {L"A%%uB%%uC%%o", L"ABC", true},
      // After %%% the search goes on behind the new %: it never pairs with what follows.
      {L"%%%%%d", L"%\u00B0", false},
      {L"%%%u%d", L"%u%d", false},
      {L"50%", L"50%", false},
      {L"%%", L"%%", false},
  };
  for (const ControlCase& c : cases) {
    std::wstring text = c.input;
    bool underline = false;
    TranslateTextControlCodes(text, underline);
    EXPECT_EQ(text, c.expected) << std::string(c.input.begin(), c.input.end());
    EXPECT_EQ(underline, c.underline) << std::string(c.input.begin(), c.input.end());
  }
}

}  // namespace

}  // namespace gdi_control_codes_test
