// Text picked along a line or in a window through RasterEdit: the characters go into the
// selection, the drawing's long lines, arcs and circles and the characters cut by the region's
// border stay in the picture, and no pixel is ever lost.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/heap/win32_heap.h"
#include "raster/r2vtool/r2v_callbacks.h"
#include "raster/textrec/text_selection.h"
#include "tests/rastedit/redit_scenario_support.h"
#include "tests/textrec/glyph_raster.h"

namespace textrec_text_selection_test {

namespace {

using namespace scenario;

constexpr std::uint32_t kRows = 200;
constexpr std::uint32_t kColumns = 360;

// The text's black cells copied into the picture with its top left corner at (x, y).
BitPicture Place(BitPicture picture, const Drawing& d, int x, int y) {
  for (int r = 0; r < d.height; ++r)
    for (int c = 0; c < d.width; ++c)
      if (d.cells[std::size_t(r * d.width + c)] != 0) picture.set(x + c, y + r, 1);
  return picture;
}

// A ring of the given width about the centre, over the angles start .. end (counter-clockwise
// as displayed, radians).
BitPicture Ring(std::uint32_t rows, std::uint32_t columns, double cx, double cy, double radius,
                double width, double start = 0, double end = 2 * std::numbers::pi) {
  BitPicture ring(rows, columns);
  for (std::uint32_t y = 0; y < rows; ++y)
    for (std::uint32_t x = 0; x < columns; ++x) {
      const double dx = x - cx, dy = cy - double(y);
      double a = std::atan2(dy, dx);
      if (a < 0) a += 2 * std::numbers::pi;
      if (std::fabs(std::hypot(dx, dy) - radius) <= width / 2 && a >= start && a <= end)
        ring.set(x, y, 1);
    }
  return ring;
}

class TextSelection : public EngineScenario {
 protected:
  void SetUp() override {
    EngineScenario::SetUp();
    font_ = FontPath("DejaVu Sans");
    if (font_.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  }

  // Opens the picture and starts a selection, with the text entries installed.
  void Open(const BitPicture& picture) {
    ResetEngine();
    ReditBackends().textSelectLine = textSelectLine;
    ReditBackends().textSelectWindow = textSelectWindow;
    ShowOnCanvas(picture.rows, picture.columns);
    OpenLayer(0, picture);
    RasterEdit(REDIT_PICK_SELECT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
  }

  Drawing Text(const char* text, int size) {
    Drawing d = RenderText(font_, size, text, 2, 0);
    EXPECT_GT(d.width, 0);
    return d;
  }

  // The text's row crossed by a vertical drawn line between two of its words, with a long
  // horizontal line under it inside the band.
  void RowOfLetters() {
    const Drawing left = Text("TEXT", 28);
    const Drawing right = Text("42", 28);
    letters_ = Place(Place(BitPicture(kRows, kColumns), left, 40, 80), right, 200, 80);
    lines_ = BitPicture(kRows, kColumns);
    FillBox(lines_, 170, 5, 172, 190);   // the drawn line the text row crosses
    FillBox(lines_, 10, 116, 340, 118);  // a long line along the text
  }

  // A dimension text inside the window, a text straddling its right border, and a dimension
  // line, a circle and an arc longer than pi times the largest character size.
  void DimensionDrawing() {
    const Drawing dimension = Text("125", 24);
    const Drawing cut = Text("R8", 24);
    inside_ = Place(BitPicture(kRows, kColumns), dimension, 120, 20);
    straddling_ = Place(BitPicture(kRows, kColumns), cut, 290, 120);
    strokes_ = Or(Ring(kRows, kColumns, 70, 130, 30, 3),
                  Ring(kRows, kColumns, 200, 175, 60, 3, 0.3, 2.8));
    FillBox(strokes_, 20, 60, 280, 62);
  }

  std::string font_;
  BitPicture inside_;
  BitPicture straddling_;
  BitPicture strokes_;
  BitPicture letters_;
  BitPicture lines_;
};

TEST_F(TextSelection, LineThroughLettersSelectsTheLettersAndGivesLongLinesBack) {
  RowOfLetters();
  const BitPicture source = Or(letters_, lines_);
  Open(source);
  reditTextLine record{{20, 96, 300, 96}, 5, 40};
  ASSERT_EQ(RasterEdit(REDIT_TEXTLINE, &record), 0);
  EXPECT_TRUE(Same(Selected(), letters_));
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), lines_));
  EXPECT_EQ(Xor(EnginePicture(), source).blackCount(), 0u);
}

TEST_F(TextSelection, WindowKeepsStrokesAndTextCutByTheBorder) {
  DimensionDrawing();
  const BitPicture source = Or(Or(inside_, straddling_), strokes_);
  Open(source);
  reditTextWindow record{{300, 190, 10, 10}, 40, 8};  // corners and sizes out of order
  ASSERT_EQ(RasterEdit(REDIT_TEXTWINDOW, &record), 0);
  EXPECT_TRUE(Same(Selected(), inside_));
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), Or(straddling_, strokes_)));
  EXPECT_EQ(Xor(EnginePicture(), source).blackCount(), 0u);
}

