// The recognition commands through RasterEdit: the engine hands its selection to the core and
// keeps or restores it by the core's answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/text_convert.h"
#include "raster/textrec/textrec_entries.h"
#include "raster/textrec/textrec_memory.h"
#include "tests/rastedit/redit_scenario_support.h"
#include "tests/support/throwing_new.h"
#include "tests/textrec/glyph_raster.h"

namespace textrec_convert_text_engine_test {

namespace {

using namespace scenario;

std::vector<std::string> lines;
int callbacks = 0;

void Keep(int count, char** strings, double*, geoPoint*, int, int) {
  ++callbacks;
  for (int i = 0; i < count; ++i) lines.emplace_back(strings[i]);
}

int verifierCalls = 0;
int cancelAt = 0;
int rejectAt = 0;
int ScriptedVerifier(int, char* id, int, double*, double*, int, TextCanvasDraw context,
                     TextCanvasDraw character, int*) {
  ++verifierCalls;
  // The dialog draws the character and its surroundings.
  context(100, 100, [](int, int, int) {});
  character(100, 100, [](int, int, int) {});
  if (verifierCalls == cancelAt) return 0;
  if (verifierCalls == rejectAt) return -1;
  id[0] = 'x';
  return 1;
}

class ConvertTextCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = FontPath("DejaVu Sans");
    if (font_.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    ResetEngine();
    ReditBackends().textConvert = textrecConvert;
    ReditBackends().icrInit = textrecIcrInit;
    const Drawing d = RenderText(font_, 30, "AB C");
    // The text, and below it a free band for what is not text.
    picture_ = BitPicture(std::uint32_t(d.height + kBand), std::uint32_t(d.width));
    textRows_ = std::uint32_t(d.height);
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) picture_.set(x, y, d.cells[std::size_t(y * d.width + x)]);
    }
    Open();
    lines.clear();
    callbacks = verifierCalls = cancelAt = rejectAt = 0;
    record_ = reditTextConvert{};
    record_.char_alignment = 30;
    record_.spacesize = 0.5;
    record_.recogthresh = 50;
    record_.callback = reinterpret_cast<ReditTextCallback>(Keep);
    record_.maxSpaces = 4;
    record_.maxCharSize = 200;
    record_.ptrVerifyFunction = reinterpret_cast<ReditTextCallback>(ScriptedVerifier);
    ASSERT_EQ(SelectWindow(0, 0, picture_.columns - 1, picture_.rows - 1), 0);
  }
  void Open() {
    ShowOnCanvas(picture_.rows, picture_.columns);
    OpenLayer(0, picture_);
    std::int16_t angles[] = {0};
    reditICRInit init{angles, 1};
    ASSERT_EQ(RasterEdit(REDIT_TEXT_ICR_INIT, &init), 0);
  }
  void TearDown() override {
    textrecFailAllocationAfter(-1);
    ResetEngine();
  }
  static constexpr int kBand = 12;
  std::string font_;
  BitPicture picture_;
  std::uint32_t textRows_ = 0;
  reditTextConvert record_{};
};

TEST_F(ConvertTextCommand, RecognisedTextIsReportedAndTheRasterErasedOnRequest) {
  record_.delraster = 1;
  ASSERT_EQ(RasterEdit(REDIT_CONVERT_TEXT, &record_), 0);
  EXPECT_EQ(verifierCalls, 3);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(lines, std::vector<std::string>{"xx x"});
  EXPECT_EQ(EnginePicture().blackCount(), 0u);
}

// Only the characters that became text leave the picture: a rule longer than any character, a
// speck below the smallest size and a character the verifier turned down stay where they were.
TEST_F(ConvertTextCommand, ErasingTakesOnlyTheCharactersRead) {
  BitPicture kept(picture_.rows, picture_.columns);
  for (std::uint32_t x = 0; x < picture_.columns; ++x) {
    for (std::uint32_t y = textRows_ + 8; y < textRows_ + 10; ++y) kept.set(x, y, 1);
  }
  kept.set(0, textRows_ + 3, 1);
  kept.set(1, textRows_ + 3, 1);
  // The verifier turns down the first character it is offered (the A, at the left).
  std::uint32_t firstInk = picture_.columns;
  for (std::uint32_t y = 0; y < textRows_; ++y) {
    for (std::uint32_t x = 0; x < picture_.columns; ++x) {
      if (picture_.at(x, y) != 0) firstInk = std::min(firstInk, x);
    }
  }
  const BitPicture text = picture_;
  for (std::size_t i = 0; i < picture_.pixels.size(); ++i) picture_.pixels[i] |= kept.pixels[i];
  Open();
  ASSERT_EQ(SelectWindow(0, 0, picture_.columns - 1, picture_.rows - 1), 0);
  record_.delraster = 1;
  record_.minCharSize = 4;
  record_.maxCharSize = 60;
  rejectAt = 1;
  ASSERT_EQ(RasterEdit(REDIT_CONVERT_TEXT, &record_), 0);
  EXPECT_EQ(lines, std::vector<std::string>{"x x"});
  // The A is the component that holds the text's leftmost ink; every other text pixel lies to
  // its right, past the first gap of white columns.
  std::uint32_t gap = firstInk;
  for (bool ink = true; ink && gap < picture_.columns; ++gap) {
    ink = false;
    for (std::uint32_t y = 0; y < textRows_; ++y) ink = ink || text.at(gap, y) != 0;
  }
  for (std::uint32_t y = 0; y < textRows_; ++y) {
    for (std::uint32_t x = 0; x < gap; ++x) {
      if (text.at(x, y) != 0) kept.set(x, y, 1);
    }
  }
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), kept));

  // A window where nothing is read keeps all its ink.
  lines.clear();
  ASSERT_EQ(SelectWindow(0, 0, picture_.columns - 1, picture_.rows - 1), 0);
  record_.minCharSize = 1000;
  record_.maxCharSize = 2000;
  ASSERT_EQ(RasterEdit(REDIT_CONVERT_TEXT, &record_), 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), kept));
}

