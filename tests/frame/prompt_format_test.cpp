// Prompt texts used as formats: only conversions that match their values one for one are
// formatted; anything else is refused and the text shown as it stands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frame/prompt_format.h"
#include "frame/prompt_tables.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_prompt_format_test {

namespace {

TEST(PromptFormat, ConversionsOfAText) {
  struct Case {
    const wchar_t* format;
    std::optional<std::string> conversions;
  };
  const std::vector<Case> cases = {
      {L"plain", ""},
      {L"%s = %s", "ss"},
      {L"100%% of %d", "d"},
      {L"%-8.3f|%+5d|%x|%c|%ls|%lf|%hd|%e", "fdddsfdf"},
      {L"%n", std::nullopt},
      {L"%*d", std::nullopt},
      {L"%.*f", std::nullopt},
      {L"%99999d", std::nullopt},
      {L"%q", std::nullopt},
      {L"ends with %", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PromptConversions(c.format), c.conversions) << jovhost::WideToUtf8(c.format);
  }
}

TEST(PromptFormat, FormatsEachConversionFromItsValue) {
  EXPECT_EQ(FormatPromptText(L"%s = %s", {L"KEY", L"value"}), L"KEY = value");
  EXPECT_EQ(FormatPromptText(L"[%5s|%-4s|%.2s]", {L"ab", L"c", L"xyz"}), L"[   ab|c   |xy]");
  EXPECT_EQ(FormatPromptText(L"%d%% %05.1f %x", {42, 3.14159, 255}), L"42% 003.1 ff");
  EXPECT_EQ(FormatPromptText(L"%s", {std::wstring(5000, L'w')}), std::wstring(5000, L'w'));
}

TEST(PromptFormat, RefusesValuesThatDoNotMatch) {
  EXPECT_EQ(FormatPromptText(L"%s", {42}), std::nullopt) << "a number for a text";
  EXPECT_EQ(FormatPromptText(L"%d", {L"text"}), std::nullopt) << "a text for a number";
  EXPECT_EQ(FormatPromptText(L"%s %s", {L"one"}), std::nullopt) << "too few values";
  EXPECT_EQ(FormatPromptText(L"%s", {L"one", L"two"}), std::nullopt) << "too many values";
  EXPECT_EQ(FormatPromptText(L"%n", {}), std::nullopt);
}

TEST(PromptFormat, AFileTextWithOtherConversionsIsShownAsItStands) {
  InstallShippedPrompts();
  EXPECT_EQ(FormatPrompt(740, {L"KEY", L"value"}), L"Bad configuration line \"KEY = value\": ");
  // The caller's values must be those listed for the text.
  EXPECT_EQ(FormatPrompt(740, {L"KEY"}), PromptText(740));

  // A hostile file: its text for 740 is refused when installed.
  std::unique_ptr<PromptTable> hostile = std::make_unique<PromptTable>(*MainPromptTable());
  hostile->texts[740] = L"%s%n%s";
  const std::vector<int> refused = InstallPromptTable(PromptFile::kMain, std::move(hostile));
  EXPECT_EQ(refused, std::vector<int>({740}));
  EXPECT_EQ(FormatPrompt(740, {L"KEY", L"value"}), L"%s%n%s");

  std::unique_ptr<PromptTable> shipped = ReadShippedPromptFile("mova.pmt");
  ASSERT_NE(shipped, nullptr);
  EXPECT_TRUE(InstallPromptTable(PromptFile::kMain, std::move(shipped)).empty());
  FillKeywordTables();
  FillCommandTable();
}

}  // namespace

}  // namespace frame_prompt_format_test