TEST_F(TextSelection, EmptyRegionsAnswerDoneAndChangeNothing) {
  RowOfLetters();
  const BitPicture source = Or(letters_, lines_);
  struct Case {
    const char* name;
    int code;
    reditTextLine line;
    reditTextWindow window;
  };
  const Case cases[] = {
      {"window of zero width", REDIT_TEXTWINDOW, {}, {{50, 10, 50, 150}, 5, 40}},
      {"window left of the picture", REDIT_TEXTWINDOW, {}, {{-90, 10, -20, 150}, 5, 40}},
      {"line beyond the picture", REDIT_TEXTLINE, {{500, 300, 700, 300}, 5, 40}, {}},
  };
  for (const Case& c : cases) {
    Open(source);
    void* record = c.code == REDIT_TEXTLINE ? static_cast<void*>(const_cast<reditTextLine*>(&c.line))
                                            : const_cast<reditTextWindow*>(&c.window);
    EXPECT_EQ(RasterEdit(c.code, record), 0) << c.name;
    EXPECT_EQ(Selected().blackCount(), 0u) << c.name;
    EXPECT_TRUE(Same(EnginePicture(), source)) << c.name;
  }
}

TEST_F(TextSelection, DiagonalLineTakesABandAsWideAsTheLargestCharacter) {
  // Letter-sized squares along a 45 degree line at a perpendicular offset: inside the band of
  // width 40 (offsets 0 and 12), cut by its edge (22) or outside it (40).
  BitPicture inside(kRows, kColumns), outside(kRows, kColumns);
  const double s = std::sqrt(0.5);
  for (double along : {60.0, 110.0, 160.0}) {
    for (double offset : {0.0, 12.0, -12.0, 22.0, -22.0, 40.0, -40.0}) {
      const double cx = 40 + along * s - offset * s, cy = 20 + along * s + offset * s;
      BitPicture& target = std::fabs(offset) < 20 ? inside : outside;
      FillBox(target, std::uint32_t(cx - 3), std::uint32_t(cy - 3), std::uint32_t(cx + 2),
              std::uint32_t(cy + 2));
    }
  }
  const BitPicture source = Or(inside, outside);
  Open(source);
  reditTextLine record{{40, 20, 40 + 170 * s + 20, 20 + 170 * s + 20}, 3, 40};
  ASSERT_EQ(RasterEdit(REDIT_TEXTLINE, &record), 0);
  EXPECT_TRUE(Same(Selected(), inside));
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), outside));
}

