// Flattening of a curved book page: a synthetic page whose dark borders and text rows bend by a
// known profile towards the spine on the left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cleantool/active_area.h"
#include "raster/cleantool/page_context.h"
#include "raster/cleantool/text_row.h"
#include "raster/cleantool/uncurve.h"
#include "tests/support/picture_model.h"

namespace cleantool_uncurve_test {

namespace {

// Draws a bent book page in memory, runs the uncurving functions on it and measures how straight
// the text rows come out. CurvedPage bends text and border bands by the one profile in BandDepth,
// MakePicture turns the bitmap into the picture to work on, and ReadPixels brings the result back
// for BaselineDeviation or an exact comparison. The text-based step also needs row records, which
// HandMadeRows builds from the pixels. UncurveImage is called with 1, 2 for the border step, 1, 1
// for its turned form and 2, 0 for the text step, then 1 for a spine on the left or 2 for one on
// the right.
constexpr int kRows = 800, kColumns = 600, kHalf = kRows / 2;
constexpr int kBandMin = 50;
const int kFlatRows[] = {180, 280, 580, 680};  // flat baselines of the text rows

// Depth of the border band at column j: deepest at the spine (left), a parabola.
int BandDepth(int j) {
  // u runs from 1 at column 0 to 0 at column 599, so the depth falls from 90 rows to 50.
  const double u = 1.0 - double(j) / (kColumns - 1);
  return kBandMin + int(std::lround(40 * u * u));
}

// Where a flat row lies on the curved page: pulled towards the middle as the band deepens.
int CurvedRow(int flat, int j) {
  // The ratio is 1 where the band is at its minimum. At column 0 it is 310/350, so flat row 180
  // lies 195 rows above the middle instead of 220, at row 205.
  const double ratio = double(kHalf - BandDepth(j)) / double(kHalf - kBandMin);
  return kHalf + int(std::lround((flat - kHalf) * ratio));
}

// Words are 30 columns wide with gaps of 10: 20..49, 60..89 and so on up to 540..569.
bool InWord(int j) { return j >= 20 && j < 580 && (j - 20) % 40 < 30; }

// The page with its border bands over the first borderColumns columns, each band at most
// bandLimit rows deep.
BitPicture CurvedPage(bool borders, int borderColumns = kColumns, int bandLimit = kRows) {
  BitPicture page(kRows, kColumns);
  for (int j = 0; j < kColumns; ++j) {
    if (borders && j < borderColumns) {
      // The limit clips only the drawn band. The text still bends by the full BandDepth, so a page
      // with thin bands has curved rows all the same.
      const int depth = std::min(BandDepth(j), bandLimit);
      for (int y = 0; y < depth; ++y) page.set(j, y, 1);
      for (int y = kRows - depth; y < kRows; ++y) page.set(j, y, 1);
    }
    if (!InWord(j)) continue;
    for (int flat : kFlatRows) {
      const int base = CurvedRow(flat, j);
      for (int y = base - 3; y <= base; ++y) page.set(j, y, 1);
    }
  }
  return page;
}

// The largest spread of any text row's baseline (lowest black pixel near it) over the columns.
int BaselineDeviation(const BitPicture& page) {
  int worst = 0;
  for (int flat : kFlatRows) {
    // These start values mean nothing found yet. A row without ink keeps them, and its negative
    // difference leaves worst as it was.
    int low = kRows, high = -1;
    for (int j = 0; j < kColumns; ++j) {
      if (!InWord(j)) continue;
      // The 45 rows either way exceed the largest shift of a row, about 30, but stay short of the
      // neighbouring row 100 rows off. Scanning upwards makes the first black pixel the lowest
      // one.
      for (int y = flat + 45; y >= flat - 45; --y) {
        if (page.at(j, y)) {
          low = std::min(low, y), high = std::max(high, y);
          break;
        }
      }
    }
    worst = std::max(worst, high - low);
  }
  return worst;
}

// The text rows at the top and bottom of the block, with their word boxes as members.
struct HandMadeRows {
  std::vector<scObject> members[2];
  TextRow rows[2]{};

