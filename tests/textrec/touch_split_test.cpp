#include "raster/textrec/touch_split.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "raster/textrec/icr_classifier.h"
#include "raster/textrec/textrec_memory.h"
#include "tests/textrec/glyph_raster.h"
#include "tests/textrec/touch_fixtures.h"

namespace textrec_touch_split_test {

namespace fs = std::filesystem;

namespace {

class TouchSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("touch_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    textTouchInit(nullptr, nullptr);
    fs::remove_all(dir_);
  }
  std::string Write(const char* name, const std::string& text) {
    std::ofstream((dir_ / name).string()) << text;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

TEST_F(TouchSplit, FeaturesOfAComponentThirtyWideAndTwentyHigh) {
  auto d = std::make_unique<TouchBitmap>();
  d->cols = 30;
  d->rows = 20;
  for (int x = 0; x < 30; ++x) {
    if (x == 10) continue;  // an empty column
    for (int y = 5; y < 20; ++y) d->cells[x][y] = 1;
  }
  TouchReference f{};
  touchFeatures(*d, &f);
  EXPECT_EQ(f.count, 26);
  EXPECT_DOUBLE_EQ(f.stepsize, 30.0 / 26);
  // Frame 9 looks at column round(9 x 30 / 26) = 10, the empty one.
  const TouchFrame& empty = f.frames[9];
  EXPECT_EQ(empty.rho, 0);
  EXPECT_EQ(empty.max, 0);
  EXPECT_EQ(empty.min, 1);
  EXPECT_EQ(empty.md, 0.5);
  const TouchFrame& full = f.frames[0];
  EXPECT_DOUBLE_EQ(full.max, 1 - 5.0 / 20);
  EXPECT_DOUBLE_EQ(full.min, 0);
  EXPECT_DOUBLE_EQ(full.rho, 15 / (0.75 * 20));
}

TEST_F(TouchSplit, ReferenceAndConfigurationFiles) {
  EXPECT_EQ(textTouchInit(nullptr, Write("empty.srf", "").c_str()), 1);
  EXPECT_FALSE(touchSplittingOn());
  EXPECT_EQ(textTouchInit(nullptr, Write("nodash.srf", " id: 'a'\n|**\n\n").c_str()), 1);
  EXPECT_EQ(textTouchInit(nullptr, (dir_ / "missing.srf").c_str()), 1);

  Drawing bar;
  bar.width = 3;
  bar.height = 6;
  bar.cells.assign(18, 1);
  Drawing blank = bar;
  blank.cells.assign(18, 0);
  // The second entry's dash line directly follows the first entry's rows: it is not read; an
  // entry without black cells is skipped.
  std::string first = SrfEntry(bar, "l");
  first.pop_back();
  const std::string srf = Write("refs.srf", first + SrfEntry(bar, "i") + SrfEntry(blank, "x") +
                                                SrfEntry(bar, "averyveryverylongname"));
  const std::string cfg = Write("jovtext.cfg", "0.25\n2.5\n");
  EXPECT_EQ(textTouchInit(cfg.c_str(), srf.c_str()), 0);
  EXPECT_TRUE(touchSplittingOn());
  EXPECT_EQ(touchReferenceCount(), 2);
  EXPECT_EQ(touchLevelPenalty(), 0.25);
  EXPECT_EQ(touchMoveWeight(), 2.5);
  // A line that is not a finite number leaves both values.
  for (const char* text : {"0.7\nnot a number\n", "nan\n2.5\n", "0.7\ninf\n", "0.7\n-inf\n"}) {
    SCOPED_TRACE(text);
    const std::string bad = Write("bad.cfg", text);
    EXPECT_EQ(textTouchInit(bad.c_str(), srf.c_str()), 0);
    EXPECT_EQ(touchLevelPenalty(), 0.25);
    EXPECT_EQ(touchMoveWeight(), 2.5);
  }
  EXPECT_EQ(textTouchInit(cfg.c_str(), ""), 1);
  EXPECT_FALSE(touchSplittingOn());
}

TextChar* Components(const Drawing& d) {
  TPicture* p = ToPicture(d);
  TextChar* list = nullptr;
  textFindCharacters(p, &list);
  FreeTPicture(p);
  return list;
}

std::string Box(const TextBox& b) {
  return std::to_string(b.xmin) + ".." + std::to_string(b.xmax) + " x " + std::to_string(b.ymin) +
         ".." + std::to_string(b.ymax);
}

TEST_F(TouchSplit, RenderedRnSplitsIntoItsLetters) {
  const std::string font = FontPath("DejaVu Serif");
  if (font.empty()) GTEST_SKIP() << "DejaVu Serif is not installed";
  const Drawing r = RenderText(font, 40, "r", 0, 0);
  const Drawing n = RenderText(font, 40, "n", 0, 0);
  const Drawing m = RenderText(font, 40, "m", 0, 0);
  const std::string srf =
      Write("jovtext.srf", SrfEntry(r, "r") + SrfEntry(n, "n") + SrfEntry(m, "m"));
  ASSERT_EQ(textTouchInit(nullptr, srf.c_str()), 0);
  const Drawing rn = TouchingText(font, 40, "rn");
  ASSERT_GT(rn.width, 0) << "the letters never touched";
  TextChar* list = Components(rn);
  ASSERT_EQ(textSplitTouching(&list, 200, 0), 1);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(list->next->next, nullptr);
  // The cut lies where the r ends and the n begins, within a few columns.
  const TextBox left = textCharacterBox(*list), right = textCharacterBox(*list->next);
  EXPECT_NEAR(left.xmax, rn.boxes[0].xmax, 3);
  EXPECT_NEAR(right.xmin, rn.boxes[1].xmin, 3);
  EXPECT_EQ(right.xmax, rn.boxes[1].xmax);
  // Small and tall candidates are left whole.
  ASSERT_EQ(textSplitTouching(&list, 4, 0), 1);
  textFreeCharacters(list);
}

// Turned text is cut along its own direction against the upright references, with its
// orientation configured alone or among all four; the pieces follow in reading order.
TEST_F(TouchSplit, TurnedRnSplitsAlongItsLine) {
  const std::string font = FontPath("DejaVu Serif");
  if (font.empty()) GTEST_SKIP() << "DejaVu Serif is not installed";
  std::string refs;
  for (const char* letter : {"r", "n", "m", "u"}) {
    refs += SrfEntry(RenderText(font, 40, letter, 0, 0), letter);
  }
  ASSERT_EQ(textTouchInit(nullptr, Write("jovtext.srf", refs).c_str()), 0);
  const Drawing upright = TouchingText(font, 40, "rn");
  ASSERT_GT(upright.width, 0) << "the letters never touched";
  const std::int16_t all[] = {0, 90, 180, 270};
  for (int turns = 1; turns <= 3; ++turns) {
    const std::int16_t angle = std::int16_t(360 - 90 * turns);
    const Drawing turned = TurnClockwise(upright, turns);
    for (const bool alone : {true, false}) {
      SCOPED_TRACE("turned " + std::to_string(angle) + (alone ? " alone" : " among four"));
      ASSERT_EQ(alone ? icrInit(&angle, 1) : icrInit(all, 4), 1);
      TextChar* list = Components(turned);
      ASSERT_EQ(textSplitTouching(&list, 200, 0, icrOrientations()), 1);
      int pieces = 0;
      for (TextChar* c = list; c != nullptr; c = c->next) ++pieces;
      ASSERT_EQ(pieces, 2);
      for (int k = 0; k < 2; ++k) {
        const TextBox got = textCharacterBox(k == 0 ? *list : *list->next);
        const GlyphBox& want = turned.boxes[std::size_t(k)];
        SCOPED_TRACE(std::string("piece ") + want.ch + " " + Box(got));
        EXPECT_NEAR(got.xmin, want.xmin, 3);
        EXPECT_NEAR(got.xmax, want.xmax, 3);
        EXPECT_NEAR(got.ymin, want.ymin, 3);
        EXPECT_NEAR(got.ymax, want.ymax, 3);
      }
      textFreeCharacters(list);
    }
  }
  icrInit(nullptr, 0);
}

// A letter too tall to be a candidate upright is no candidate turned either: with upright and
// turned orientations configured it stays whole instead of being cut across its height.
TEST_F(TouchSplit, LettersTooTallToCutUprightStayWholeAmongTurnedOrientations) {
  const std::string font = FontPath("DejaVu Serif");
  if (font.empty()) GTEST_SKIP() << "DejaVu Serif is not installed";
  const int pixels = 96;
  std::string refs;
  for (const char* letter : {"r", "n", "m", "u", "l", "i", "o"}) {
    refs += SrfEntry(RenderText(font, pixels, letter, 0, 0), letter);
  }
  ASSERT_EQ(textTouchInit(nullptr, Write("jovtext.srf", refs).c_str()), 0);
  const std::int16_t angles[] = {0, 90};
  ASSERT_EQ(icrInit(angles, 2), 1);
  for (const char* letter : {"k", "b"}) {
    SCOPED_TRACE(letter);
    TextChar* list = Components(RenderText(font, pixels, letter));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(textCharacterBox(*list).ymax - textCharacterBox(*list).ymin, kTouchRows);
    ASSERT_EQ(textSplitTouching(&list, 400, 2, icrOrientations()), 1);
    EXPECT_EQ(list->next, nullptr);
    textFreeCharacters(list);
  }
  icrInit(nullptr, 0);
}

TEST_F(TouchSplit, LettersAndDigitsOfAFontAllLoad) {
  const std::string font = FontPath("DejaVu Sans");
  if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::string glyphs = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string srf = (dir_ / "jovtext.srf").string();
  ASSERT_TRUE(WriteSrfFile(font, 24, glyphs, srf));
  ASSERT_EQ(textTouchInit(nullptr, srf.c_str()), 0);
  EXPECT_EQ(touchReferenceCount(), int(glyphs.size()));
}

}  // namespace

}  // namespace textrec_touch_split_test
