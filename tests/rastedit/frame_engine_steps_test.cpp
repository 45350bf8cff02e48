/*
 * Runs the raster editor's engine steps directly on the global state that Engine() returns, and
 * compares the resulting images pixel by pixel with plain bit pictures. The fixture draws three
 * model pictures, MakeImages loads them into the engine, and TearDown frees and resets that state
 * so that one test's images do not reach the next. Two of the tests repeat a step while failing
 * its first allocation, then its second and so on, until a pass succeeds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/undo_journal.h"
#include "raster/rastedit/redit_engine_steps.h"
#include "tests/support/picture_model.h"

namespace rastedit_frame_engine_steps_test {

namespace {

std::vector<std::pair<int, int>> colorCalls;
void RecordColors(std::int32_t first, std::int32_t second) {
  colorCalls.push_back({first, second});
}

// Takes the pointer by reference and nulls it, so TearDown can run inside a test's loop and again
// after the test without freeing an image twice.
void FreeStepIfSet(TPicture*& image) {
  if (image != nullptr) FreeTPicture(image);
  image = nullptr;
}

class EngineSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(7);
    work_ = RandomBlockPicture(70, 100, random);
    selection_ = RandomBlockPicture(70, 100, random);
    earlier_ = RandomBlockPicture(70, 100, random);
  }
  void TearDown() override {
    heapfault::FailNthAllocation(0);
    RasterEditState& e = Engine();
    for (TPicture** image :
         {&e.workImage, &e.selectImage, &e.scratchImageA, &e.scratchImageB, &e.pasteImage})
      FreeStepIfSet(*image);
    // Must come before the reset below, which overwrites the pointer. The tests allocate the
    // annotation with malloc to match this free.
    std::free(e.fileAnnotation);
    e = RasterEditState{};
    colorCalls.clear();
  }

  // W, S and A with the fixture's pixels and an empty B.
  void MakeImages() {
    // Expects an engine without images: the pointers are overwritten, not freed, so a loop has to
    // call TearDown before coming here again.
    RasterEditState& e = Engine();
    e.workImage = MakePicture(work_);
    e.workImage->rowDpi = 300.0f;
    e.workImage->columnDpi = 200.0f;
    e.selectImage = MakePicture(selection_);
    e.scratchImageA = MakePicture(earlier_);
    e.scratchImageB = AllocRegisterTPicture(e.workImage);
  }

  BitPicture work_, selection_, earlier_;
};

TEST_F(EngineSteps, MakeScratchImagesMakesThreeEmptyImagesOrNone) {
  RasterEditState& e = Engine();
  e.workImage = MakePicture(work_);
  // Differs from the row value, so exchanging the two resolutions would fail the checks at the
  // end.
  e.workImage->rowDpi = 300.0f;
  e.workImage->columnDpi = 200.0f;
  // Counted with the working image already made, so a failed pass must come back to exactly this
  // number, having freed whatever it had allocated.
  std::uint64_t heaps = heapfault::LiveHeaps();
  // Every allocation in turn fails until none is left to fail.
  for (std::uint64_t n = 1;; ++n) {
    heapfault::FailNthAllocation(n);
    int made = MakeScratchImages();
    heapfault::FailNthAllocation(0);
    if (made == 1) break;
    EXPECT_EQ(e.selectImage, nullptr) << n;
    EXPECT_EQ(e.scratchImageA, nullptr) << n;
    EXPECT_EQ(e.scratchImageB, nullptr) << n;
    EXPECT_EQ(heapfault::LiveHeaps(), heaps) << n;
  }
  for (TPicture* image : {e.selectImage, e.scratchImageA, e.scratchImageB}) {
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ReadPixels(image), BitPicture(70, 100));
    EXPECT_EQ(image->rowDpi, 300.0f);
    EXPECT_EQ(image->columnDpi, 200.0f);
  }
  EXPECT_NE(e.selectImage->undoJournal, nullptr);
  EXPECT_FALSE(TPictureRecords(e.selectImage));
}

TEST_F(EngineSteps, CommitSelectionMergesAndRemembersWhatWasSelectedAgain) {
  MakeImages();
  RasterEditState& e = Engine();
  EXPECT_EQ(CommitSelection(), 0);
  EXPECT_EQ(e.imagesExchanged, 0);
  EXPECT_EQ(ReadPixels(e.workImage), Or(work_, selection_));
  EXPECT_EQ(ReadPixels(e.selectImage), selection_) << "the selection stays selected";
  // A pixel black in both W and S ends up in A and B as well; one black in S alone reaches W but
  // neither of them.
  EXPECT_EQ(ReadPixels(e.scratchImageB), And(selection_, work_));
  EXPECT_EQ(ReadPixels(e.scratchImageA), And(selection_, work_)) << "A was cleared first";
}

TEST_F(EngineSteps, CommitSelectionOnAnEmptyWorkingImageExchangesTheImages) {
  // Has to precede MakeImages, which builds the engine's image from this model.
  work_ = BitPicture(70, 100);
  MakeImages();
  RasterEditState& e = Engine();
  TPicture* selection = e.selectImage;
  EXPECT_EQ(CommitSelection(), 0);
  EXPECT_EQ(e.imagesExchanged, 1);
  EXPECT_EQ(e.workImage, selection);
  EXPECT_EQ(ReadPixels(e.workImage), selection_);
}

TEST_F(EngineSteps, AFailedCommitPutsTheSelectionBackIntoTheWorkingImage) {
  RasterEditState& e = Engine();
  int failures = 0;
  for (std::uint64_t n = 1;; ++n) {
    MakeImages();
    heapfault::FailNthAllocation(n);
    int status = CommitSelection();
    heapfault::FailNthAllocation(0);
    // Holds on failed and successful passes alike: the merged ink is in W either way.
    EXPECT_EQ(ReadPixels(e.workImage), Or(work_, selection_)) << n;
    if (status == 0) break;
    ++failures;
    EXPECT_EQ(status, 27);
    EXPECT_EQ(ReadPixels(e.scratchImageA), BitPicture(70, 100)) << n;
    EXPECT_EQ(ReadPixels(e.scratchImageB), BitPicture(70, 100)) << n;
    TearDown();
  }
  // Without this, a commit that succeeded on the first pass would leave the failure path untested.
  EXPECT_GT(failures, 0);
}

TEST_F(EngineSteps, ASelectAllIsCarriedOutInTheModeItWasGivenUnlessUnpicked) {
  struct Case {
    int givenIn, nowIn, undone;
    bool allSelected, nothingMoved;
  };
  // The mode the select-all was given in decides the result, not the present one: given in add
  // mode and carried out in remove mode, it still selects everything. In the last case it was
  // undone, so both images keep their pixels and allSelected is not read.
  for (Case c : {Case{kSelectAdd, kSelectAdd, 0, true, false},
                 Case{kSelectAdd, kSelectRemove, 0, true, false},
                 Case{kSelectRemove, kSelectAdd, 0, false, false},
                 Case{kSelectRemove, kSelectRemove, 0, false, false},
                 Case{kSelectAdd, kSelectAdd, 1, false, true}}) {
    MakeImages();
    RasterEditState& e = Engine();
    UndoProtectTPicture(e.workImage);
    e.lastSelectCode = REDIT_ALL;
    e.lastSelectMode = c.givenIn;
    e.lastUndone = c.undone;
    e.selectMode = c.nowIn;
    // Remove mode keeps the true images under exchanged names.
    if (c.nowIn == kSelectRemove) std::swap(e.workImage, e.selectImage);
    EXPECT_EQ(MaterialiseAllSelection(), 1);
    // Exchanges the names back, so the checks below read the true images in either mode.
    if (c.nowIn == kSelectRemove) std::swap(e.workImage, e.selectImage);
    EXPECT_FALSE(TPictureRecords(e.workImage)) << "recording is suspended";
    BitPicture all = Or(work_, selection_), none(70, 100);
    if (c.nothingMoved) {
      EXPECT_EQ(ReadPixels(e.workImage), work_);
      EXPECT_EQ(ReadPixels(e.selectImage), selection_);
    } else {
      EXPECT_EQ(ReadPixels(e.workImage), c.allSelected ? none : all) << c.givenIn << c.nowIn;
      EXPECT_EQ(ReadPixels(e.selectImage), c.allSelected ? all : none) << c.givenIn << c.nowIn;
    }
    TearDown();
  }
}

TEST_F(EngineSteps, ModeColorsReachTheCallbackOnlyWhileTheDisplayIsOn) {
  RasterEditState& e = Engine();
  // Three different values, so the number passed to the callback tells which colour was chosen.
  e.fgColor = 1;
  e.bgColor = 2;
  e.hlColor = 3;
  e.colorFunction = RecordColors;
  struct Case {
    int mode, speckleMode, speckleColor, first;
  };
  // Add mode gives the highlight colour, 3. Remove mode gives the foreground, 1, except in speckle
  // mode with speckle colour 0, which gives the background, 2.
  for (Case c :
       {Case{kSelectAdd, 0, 0, 3}, Case{kSelectRemove, 1, 0, 2}, Case{kSelectRemove, 1, 1, 1},
        Case{kSelectRemove, 0, 0, 1}, Case{kSelectNone, 1, 0, 1}}) {
    e.selectMode = c.mode;
    e.speckleMode = c.speckleMode;
    e.speckleColor = c.speckleColor;
    colorCalls.clear();
    SetModeColors();
    EXPECT_EQ(colorCalls, (std::vector<std::pair<int, int>>{{c.first, 1}})) << c.mode;
    EXPECT_EQ(e.colorPair[0], c.first);
    EXPECT_EQ(e.colorPair[1], 1);
  }
  e.displayOn = 0;
  colorCalls.clear();
  SetDisplayColors(7, 8);
  EXPECT_TRUE(colorCalls.empty());
  EXPECT_EQ(e.colorPair[0], 7) << "the pair is kept for when the display comes back";
}

TEST_F(EngineSteps, CloseWorkImageLeavesNothingOfTheImage) {
  MakeImages();
  RasterEditState& e = Engine();
  RasterLayer layer{};
  e.fileAnnotation = static_cast<char*>(std::malloc(8));
  std::strcpy(e.fileAnnotation, "notes");
  // The layer shares the engine's image and annotation, so closing must null its pointers too or
  // they would dangle.
  layer.image = e.workImage;
  layer.annotation = e.fileAnnotation;
  e.currentLayer = &layer;
  e.fileFormat = 10;
  std::uint64_t heaps = heapfault::LiveHeaps();
  CloseWorkImage();
  // One heap for each of the four images; the annotation comes from malloc and is not in this
  // count.
  EXPECT_EQ(heapfault::LiveHeaps(), heaps - 4);
  for (TPicture* image : {e.workImage, e.selectImage, e.scratchImageA, e.scratchImageB})
    EXPECT_EQ(image, nullptr);
  EXPECT_EQ(e.fileAnnotation, nullptr);
  EXPECT_EQ(layer.image, nullptr);
  EXPECT_EQ(layer.annotation, nullptr);
  EXPECT_EQ(e.fileFormat, 0);
}

}  // namespace

}  // namespace rastedit_frame_engine_steps_test