  // With mirrored, the page is the curved page mirrored left to right (its spine on the right).
  explicit HandMadeRows(const BitPicture& page, bool mirrored = false) {
    const int flats[2] = {kFlatRows[0], kFlatRows[3]};
    for (int r = 0; r < 2; ++r) {
      for (int start = 20; start < 580; start += 40) {
        scObject o{};
        // Mirrored, the word at 20..49 lies at 550..579, so the members then run from right to
        // left.
        o.xmin = mirrored ? kColumns - 30 - start : start, o.xmax = o.xmin + 29;
        o.ymin = kRows, o.ymax = -1;
        for (int j = o.xmin; j <= o.xmax; ++j) {
          for (int y = flats[r] - 45; y <= flats[r] + 45; ++y) {
            if (page.at(j, y)) o.ymin = std::min(o.ymin, y), o.ymax = std::max(o.ymax, y);
          }
        }
        // A word is 30 columns by 4 rows of black pixels.
        o.mass = 120;
        members[r].push_back(o);
      }
      // Linked only once the vector is full, since push_back may move the elements and leave
      // earlier pointers dangling.
      for (std::size_t k = 0; k + 1 < members[r].size(); ++k) members[r][k].next = &members[r][k + 1];
      TextRow& row = rows[r];
      row.members = members[r].data();
      row.nmembers = int(members[r].size());
      row.xmin = mirrored ? kColumns - 570 : 20, row.xmax = row.xmin + 549;
      row.ymin = kRows, row.ymax = -1;
      for (const scObject& o : members[r]) row.ymin = std::min(row.ymin, o.ymin), row.ymax = std::max(row.ymax, o.ymax);
    }
    rows[0].next = &rows[1];
  }
};

class Uncurve : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time out of each other's
    // directory.
    state_ = std::filesystem::temp_directory_path() /
             ("uncurve_state_" + std::to_string(::getpid()));
    std::filesystem::create_directories(state_);
    const char* previous = std::getenv("JOV_STATE_DIR");
    // Copied before setenv, which may invalidate the pointer from getenv. The flag tells an unset
    // variable from an empty one, so that TearDown can restore either.
    if (previous != nullptr) previous_ = previous, hadPrevious_ = true;
    setenv("JOV_STATE_DIR", state_.c_str(), 1);
  }
  void TearDown() override {
    if (hadPrevious_) {
      setenv("JOV_STATE_DIR", previous_.c_str(), 1);
    } else {
      unsetenv("JOV_STATE_DIR");
    }
    std::filesystem::remove_all(state_);
  }
  void WriteSwitch(const char* text) {
    std::FILE* file = std::fopen((state_ / "~ucfg.txt").c_str(), "w");
    // A failed assertion ends only this helper; the calling test goes on.
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
  }

  std::filesystem::path state_;
  std::string previous_;
  bool hadPrevious_ = false;
};

PageContext ContextOf(TPicture* picture, TextRow* rows = nullptr) {
  PageContext context{};
  context.picture = picture;
  context.rows = rows;
  return context;
}

TEST_F(Uncurve, BordersFlattenTheRowsAndTheTextVariantThenStaysOut) {
  const BitPicture page = CurvedPage(true);
  const int before = BaselineDeviation(page);
  // Makes sure there is a real bend to remove; a nearly flat page would meet the limits below
  // without any work.
  ASSERT_GE(before, 20);
  TPicture* picture = MakePicture(page);
  PageContext context = ContextOf(picture);
  EXPECT_EQ(UncurveImage(&context, picture, 1, 2, 1), 1);
  const BitPicture flattened = ReadPixels(picture);
  EXPECT_LE(BaselineDeviation(flattened) * 2, before);
  EXPECT_LE(BaselineDeviation(flattened), 3);

  // The border flattening worked, so the text-based one leaves the page alone.
  HandMadeRows rows(flattened);
  context.rows = &rows.rows[0];
  EXPECT_EQ(UncurveImage(&context, picture, 2, 0, 1), 1);
  EXPECT_EQ(ReadPixels(picture), flattened);
  FreeTPicture(picture);
}

TEST_F(Uncurve, BordersMustBeDeepEnoughAndSpanAThirdOfTheColumns) {
  struct Case {
    int borderColumns, bandLimit;
    bool flattened;
  } cases[] = {
      {kColumns, 39, false},       // bands thinner than 40 rows are no border
      {450, kRows, true},          // the rest of the columns take the smallest depth
      {kColumns / 3, kRows, false},  // two thirds without a border
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.borderColumns) + " columns, bands up to " + std::to_string(c.bandLimit));
    const BitPicture page = CurvedPage(true, c.borderColumns, c.bandLimit);
    TPicture* picture = MakePicture(page);
    PageContext context = ContextOf(picture);
    EXPECT_EQ(uncurveImageUsingBorders(&context), c.flattened ? 1 : 0);
    const BitPicture result = ReadPixels(picture);
    if (c.flattened) {
      EXPECT_LE(BaselineDeviation(result) * 2, BaselineDeviation(page));
    } else {
      EXPECT_EQ(result, page);
    }
    FreeTPicture(picture);
  }
}

// Column 0 changes places with column 599. Applying it twice gives the page back, so it serves
// both to make the west page and to undo it.
BitPicture Mirrored(const BitPicture& page) {
  BitPicture mirrored(page.rows, page.columns);
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    for (std::uint32_t x = 0; x < page.columns; ++x) mirrored.set(page.columns - 1 - x, y, page.at(x, y));
  }
  return mirrored;
}

