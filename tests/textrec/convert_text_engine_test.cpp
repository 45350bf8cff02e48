// The recognition commands through RasterEdit: the engine hands its selection to the core and
// keeps or restores it by the core's answer.
#include <gtest/gtest.h>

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
int ScriptedVerifier(int, char* id, int, double*, double*, int, TextCanvasDraw context,
                     TextCanvasDraw character, int*) {
  ++verifierCalls;
  // The dialog draws the character and its surroundings.
  context(100, 100, [](int, int, int) {});
  character(100, 100, [](int, int, int) {});
  if (verifierCalls == cancelAt) return 0;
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
    picture_ = BitPicture(std::uint32_t(d.height), std::uint32_t(d.width));
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) picture_.set(x, y, d.cells[std::size_t(y * d.width + x)]);
    }
    ShowOnCanvas(picture_.rows, picture_.columns);
    OpenLayer(0, picture_);
    std::int16_t angles[] = {0};
    reditICRInit init{angles, 1};
    ASSERT_EQ(RasterEdit(REDIT_TEXT_ICR_INIT, &init), 0);
    lines.clear();
    callbacks = verifierCalls = cancelAt = 0;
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
  void TearDown() override {
    textrecFailAllocationAfter(-1);
    ResetEngine();
  }
  std::string font_;
  BitPicture picture_;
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
