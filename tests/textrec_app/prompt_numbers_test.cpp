// Every prompt that the joining passes, the rasterization of vectors and text, and text
// recognition show or read (the committed list data/prompt_numbers.txt) has a text of its own in
// the prompt files the support build encodes: a line of its number that is not marked unused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace textrec_app_prompt_numbers_test {

namespace fs = std::filesystem;

namespace {

const fs::path kPrompts = fs::path(JOV_SOURCE_TESTS_DIR) / ".." / "support" / "prompts";
const fs::path kNumbers = fs::path(JOV_SOURCE_TESTS_DIR) / "textrec_app" / "data" / "prompt_numbers.txt";

// Number -> text of a prompt file ("number<TAB>text" lines; "#" lines are comments).
std::map<int, std::string> ReadPromptFile(const fs::path& path) {
  std::map<int, std::string> texts;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    texts[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
  }
  return texts;
}

}  // namespace

TEST(PromptNumbers, EveryPromptShownHasATextInThePromptFiles) {
  const std::map<std::string, std::map<int, std::string>> tables = {
      {"main", ReadPromptFile(kPrompts / "main.tsv")},
      {"dialog", ReadPromptFile(kPrompts / "dialog.tsv")}};
  ASSERT_FALSE(tables.at("main").empty());
  ASSERT_FALSE(tables.at("dialog").empty());
  std::ifstream in(kNumbers);
  ASSERT_TRUE(in) << kNumbers;
  std::string line;
  int listed = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string table;
    int number = -1;
    fields >> table >> number;
    ASSERT_TRUE(tables.count(table) == 1 && number >= 0) << "bad line: " << line;
    ++listed;
    const auto& texts = tables.at(table);
    const auto found = texts.find(number);
    if (found == texts.end()) {
      ADD_FAILURE() << table << " prompt " << number << " has no line";
    } else {
      EXPECT_NE(found->second, "(unused)") << table << " prompt " << number << " has no text";
    }
  }
  EXPECT_GT(listed, 200);
}

}  // namespace textrec_app_prompt_numbers_test