TEST_F(Uncurve, WithoutBordersTheTextVariantRunsOnEitherSide) {
  const BitPicture curved = CurvedPage(false);
  const int before = BaselineDeviation(curved);
  for (int side : {1, 2}) {
    SCOPED_TRACE(side == 1 ? "east half, spine on the left" : "west half, spine on the right");
    const BitPicture page = side == 1 ? curved : Mirrored(curved);
    TPicture* picture = MakePicture(page);
    HandMadeRows rows(page, side == 2);
    PageContext context = ContextOf(picture, &rows.rows[0]);
    EXPECT_EQ(uncurveImageUsingBorders(&context), 0);
    // The border step answers 1 even though it found no borders and changed nothing, so 1 does not
    // mean that the page was flattened.
    EXPECT_EQ(UncurveImage(&context, picture, 1, 2, side), 1);
    EXPECT_EQ(ReadPixels(picture), page);
    EXPECT_EQ(UncurveImage(&context, picture, 2, 0, side), 1);
    // Mirrored back before measuring, because InWord's columns fit only the page with its spine on
    // the left.
    const BitPicture result = side == 1 ? ReadPixels(picture) : Mirrored(ReadPixels(picture));
    EXPECT_LE(BaselineDeviation(result) * 2, before);
    FreeTPicture(picture);
  }
}

// Swaps rows and columns, so the bands at top and bottom become bands at left and right. It is its
// own inverse.
BitPicture Transposed(const BitPicture& page) {
  BitPicture turned(page.columns, page.rows);
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    for (std::uint32_t x = 0; x < page.columns; ++x) turned.set(y, x, page.at(x, y));
  }
  return turned;
}

TEST_F(Uncurve, TheTurnedFormFlattensOnlyPagesSplitAboveEachOther) {
  const BitPicture page = CurvedPage(true);
  TPicture* upright = MakePicture(page);
  PageContext context = ContextOf(upright);
  EXPECT_EQ(uncurveImageUsingBordersTurned(&context), 0);
  EXPECT_EQ(UncurveImage(&context, upright, 1, 1, 1), 1);
  EXPECT_EQ(ReadPixels(upright), page);
  FreeTPicture(upright);

  TPicture* turned = MakePicture(Transposed(page));
  CreaseRecord crease{};
  crease.splitKind = kSplitHorizontal;
  // A fresh context, since the old one still points to the freed upright picture.
  context = ContextOf(turned);
  context.crease = &crease;
  EXPECT_EQ(uncurveImageUsingBorders(&context), 0);
  EXPECT_EQ(UncurveImage(&context, turned, 1, 1, 1), 1);
  EXPECT_LE(BaselineDeviation(Transposed(ReadPixels(turned))), 3);
  FreeTPicture(turned);
}

TEST_F(Uncurve, SwitchFileHoldingZeroTurnsItOff) {
  const BitPicture page = CurvedPage(true);
  struct Case {
    const char* text;  // null: no file
    int answer;
    bool changes;
  } cases[] = {{"0\n", 0, false}, {"2\n", 1, true}, {nullptr, 1, true}, {"x", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "missing" : c.text);
    // Clears the file of the case before, which would otherwise still be there for the case
    // without one.
    std::filesystem::remove(state_ / "~ucfg.txt");
    if (c.text != nullptr) WriteSwitch(c.text);
    TPicture* picture = MakePicture(page);
    PageContext context = ContextOf(picture);
    EXPECT_EQ(UncurveImage(&context, picture, 1, 2, 1), c.answer);
    EXPECT_EQ(ReadPixels(picture) != page, c.changes);
    FreeTPicture(picture);
  }
}

TEST_F(Uncurve, AllocationFailuresLeaveThePageAsItWas) {
  const BitPicture page = CurvedPage(true);
  TPicture* reference = MakePicture(page);
  PageContext context = ContextOf(reference);
  // With 0 no allocation fails. This run supplies the expected pixels and the number of
  // allocations to fail one by one below.
  heapfault::FailNthAllocation(0);
  ASSERT_EQ(uncurveImageUsingBorders(&context), 1);
  const std::uint64_t attempts = heapfault::AttemptedAllocations();
  const BitPicture flattened = ReadPixels(reference);
  FreeTPicture(reference);
  ASSERT_GT(attempts, 3u);

  for (std::uint64_t n = 1; n <= attempts; ++n) {
    SCOPED_TRACE(n);
    TPicture* picture = MakePicture(page);
    PageContext run = ContextOf(picture);
    const std::uint64_t heaps = heapfault::LiveHeaps();
    // Set after MakePicture and cleared before the checks, so that the failure falls into the
    // flattening and not into the test's own work.
    heapfault::FailNthAllocation(n);
    const int done = uncurveImageUsingBorders(&run);
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(heapfault::LiveHeaps(), heaps);
    // A run may get by without the failed allocation, but then the result must be complete; a
    // half-flattened page matches neither picture.
    EXPECT_EQ(ReadPixels(picture), done == 1 ? flattened : page);
    FreeTPicture(picture);
  }
}

}  // namespace

}  // namespace cleantool_uncurve_test
