// The encoder the build runs on the prompt sources: what it writes reads back through the prompt
// reader, and a source it cannot store faithfully stops the build with the line named.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "frame/prompt_table.h"
#include "tests/support/temp_file.h"

namespace frame_prompt_encoder_test {

namespace {

struct Encoded {
  int status;
  std::string errors;
  std::unique_ptr<PromptTable> table;
};

Encoded Encode(const std::string& source) {
  TempFile input(".tsv");
  TempFile output(".pmt");
  TempFile errors(".txt");
  std::remove(output.path().c_str());
  EXPECT_TRUE(WriteFileBytes(input.path(), std::vector<std::uint8_t>(source.begin(), source.end())));
  const std::string command = std::string(JOV_SUPPORT_DIR) + "/jov_prompt_encoder " + input.path() +
                              " " + output.path() + " 2>" + errors.path();
  Encoded result{std::system(command.c_str()), "", nullptr};
  const std::vector<std::uint8_t> message = ReadFileBytes(errors.path());
  result.errors.assign(message.begin(), message.end());
  if (std::FILE* file = std::fopen(output.path().c_str(), "rb")) {
    result.table = ReadPromptTableFile(file);
    std::fclose(file);
  }
  return result;
}

TEST(PromptEncoder, WritesWhatTheReaderReadsBack) {
  const Encoded encoded =
      Encode("# a comment\n0\tplain\n1\t\n2\tline\\nbreak\\ttab\\\\n\n3\t\xC3\xA5 and \xE2\x82\xAC\r\n");
  ASSERT_EQ(encoded.status, 0) << encoded.errors;
  ASSERT_NE(encoded.table, nullptr);
  EXPECT_EQ(encoded.table->texts,
            std::vector<std::wstring>({L"plain", L"", L"line\nbreak\ttab\\n", L"\u00E5 and \u20AC"}));
  const Encoded longest = Encode("0\t" + std::string(1024, 'x') + "\n");
  ASSERT_EQ(longest.status, 0) << longest.errors;
  EXPECT_EQ(longest.table->texts.at(0).size(), 1024u);
}

TEST(PromptEncoder, RefusesWhatAPromptFileCannotHold) {
  struct Case {
    std::string source;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"0\ta\n2\tb\n", ":2: number 2 where 1 is due"},
      {"1\ta\n", ":1: number 1 where 0 is due"},
      {"0 a\n", ":1: no TAB"},
      {"0\ta|b\n", ":1: text holds a '|'"},
      {"0\ta\x1A\n", ":1: text holds the byte 0x1A"},
      {"0\t\xCE\xA9\n", ":1: text has characters outside Windows-1252"},
      {"0\t\xC3\n", ":1: text is not UTF-8"},
      {"0\t" + std::string(1025, 'x') + "\n", ":1: text is longer than 1024 bytes"},
  };
  for (const Case& c : cases) {
    const Encoded encoded = Encode(c.source);
    EXPECT_NE(encoded.status, 0) << c.error;
    EXPECT_NE(encoded.errors.find(c.error), std::string::npos) << encoded.errors;
    EXPECT_EQ(encoded.table, nullptr) << "no file is left behind: " << c.error;
  }
}

}  // namespace

}  // namespace frame_prompt_encoder_test