TEST_F(ConvertTextCommand, CancelAndOutOfMemoryRestoreTheSelection) {
  cancelAt = 2;
  EXPECT_EQ(RasterEdit(REDIT_CONVERT_TEXT, &record_), 0);
  EXPECT_EQ(callbacks, 0);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), picture_));

  ASSERT_EQ(SelectWindow(0, 0, picture_.columns - 1, picture_.rows - 1), 0);
  textrecFailAllocationAfter(0);
  EXPECT_EQ(RasterEdit(REDIT_CONVERT_TEXT, &record_), 27);
  textrecFailAllocationAfter(-1);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), picture_));
}

// A run stopped once the first orientation's strings are written (the callback's second call
// ends it) takes out the characters of those strings all the same, as they stand in the drawing
// now; the answer is the failure's.
void KeepOnceThenFail(int count, char** strings, double* heights, geoPoint* corners, int angle,
                      int first) {
  if (first == 0) throw std::bad_alloc();
  Keep(count, strings, heights, corners, angle, first);
}

TEST_F(ConvertTextCommand, ARunStoppedAfterWritingTextsErasesTheirCharacters) {
  std::int16_t angles[] = {0, 90};
  reditICRInit init{angles, 2};
  ASSERT_EQ(RasterEdit(REDIT_TEXT_ICR_INIT, &init), 0);
  ASSERT_EQ(SelectWindow(0, 0, picture_.columns - 1, picture_.rows - 1), 0);
  record_.callback = reinterpret_cast<ReditTextCallback>(KeepOnceThenFail);
  for (const int erase : {0, 1}) {
    SCOPED_TRACE(erase);
    lines.clear();
    record_.delraster = erase;
    EXPECT_EQ(RasterEdit(REDIT_CONVERT_TEXT, &record_), 27);
    EXPECT_EQ(lines, std::vector<std::string>{"xx x"});
    EXPECT_EQ(EnginePicture().blackCount(), erase == 1 ? 0u : picture_.blackCount());
    ASSERT_EQ(SelectWindow(0, 0, picture_.columns - 1, picture_.rows - 1), 0);
  }
}

// A refused allocation of a standard container at any point of a conversion (the verifier and
// the strings callback included) ends it as a memory shortage: 27, the selection back in the
// picture, the picture's copy given back. Once none throws the text is read.
TEST_F(ConvertTextCommand, AnExceptionAtEachAllocationRestoresTheSelection) {
  const std::uint64_t heaps = heapfault::LiveHeaps();
  int failures = 0;
  for (std::uint64_t n = 1;; ++n) {
    lines.clear();
    callbacks = verifierCalls = 0;
    int answer = 0;
    bool thrown = false;
    {
      throwingnew::ScopedThrowAtNthNew failing(n);
      answer = RasterEdit(REDIT_CONVERT_TEXT, &record_);
      thrown = throwingnew::CountedNews() >= n;
    }
    if (!thrown) {
      EXPECT_EQ(answer, 0);
      EXPECT_EQ(lines, std::vector<std::string>{"xx x"});
      break;
    }
    ASSERT_EQ(answer, 27) << "new " << n;
    ASSERT_TRUE(Same(ReadPixels(Engine().workImage), picture_)) << "new " << n;
    ASSERT_EQ(SelectWindow(0, 0, picture_.columns - 1, picture_.rows - 1), 0) << "new " << n;
    ASSERT_EQ(heapfault::LiveHeaps(), heaps) << "new " << n;
    ++failures;
  }
  EXPECT_GT(failures, 10);
}

}  // namespace

}  // namespace textrec_convert_text_engine_test
