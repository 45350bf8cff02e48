// Reading prompt files: the stored-complement coding, the '$' header, texts between bars, the
// entry limit, two-byte code pages and the lookups.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frame/prompt_table.h"

namespace frame_prompt_table_test {

namespace {

// A prompt file's bytes from decoded text: every byte complemented, except those listed as
// stored raw (a stored 0xE5).
std::vector<unsigned char> Stored(const std::string& decoded) {
  std::vector<unsigned char> bytes;
  for (char character : decoded) bytes.push_back(static_cast<unsigned char>(255 - static_cast<unsigned char>(character)));
  return bytes;
}

std::unique_ptr<PromptTable> Read(std::vector<unsigned char> bytes,
                                  const CodePageInfo& codePage = ActiveCodePageInfo()) {
  if (bytes.empty()) bytes.push_back(0);  // fmemopen wants a buffer; the test never reads it
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  EXPECT_NE(file, nullptr);
  std::unique_ptr<PromptTable> table = ReadPromptTable(file, codePage);
  std::fclose(file);
  return table;
}

std::vector<std::wstring> Texts(const std::unique_ptr<PromptTable>& table) {
  return table ? table->texts : std::vector<std::wstring>{L"<no table>"};
}

TEST(PromptFile, DecodingTable) {
  struct Case {
    const char* what;
    std::string decoded;
    std::vector<std::wstring> texts;
  };
  const std::vector<Case> cases = {
      {"header, then two entries with text between them ignored",
       "$ header\n$ second\n0|abc|\n1|def|\n", {L"abc", L"def"}},
      {"adjacent bar pairs", "$\n|abc||def|", {L"abc", L"def"}},
      {"header lines only, the last without a newline", "$ one\n$ two", {}},
      {"an entry not closed before the end is dropped", "$\n|abc|\n|unclosed", {L"abc"}},
      {"an empty entry", "$\n|||x|", {L"", L"x"}},
      {"a zero byte ends the text", std::string("$\n|ab\0c|", 8), {L"ab"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(Read(Stored(c.decoded))), c.texts) << c.what;
  }
}

TEST(PromptFile, RefusesFilesNotStartingWithDollar) {
  EXPECT_EQ(Read(Stored("|abc|")), nullptr);
  EXPECT_EQ(Read(std::vector<unsigned char>{'$', '\n'}), nullptr) << "uncoded text";
  EXPECT_EQ(Read({}), nullptr) << "empty file";
}

TEST(PromptFile, StoredE5StandsForItselfOnlyInsideEntries) {
  std::vector<unsigned char> bytes = Stored("$\n|a");
  bytes.push_back(0xE5);
  const std::vector<unsigned char> rest = Stored("b|");
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  EXPECT_EQ(Texts(Read(bytes)), std::vector<std::wstring>({L"a\u00E5b"}));

  // Before an entry a stored 0xE5 is complemented like every byte (0x1A), so it opens nothing.
  std::vector<unsigned char> outside = Stored("$\n");
  outside.push_back(0xE5);
  const std::vector<unsigned char> entry = Stored("|x|");
  outside.insert(outside.end(), entry.begin(), entry.end());
  EXPECT_EQ(Texts(Read(outside)), std::vector<std::wstring>({L"x"}));
}

TEST(PromptFile, EntryOf1024BytesIsTheLimit) {
  const std::string longest(1024, 'a');
  testing::internal::CaptureStderr();
  EXPECT_EQ(Texts(Read(Stored("$\n|" + longest + "|"))), std::vector<std::wstring>({std::wstring(1024, L'a')}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  testing::internal::CaptureStderr();
  const std::unique_ptr<PromptTable> table = Read(Stored("$\n|first|\n|" + longest + "b|\n|after|"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Prompt error, prompt too many characters\n");
  EXPECT_EQ(Texts(table), std::vector<std::wstring>({L"first"})) << "reading ends at the long entry";
  EXPECT_STREQ(PromptTableText(table.get(), 1), L"Prompt out of range of table!");
}

TEST(PromptFile, TwoByteCharacterKeepsATrailByteThatLooksLikeABar) {
  CodePageInfo twoByte;
  twoByte.maxCharSize = 2;
  twoByte.leadByteRanges[0] = 0x81;
  twoByte.leadByteRanges[1] = 0x9F;
  const std::string decoded = std::string("$\n|x") + '\x81' + "|y|";
  const std::unique_ptr<PromptTable> table = Read(Stored(decoded), twoByte);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->count(), 1);
  EXPECT_EQ(table->texts[0].size(), 4u) << "x, the pair and y";
  EXPECT_EQ(table->texts[0][2], L'|');
  // The same bytes in a single-byte code page end the entry at the bar.
  EXPECT_EQ(Read(Stored(decoded))->count(), 1);
  EXPECT_EQ(Read(Stored(decoded))->texts[0].size(), 2u);
}

TEST(PromptFile, Lookups) {
  const std::unique_ptr<PromptTable> table = Read(Stored("$\n|zero||one||two|"));
  EXPECT_STREQ(PromptTableText(nullptr, 0), L"Prompt Table non-existent!");
  EXPECT_STREQ(PromptTableText(table.get(), 2), L"two");
  EXPECT_STREQ(PromptTableText(table.get(), 3), L"Prompt out of range of table!");
  EXPECT_STREQ(PromptTableText(table.get(), -1), L"Prompt out of range of table!");
}

TEST(PromptFile, NewlineEscapesBecomeNewlineAndBlank) {
  wchar_t text[] = L"a\\nb\\\\nc\\";
  EXPECT_STREQ(ExpandNewlineEscapes(text), L"a\n b\\\n c\\");
}

}  // namespace

}  // namespace frame_prompt_table_test
