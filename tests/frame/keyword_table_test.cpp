// Keyword lookups on the tables filled from the shipped prompt texts and on the fixed tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/keyword_table.h"
#include "frame/prompt_tables.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_keyword_table_test {

namespace {

TEST(KeywordTable, ValuesOfTexts) {
  InstallShippedPrompts();
  struct Case {
    const KeywordEntry* table;
    std::wstring text;
    int value;
  };
  const std::vector<Case> cases = {
      {YesNoKeywords, PromptText(135), 1},
      {YesNoKeywords, PromptText(136), 1},  // the abbreviation
      {YesNoKeywords, PromptText(138), 0},
      {ColorNameKeywords, PromptText(245), 5},
      {ColorNameKeywords, PromptText(246), 5},
      {SelectionModeKeywords, PromptText(531), 1},  // a second text of mode 1
      {SelectionModeKeywords, PromptText(511), 14},
      {SnapModeKeywords, PromptText(563), 32},
      {ConfigKeyTable, PromptText(209), 0},
      {ConfigKeyTable, PromptText(220), 14},
      {ConfigKeyTable, PromptText(802), 53},
      {ConfigKeyTable, PromptText(1218), 83},
      // Texts in no entry: the terminating entry's value.
      {SelectionModeKeywords, L"NO SUCH MODE", 19},
      {RotationKeywords, L"45", 0},
      {YesNoKeywords, L"MAYBE", -1},
      {EntityTypeKeywords, L"UNKNOWN", -1},
      {FormatNameKeywords, L"jpeg", -1},
      // Exact comparison: case counts.
      {YesNoKeywords, L"yes", -1},
      {SheetSizeKeywords, L"a4", 5},
      {PlotFormatKeywords, L"POSTSCRIPT", 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeywordValue(c.table, c.text.c_str()), c.value) << jovhost::WideToUtf8(c.text);
  }
}

TEST(KeywordTable, NoCaseLookupUpperCasesTheText) {
  InstallShippedPrompts();
  EXPECT_EQ(KeywordValueNoCase(YesNoKeywords, L"yes"), 1);
  EXPECT_EQ(KeywordValueNoCase(SnapModeKeywords, L"per"), 32);
  EXPECT_EQ(KeywordValueNoCase(YesNoKeywords, std::wstring(128, L'y').c_str()), -1)
      << "longer than the copy holds";
}

TEST(KeywordTable, TextOfAValue) {
  EXPECT_STREQ(KeywordText(FormatExtensionKeywords, 10), L"tif");
  EXPECT_STREQ(KeywordText(FormatExtensionKeywords, 21), L"rle");
  EXPECT_STREQ(KeywordText(FormatExtensionKeywords, 15), L"ops");
  EXPECT_EQ(KeywordText(FormatExtensionKeywords, 99), nullptr);
}

TEST(KeywordTable, PasteModeOnlyForRunLengthAndC4) {
  EXPECT_EQ(PasteModeKeyword(FormatNameKeywords, L"rlc"), 7);
  EXPECT_EQ(PasteModeKeyword(FormatNameKeywords, L"C4"), 32);
  EXPECT_EQ(PasteModeKeyword(FormatNameKeywords, L"tif"), 0);
  EXPECT_EQ(PasteModeKeyword(FormatNameKeywords, L"nothing"), 0);
}

TEST(KeywordTable, OemUpperCase) {
  char text[] = "abz\x81\x87\xA4\xC6\xE9{";
  EXPECT_STREQ(UpperCaseOemText(text), "ABZ\x9A\x80\xA5\xC7\xE9{");
  EXPECT_EQ(UpperCaseOemChar(0x101), 0x101);
}

TEST(KeywordTable, FilledTextsAreThePromptTablesOwn) {
  InstallShippedPrompts();
  EXPECT_EQ(YesNoKeywords[0].text, PromptText(135)) << "shared, not copied";
}

}  // namespace

}  // namespace frame_keyword_table_test
