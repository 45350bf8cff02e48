// The prompt files the build makes: they read back as their sources, and every text the frame
// uses is written, carries the conversions its caller passes and has the form its reader needs.
#include <gtest/gtest.h>

#include <cwctype>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/command_table.h"
#include "frame/keyword_table.h"
#include "frame/prompt_format.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/redit_answers.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_shipped_prompts_test {

namespace {

constexpr wchar_t kPlaceholder[] = L"(unused)";

// The texts of a source file, its escapes read independently of the encoder.
std::vector<std::wstring> SourceTexts(const std::string& name) {
  std::ifstream in(std::string(JOV_SOURCE_SUPPORT_DIR) + "/prompts/" + name);
  std::vector<std::wstring> texts;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string text = line.substr(line.find('\t') + 1);
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size() && std::string("nt\\").find(text[i + 1]) != std::string::npos) {
        plain.push_back(text[i + 1] == 'n' ? '\n' : text[i + 1] == 't' ? '\t' : '\\');
        ++i;
      } else {
        plain.push_back(text[i]);
      }
    }
    texts.push_back(jovhost::Utf8ToWide(plain));
  }
  return texts;
}

TEST(ShippedPrompts, PromptFilesReadBackAsTheirSources) {
  for (const auto& [source, built] : {std::pair{"main.tsv", "mova.pmt"}, {"dialog.tsv", "movadlg.pmt"}}) {
    const std::unique_ptr<PromptTable> table = ReadShippedPromptFile(built);
    ASSERT_NE(table, nullptr) << built;
    const std::vector<std::wstring> texts = SourceTexts(source);
    ASSERT_FALSE(texts.empty()) << source;
    EXPECT_EQ(table->texts, texts) << built;
  }
}

TEST(ShippedPrompts, EveryPromptUsedAsAFormatCarriesItsCallersConversions) {
  InstallShippedPrompts();
  ASSERT_FALSE(PromptFormatUses().empty());
  for (const PromptFormatUse& use : PromptFormatUses()) {
    const wchar_t* text =
        use.file == PromptFile::kMain ? PromptText(use.number) : DialogPromptText(use.number);
    EXPECT_STRNE(text, kPlaceholder) << use.number;
    const std::optional<std::string> conversions = PromptConversions(text);
    ASSERT_TRUE(conversions.has_value()) << use.number;
    EXPECT_EQ(*conversions, use.conversions) << "prompt " << use.number;
  }
}

TEST(ShippedPrompts, KeywordAndCommandTextsAreWritten) {
  InstallShippedPrompts();
  const KeywordEntry* tables[] = {
      ColorNameKeywords,   SelectionModeKeywords, EntityTypeKeywords,  ConfigKeyTable,
      SnapModeKeywords,    YesNoKeywords,         SpeckleKeywords,     FlipKeywords,
      ArrayKeywords,       CutTargetKeywords,     PasteSourceKeywords, PasteKeywords,
      ConfigKey10Keywords, ConfigKey12Keywords,   PenKeywords,         RasterizeKeywords,
      ConversionKeywordsA, ConversionKeywordsB,   ConversionKeywordsC, ConversionKeywordsD,
      ConversionKeywordsE, ConversionKeywordsF,   ConversionKeywordsG};
  for (const KeywordEntry* table : tables) {
    for (const KeywordEntry* entry = table; entry->text != nullptr; ++entry) {
      EXPECT_STRNE(entry->text, kPlaceholder);
      EXPECT_STRNE(entry->text, L"");
    }
  }
  for (const CommandTableRow& row : CommandTable) {
    const std::wstring expected =
        std::wstring(row.globalName) == L"TESTPLOT" ? L"TESTPLOT" : L"C:" + std::wstring(row.globalName);
    EXPECT_EQ(std::wstring(row.localText), expected);
  }
}

// The reader upper-cases a key and drops its blanks before it compares, and a key beginning with
// the pen prefix is cut to it: key texts must be upper case without blanks, distinct, and only
// the pen key may begin with the pen prefix.
TEST(ShippedPrompts, ConfigurationKeysCanBeMatched) {
  InstallShippedPrompts();
  const std::wstring penPrefix = PromptText(666);
  std::set<std::wstring> seen;
  for (const KeywordEntry* entry = ConfigKeyTable; entry->text != nullptr; ++entry) {
    const std::wstring key = entry->text;
    if (entry->value == 59) continue;  // a fixed text that no line can name
    EXPECT_GE(key.size(), 2u) << entry->value;
    for (wchar_t character : key) {
      EXPECT_FALSE(std::iswspace(character) || std::iswlower(character)) << key;
    }
    EXPECT_TRUE(seen.insert(key).second) << "duplicate key " << jovhost::WideToUtf8(key);
    if (entry->value != 42) {
      EXPECT_NE(key.rfind(penPrefix, 0), 0u) << jovhost::WideToUtf8(key);
    }
  }
}

// An answer of the engine, of a run behind it or of a command is shown as the main prompt of its
// number: each number means one thing, so no two answers share a number or a text, none shows a
// placeholder, and the runs answer only with the engine's answers.
TEST(ShippedPrompts, EveryAnswerHasOneNumberAndItsOwnText) {
  InstallShippedPrompts();
  std::map<int, std::wstring> textOfAnswer;
  std::map<std::wstring, int> answerOfText;
  for (const ReditAnswer answer : kReditAnswers) {
    const std::wstring text = answer == kReditDone ? L"" : PromptText(answer);
    EXPECT_TRUE(textOfAnswer.emplace(answer, text).second) << "answer " << answer << " listed twice";
    if (answer == kReditDone) continue;
    EXPECT_NE(text, kPlaceholder) << "answer " << answer;
    EXPECT_FALSE(text.empty()) << "answer " << answer;
    const auto [other, fresh] = answerOfText.emplace(text, answer);
    EXPECT_TRUE(fresh) << "answers " << other->second << " and " << answer << " share their text";
  }
  for (const int answer : kR2vAnswers) {
    EXPECT_TRUE(textOfAnswer.contains(answer)) << "run answer " << answer << " is no engine answer";
  }
  EXPECT_NE(kR2vNothing, kReditNoImage);
}

}  // namespace

}  // namespace frame_shipped_prompts_test
