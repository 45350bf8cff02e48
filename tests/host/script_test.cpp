#include "platform/host/editor/script.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/host_script_input.h"
#include "platform/host/editor/editor_directives.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "tests/support/fuzz_corpus.h"

namespace host_script_test {

namespace {

struct Refusal {
  const char* bytes;
  int line;
  const char* message;
};

TEST(HostScript, RefusalsNameTheirLine) {
  jovhost::RegisterEditorDirectives();
  const Refusal cases[] = {
      {"ASK\n@frobnicate x\n", 2, "unknown directive @frobnicate"},
      {"; note\n\nA\xff\n", 3, "line is not UTF-8 text"},
      {"\xEF\xBF\xBD ok\n\xEF\xBF\xBD\xC3\n", 2, "line is not UTF-8 text"},
      {"A\nB\0C\n", 2, "NUL byte in a text line"},
      {"@echo \"open\n", 1, "@echo: unterminated quoted argument"},
      {"@echo \"a\"b\n", 1, "@echo: text after a closing quote"},
  };
  for (const Refusal& c : cases) {
    std::string bytes(c.bytes, std::char_traits<char>::length(c.bytes));
    if (std::string(c.message).find("NUL") != std::string::npos)
      bytes = std::string("A\nB\0C\n", 6);
    jovhost::Script script;
    jovhost::ScriptError error;
    EXPECT_FALSE(jovhost::ParseScript("s.jvs", bytes, script, error)) << c.message;
    EXPECT_EQ(error.text(), "s.jvs:" + std::to_string(c.line) + ": " + c.message);
  }
}

TEST(HostScript, LinesCommentsAndDirectives) {
  jovhost::RegisterEditorDirectives();
  jovhost::Script script;
  jovhost::ScriptError error;
  std::string bytes = "\xEF\xBB\xBFTASK\r\n; comment\n@1,2\n\n@echo \"a \\\"b\\\" c\" d\n";
  ASSERT_TRUE(jovhost::ParseScript("s.jvs", bytes, script, error)) << error.text();
  ASSERT_EQ(script.lines.size(), 4u);
  EXPECT_EQ(script.lines[0].text, L"TASK");
  EXPECT_EQ(script.lines[1].number, 3);
  EXPECT_FALSE(jovhost::IsDirectiveLine(script.lines[1].text));  // a relative point
  EXPECT_EQ(script.lines[2].text, L"");
  std::string name;
  std::vector<std::wstring> words;
  std::string why;
  ASSERT_TRUE(jovhost::SplitDirective(script.lines[3].text, name, words, why));
  EXPECT_EQ(name, "echo");
  EXPECT_EQ(words, (std::vector<std::wstring>{L"a \"b\" c", L"d"}));
  std::string longLine(jovhost::kMaxScriptLine + 1, 'x');
  EXPECT_FALSE(jovhost::ParseScript("s.jvs", longLine, script, error));
}

// A directive that throws ends the script with its message, as one that reports a failure does,
// and the host goes on.
TEST(HostScript, ThrowingDirectiveFailsTheScript) {
  jovhost::RegisterScriptDirective(
      "throwing", {[](const std::vector<std::wstring>&, std::string&) -> bool {
                     throw std::runtime_error("cannot convert the name");
                   },
                   false, "@throwing"});
  jovhost::Script script;
  jovhost::ScriptError error;
  ASSERT_TRUE(jovhost::ParseScript("s.jvs", "; first\n@throwing\n", script, error)) << error.text();
  EXPECT_FALSE(jovhost::RunScript(script, error));
  EXPECT_EQ(error.text(), "s.jvs:2: @throwing: cannot convert the name");
}

TEST(HostScript, FuzzCorpusReplays) { ReplayFuzzCorpus("host_script", ReadHostScript); }

}  // namespace

}  // namespace host_script_test
