// The committed fixtures of tests/data/textrec, the code that makes them, and their reading
// through the recognition core's own readers.
//
// To make them again (after changing what they hold):
//   TEXTREC_WRITE_FIXTURES=1 textrec_tests --gtest_filter='TextrecFixtureFiles.*'
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "raster/textrec/icr_classifier.h"
#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/text_characters.h"
#include "raster/textrec/text_convert.h"
#include "raster/textrec/touch_split.h"
#include "raster/textrec/word_dictionary.h"
#include "tests/textrec/glyph_raster.h"
#include "tests/textrec/icr_trainer.h"
#include "tests/textrec/touch_fixtures.h"

namespace textrec_fixture_files_test {

namespace fs = std::filesystem;

namespace {

const fs::path kCommitted = fs::path(JOV_TEST_DATA_DIR) / "textrec";

// Drawing words, a line of three digit-class escapes followed by a rest that is ignored, and a
// line of blanks and a tab.
const char* const kPoolWords =
    "OCEAN\nHELLO\nRIVER\n  \\d\\d\\d  rest of the line\n \t \nsteel\nscale\nlevel\n"
    "outlet\nrevision\nNorth\nRoad\nSheet\nTitle\nwould\ntheir\n";
const char* const kTrainingWords = "Main\nN\\d\n";
// The bars, whose size-normalised patterns are alike: l, I, the stem of i and the vertical bar;
// the blanks are dropped when read, 150 counts as 100 and other kinds are ignored.
const char* const kConfusions =
    "S(l,I)=100\nS(i,l)=100\nS(i,I)=100\nS ( l , | ) = 100\nS(i,|)=100\nS(I,1)=95\n"
    "S(0,o)=150\nREM other kinds are ignored\n";
const char* const kTouchTuning = "0.5\n1.2\n";

// The touching pairs and the letters of their references, in DejaVu Serif at 40 pixels.
const char* const kPairs[] = {"rn", "AB"};
const std::string kReferenceLetters = "rnmAB";
constexpr int kPairPixels = 40;

// The ICR font: DejaVu Sans at 41 pixels (10 pt at 300 dpi), and a line read with it.
const std::string kIcrAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kIcrPixels = 41;
const char* const kLineText = "North Road 42";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return bool(out);
}

// The fonts the fixtures are made from; empty when one is not installed.
struct FixtureFonts {
  std::string serif = FontPath("DejaVu Serif");
  std::string sans = FontPath("DejaVu Sans");
  bool installed() const { return !serif.empty() && !sans.empty(); }
};

// Writes every fixture into dir; false with the reason when one cannot be made.
bool WriteFixtures(const FixtureFonts& fonts, const fs::path& dir, std::string* why) {
  const std::string& serif = fonts.serif;
  const std::string& sans = fonts.sans;
  fs::create_directories(dir);
  bool ok = WriteText(dir / "words.dic", kPoolWords) &&
            WriteText(dir / "training.dic", kTrainingWords) &&
            WriteText(dir / "confusions.sim", kConfusions) &&
            WriteText(dir / "jovtext.cfg", kTouchTuning) &&
            WriteSrfFile(serif, kPairPixels, kReferenceLetters, (dir / "jovtext.srf").string());
  for (const char* pair : kPairs) {
    const Drawing d = TouchingText(serif, kPairPixels, pair);
    if (d.cells.empty()) {
      *why = std::string(pair) + " never touches";
      return false;
    }
    std::ostringstream boxes;
    for (const GlyphBox& b : d.boxes) boxes << b.ch << " " << b.xmin << " " << b.xmax << "\n";
    ok = ok && WritePbm(d, (dir / (std::string(pair) + ".pbm")).string()) &&
         WriteText(dir / (std::string(pair) + ".box"), boxes.str());
  }
  ok = ok && TrainIcrFontFile(sans, {kIcrPixels}, kIcrAlphabet, false,
                              (dir / "dejavusans41.icr").string()) &&
       WritePbm(RenderText(sans, kIcrPixels, kLineText), (dir / "line.pbm").string()) &&
       WriteText(dir / "line.txt", std::string(kLineText) + "\n");
  if (!ok) *why = "a file of " + dir.string() + " could not be written";
  return ok;
}

const char* const kFixtureNames[] = {"words.dic", "training.dic", "confusions.sim", "jovtext.cfg",
                                     "jovtext.srf", "rn.pbm",     "rn.box",         "AB.pbm",
                                     "AB.box",      "line.pbm",   "line.txt",       "dejavusans41.icr"};

// The generator, run again, makes the committed files (an ICR font file's header holds four
// random words, so those files are compared from their first record on).
TEST(TextrecFixtureFiles, TheGeneratorMakesTheCommittedFiles) {
  const FixtureFonts fonts;
  if (!fonts.installed()) GTEST_SKIP() << "DejaVu Sans and Serif are needed";
  std::string why;
  if (std::getenv("TEXTREC_WRITE_FIXTURES") != nullptr) {
    ASSERT_TRUE(WriteFixtures(fonts, kCommitted, &why)) << why;
  }
  const fs::path fresh = fs::path(::testing::TempDir()) / "textrec_fixtures";
  fs::remove_all(fresh);
  ASSERT_TRUE(WriteFixtures(fonts, fresh, &why)) << why;
  for (const char* name : kFixtureNames) {
    std::string made = ReadAll(fresh / name), committed = ReadAll(kCommitted / name);
    ASSERT_FALSE(committed.empty()) << name << " is not committed";
    if (fs::path(name).extension() == ".icr") {
      made.erase(0, 20);
      committed.erase(0, 20);
    }
    EXPECT_TRUE(made == committed) << name << " differs from what its generator makes";
  }
  fs::remove_all(fresh);
}

class CommittedFixtures : public ::testing::Test {
 protected:
  void TearDown() override {
    textWordInit(0, nullptr, nullptr, -1, nullptr);
    textTouchInit(nullptr, nullptr);
  }
  // Loads the pool and the training dictionary, with or without the similarity file.
  int LoadDictionaries(bool withSimilarity) {
    std::string pool = (kCommitted / "words.dic").string();
    training_ = (fs::temp_directory_path() / ("training_" + std::to_string(::getpid()) + ".dic"))
                    .string();
    fs::copy_file(kCommitted / "training.dic", training_, fs::copy_options::overwrite_existing);
    char* names[] = {pool.data(), training_.data()};
    int flags[2] = {-1, -1};
    const std::string sim = (kCommitted / "confusions.sim").string();
    const int answer = textWordInit(2, names, flags, 1, withSimilarity ? sim.c_str() : nullptr);
    EXPECT_EQ(flags[0] + flags[1], 0);
    return answer;
  }
  std::string training_;
};

TEST_F(CommittedFixtures, DictionariesAndSimilarityFile) {
  struct Case {
    const char* word;
    bool withSimilarity;
    int similarity;
    const char* best;
  } cases[] = {
      {"0CEAN", false, 100, "OCEAN"},   // digit zero for letter O costs nothing by default
      {"HELL0.", false, 100, "HELLO."}, // the full stop is kept, at 0.1
      {"123", false, 100, "123"},       // three digit classes
      {"N7", false, 100, "N7"},         // a class word of the training dictionary
      {"steeI", false, 82, "steel"},    // a capital I for l costs 90 by default
      {"steeI", true, 100, "steel"},    // and nothing with the similarity file
      {"revIsIon", true, 100, "revision"},
      {"scaIe", true, 100, "scale"},
      // Against the digit-class word, R is dropped (100) and O, A and D become their nearest
      // digits 0, 4 and 0 (0, 50 and 30): 100 - 180 / 4.
      {"ROAD", true, 55, "040"},
  };
  for (bool withSimilarity : {false, true}) {
    textWordInit(0, nullptr, nullptr, -1, nullptr);
    ASSERT_EQ(LoadDictionaries(withSimilarity), 0);
    EXPECT_EQ(wordTrainingName(), training_);
    for (const Case& c : cases) {
      if (c.withSimilarity != withSimilarity) continue;
      std::string best;
      EXPECT_EQ(wordBestMatch(c.word, best), c.similarity) << c.word;
      EXPECT_EQ(best, c.best) << c.word;
    }
  }
  // Both directions of a named pair; a number above 100 counts as 100.
  EXPECT_FLOAT_EQ(wordEditDistance("I", "l", 1e9f, nullptr), 0.0f);
  EXPECT_FLOAT_EQ(wordEditDistance("o", "0", 1e9f, nullptr), 0.0f);
  EXPECT_FLOAT_EQ(wordEditDistance("1", "I", 1e9f, nullptr), 5.0f);
  fs::remove(training_);
}

TEST_F(CommittedFixtures, TouchingPairsSplitAgainstTheReferenceFile) {
  const std::string cfg = (kCommitted / "jovtext.cfg").string();
  const std::string srf = (kCommitted / "jovtext.srf").string();
  ASSERT_EQ(textTouchInit(cfg.c_str(), srf.c_str()), 0);
  EXPECT_EQ(touchReferenceCount(), int(kReferenceLetters.size()));
  EXPECT_EQ(touchLevelPenalty(), 0.5);
  EXPECT_EQ(touchMoveWeight(), 1.2);
  for (const char* pair : kPairs) {
    const Drawing d = ReadPbm((kCommitted / (std::string(pair) + ".pbm")).string());
    ASSERT_FALSE(d.cells.empty()) << pair;
    std::ifstream boxes(kCommitted / (std::string(pair) + ".box"));
    char ch;
    int firstMax = 0, secondMin = 0, secondMax = 0, skip;
    boxes >> ch >> skip >> firstMax >> ch >> secondMin >> secondMax;
    TPicture* p = ToPicture(d);
    TextChar* list = nullptr;
    ASSERT_EQ(textFindCharacters(p, &list), 1);
    FreeTPicture(p);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->next, nullptr) << pair << " is not one component";
    ASSERT_EQ(textSplitTouching(&list, 200, 0), 1);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr) << pair << " was not split";
    EXPECT_EQ(list->next->next, nullptr) << pair;
    const TextBox left = textCharacterBox(*list), right = textCharacterBox(*list->next);
    EXPECT_NEAR(left.xmax, firstMax, 3) << pair;
    EXPECT_NEAR(right.xmin, secondMin, 3) << pair;
    EXPECT_EQ(right.xmax, secondMax) << pair;
    textFreeCharacters(list);
  }
}

