#include "raster/textrec/word_dictionary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace textrec_word_dictionary_test {

namespace fs = std::filesystem;

namespace {

class WordDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("words_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    textWordInit(0, nullptr, nullptr, -1, nullptr);
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  std::string Write(const char* name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << text;
    return path.string();
  }
  // Loads the dictionaries (the one at trainIndex for training); the answer.
  int Load(std::vector<std::string> names, int trainIndex = -1, const std::string& sim = "",
           std::vector<int>* flags = nullptr) {
    std::vector<char*> list;
    for (auto& n : names) list.push_back(n.data());
    std::vector<int> errors(names.size(), -1);
    const int answer = textWordInit(int(list.size()), list.data(), errors.data(), trainIndex,
                                    sim.empty() ? nullptr : sim.c_str());
    if (flags != nullptr) *flags = errors;
    return answer;
  }
  fs::path dir_;
};

TEST_F(WordDictionary, ConfusedCharactersAndPunctuation) {
  ASSERT_EQ(Load({Write("pool.txt", "OCEAN\nHELLO\n  \\d\\d\\d  rest of line\n\t\nRIVER\n")}), 0);
  struct Case {
    const char* word;
    int similarity;
    const char* best;
  } cases[] = {
      {"0CEAN", 100, "OCEAN"},                         // digit zero against letter O costs nothing
      {"HELL0.", 100, "HELLO."}, {"123", 100, "123"},  // three digit classes
      {"OCEAN", 100, "OCEAN"},                         // exact
      {"R1VER", 98, "RIVER"},                          // 10 over five letters
  };
  for (const Case& c : cases) {
    std::string best;
    EXPECT_EQ(wordBestMatch(c.word, best), c.similarity) << c.word;
    EXPECT_EQ(best, c.best) << c.word;
  }
  std::string matched;
  EXPECT_FLOAT_EQ(wordEditDistance("HELL0", "HELLO", 1e9f, &matched), 0.0f);
  EXPECT_FLOAT_EQ(wordEditDistance("|", "I", 1e9f, &matched), 0.0f);
  EXPECT_FLOAT_EQ(wordEditDistance("I", "|", 1e9f, &matched), 90.0f);
  // A pool word four characters longer is never proposed.
  textWordInit(0, nullptr, nullptr, -1, nullptr);
  ASSERT_EQ(Load({Write("long.txt", "ABCDEFGH\n")}), 0);
  std::string best;
  wordBestMatch("ABCD", best);
  EXPECT_EQ(best, "ABCD");
}

TEST_F(WordDictionary, SimilarityFileSetsCosts) {
  const std::string sim = Write("sim.txt", "S ( a , b ) = 75\nD(\\c)=100\nI(x)=150\nX(q)=5\n");
  ASSERT_EQ(Load({Write("d.txt", "word\n")}, -1, sim), 0);
  EXPECT_FLOAT_EQ(wordEditDistance("a", "b", 1e9f, nullptr), 25.0f);
  EXPECT_FLOAT_EQ(wordEditDistance("b", "a", 1e9f, nullptr), 25.0f);
  EXPECT_FLOAT_EQ(wordEditDistance("abc", "", 1e9f, nullptr), 0.0f);  // deletions free
  EXPECT_FLOAT_EQ(wordEditDistance("", "x", 1e9f, nullptr), 0.0f);    // 150 taken as 100
  EXPECT_FLOAT_EQ(wordEditDistance("", "y", 1e9f, nullptr), 100.0f);
  // Without a file the defaults hold again.
  ASSERT_EQ(Load({Write("d.txt", "word\n")}, -1, (dir_ / "none").string()), 0);
  EXPECT_FLOAT_EQ(wordEditDistance("a", "b", 1e9f, nullptr), 90.0f);
}

TEST_F(WordDictionary, ListsAreNotReadTwiceAndMissingFilesAreFlagged) {
  const std::string pool = Write("pool.txt", "OCEAN\n");
  const std::string missing = (dir_ / "missing.txt").string();
  std::vector<int> flags;
  EXPECT_EQ(Load({pool, missing}, -1, "", &flags), 1);
  EXPECT_EQ(flags, (std::vector<int>{0, 1}));
  EXPECT_FALSE(fs::exists(missing));  // loading never creates a dictionary
  // The same list again reads nothing: the removed pool file goes unnoticed and the failed
  // name is not retried.
  fs::remove(pool);
  EXPECT_EQ(Load({pool, missing}, -1, "", &flags), 0);
  std::string best;
  EXPECT_EQ(wordBestMatch("OCEAN", best), 100);
}

TEST_F(WordDictionary, TrainingAddsWordsOnceAndSavesThemSafely) {
  const std::string training = (dir_ / "train.txt").string();
  ASSERT_EQ(Load({training}, 0), 0);  // a missing training dictionary starts empty
  EXPECT_EQ(wordTrainingName(), training);
  EXPECT_EQ(wordAddTraining("Main.", training), 1);
  EXPECT_EQ(wordAddTraining("Main", training), 1);
  EXPECT_EQ(wordAddTraining("N\\d", training), 1);
  int words = -1;
  ASSERT_EQ(textWordSave(&words), 0);
  EXPECT_EQ(words, 2);
  std::ifstream in(training);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "Main\nN\\d\n");
  std::string best;
  EXPECT_EQ(wordBestMatch("N7", best), 100);

  // A save that cannot complete keeps the words and the old file: with a regular file where the
  // dictionary's folder was, nothing can be made beside the dictionary (permissions would not
  // stop the superuser).
  EXPECT_EQ(wordAddTraining("Other", training), 1);
  const fs::path away = dir_.string() + ".away";
  fs::rename(dir_, away);
  std::ofstream(dir_) << "in the way";
  EXPECT_EQ(textWordSave(&words), 1);
  fs::remove(dir_);
  fs::rename(away, dir_);
  std::ifstream again(training);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), "Main\nN\\d\n");
  ASSERT_EQ(textWordSave(&words), 0);
  EXPECT_EQ(words, 3);
}

}  // namespace

}  // namespace textrec_word_dictionary_test