TEST_F(TextSelection, CoordinatesThatAreNotNumbersAreRefused) {
  RowOfLetters();
  const BitPicture source = Or(letters_, lines_);
  Open(source);
  reditTextLine line{{std::nan(""), 96, 300, 96}, 5, 40};
  EXPECT_EQ(RasterEdit(REDIT_TEXTLINE, &line), 7);
  reditTextWindow window{{10, 10, 300, HUGE_VAL}, 5, 40};
  EXPECT_EQ(RasterEdit(REDIT_TEXTWINDOW, &window), 7);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), source));
  EXPECT_EQ(Selected().blackCount(), 0u);
}

int progressReports = 0;
void CountProgress(int) { ++progressReports; }

TEST_F(TextSelection, ConversionRunsWithoutProgressAndLeavesTheCallbackInPlace) {
  DimensionDrawing();
  Open(Or(Or(inside_, straddling_), strokes_));
  rastSetR2vProgressCallback(CountProgress);
  progressReports = 0;
  reditTextWindow record{{10, 10, 300, 190}, 8, 40};
  EXPECT_EQ(RasterEdit(REDIT_TEXTWINDOW, &record), 0);
  EXPECT_EQ(progressReports, 0);
  EXPECT_EQ(rastGetR2vProgressCallback(), &CountProgress);
  rastSetR2vProgressCallback(nullptr);
}

TEST_F(TextSelection, CircleIsAStrokeExactlyFromTheLargestCharacterSize) {
  // A ring of radius 30 (62 pixels across) is a stroke when the largest size is 60 and a
  // character when it is 61.
  const BitPicture ring = Ring(kRows, kColumns, 100, 100, 30, 3);
  for (std::uint32_t maximum : {60u, 61u}) {
    Open(ring);
    reditTextWindow record{{20, 20, 180, 180}, 4, maximum};
    ASSERT_EQ(RasterEdit(REDIT_TEXTWINDOW, &record), 0);
    const bool stroke = maximum == 60;
    EXPECT_EQ(Selected().blackCount() == 0, stroke) << "largest size " << maximum;
    EXPECT_TRUE(Same(EnginePicture(), ring));
  }
}

TEST_F(TextSelection, OutOfMemoryAtAnyStepPutsEveryPixelBack) {
  RowOfLetters();
  DimensionDrawing();
  struct Case {
    const char* name;
    int code;
    BitPicture source;
    BitPicture text;
  };
  const Case cases[] = {
      {"line", REDIT_TEXTLINE, Or(letters_, lines_), letters_},
      {"window", REDIT_TEXTWINDOW, Or(Or(inside_, straddling_), strokes_), inside_},
  };
  for (const Case& c : cases) {
    bool failedOnce = false;
    for (std::uint64_t n = 1; n < 5000; ++n) {
      Open(c.source);
      reditTextLine line{{20, 96, 300, 96}, 5, 40};
      reditTextWindow window{{10, 10, 300, 190}, 8, 40};
      heapfault::FailNthAllocation(n);
      const int answer =
          c.code == REDIT_TEXTLINE ? RasterEdit(c.code, &line) : RasterEdit(c.code, &window);
      const bool injected = heapfault::AttemptedAllocations() >= n;
      heapfault::FailNthAllocation(0);
      ASSERT_TRUE(answer == 0 || answer == 27 || answer == 7)
          << c.name << ": allocation " << n << " answered " << answer;
      EXPECT_TRUE(Same(EnginePicture(), c.source)) << c.name << ": allocation " << n;
      if (answer != 0) {
        failedOnce = true;
        EXPECT_EQ(Selected().blackCount(), 0u) << c.name << ": allocation " << n;
      } else if (!Same(Selected(), c.text)) {
        // A selection step of the picture layer that cannot report its shortage may leave
        // objects out or take cut ones; still only pixels of the picture, none lost.
        EXPECT_EQ(AndNot(Selected(), c.source).blackCount(), 0u) << c.name << ": allocation " << n;
      }
      if (!injected) break;
    }
    EXPECT_TRUE(failedOnce) << c.name;
  }
}

}  // namespace

}  // namespace textrec_text_selection_test