std::string lineRead;
void CollectLine(int count, char** strings, double*, geoPoint*, int, int) {
  for (int i = 0; i < count; ++i) lineRead += strings[i];
}

TEST_F(CommittedFixtures, TheIcrFontReadsTheRenderedLine) {
  int id = 0, chars = 0, detail = -1;
  ASSERT_EQ(icrOpen((kCommitted / "dejavusans41.icr").c_str(), &id, &chars, &detail), 0);
  EXPECT_EQ(detail, 0);
  // One pattern per character, and the dots of i and j without text.
  EXPECT_EQ(chars, int(kIcrAlphabet.size()) + 2);
  // Every pattern reports the text size of the line: the height of the capital H.
  const IcrPattern* h = nullptr;
  for (const IcrPattern* t = icrFontSets()->patterns; t != nullptr; t = t->next) {
    if (t->id[0] == 'H') h = t;
  }
  ASSERT_NE(h, nullptr);
  for (const IcrPattern* t = icrFontSets()->patterns; t != nullptr; t = t->next) {
    EXPECT_EQ(t->size, h->gsize) << t->id[0];
  }
  const std::int16_t upright[] = {0};
  ASSERT_EQ(icrInit(upright, 1), 1);
  const Drawing d = ReadPbm((kCommitted / "line.pbm").string());
  ASSERT_FALSE(d.cells.empty());
  TPicture* p = ToPicture(d);
  reditTextConvert r{};
  r.char_alignment = 20;
  r.spacesize = 0.5;
  r.callback = reinterpret_cast<ReditTextCallback>(CollectLine);
  r.maxSpaces = 3;
  r.minCharSize = 2;
  r.maxCharSize = 200;
  lineRead.clear();
  EXPECT_EQ(textConvert(p, &r), 1);
  FreeTPicture(p);
  std::string truth = ReadAll(kCommitted / "line.txt");
  truth.pop_back();
  EXPECT_EQ(lineRead, truth);
  icrClose(&id);
}

}  // namespace

}  // namespace textrec_fixture_files_test
