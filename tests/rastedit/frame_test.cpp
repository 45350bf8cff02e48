#include <gtest/gtest.h>

#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_dispatch.h"
#include "raster/rastedit/redit_state.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace rastedit_frame_test {

namespace {

// What a handler saw of the call frame while it ran.
struct FrameView {
  HANDLE heap;
  int nesting;
  bool poolAlive;
};

std::vector<FrameView> seen;

bool PoolAlive() { return JOV_allocOGMMBlock(16) != nullptr; }

int Record(void*) {
  seen.push_back({RastScratchHeap, RastNestingCount(), PoolAlive()});
  return 5;
}

// A counted handler that calls the engine again with another counted code, then looks again.
int RecordAroundNestedCall(void*) {
  Record(nullptr);
  int inner = RasterEdit(REDIT_REPLACE, nullptr);
  Record(nullptr);
  return inner;
}

void FreeFrameIfSet(TPicture*& image) {
  if (image != nullptr) FreeTPicture(image);
  image = nullptr;
}

// Every test starts from a fresh engine and leaves none of its images or handlers behind.
class Frame : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& [code, handler] : swapped_) ReditSwapHandler(code, handler);
    heapfault::FailNthAllocation(0);
    RasterEditState& e = Engine();
    for (TPicture** image :
         {&e.workImage, &e.selectImage, &e.scratchImageA, &e.scratchImageB, &e.pasteImage})
      FreeFrameIfSet(*image);
    e = RasterEditState{};
    seen.clear();
    rastClearLastError();
  }

  void Install(int code, ReditHandler handler) {
    swapped_.push_back({code, ReditSwapHandler(code, handler)});
  }

  // A working image with its selection and scratch images, as a loaded file leaves them.
  void OpenImage() {
    RasterEditState& e = Engine();
    BitPicture content(40, 70);
    content.set(3, 5, 1);
    e.workImage = MakePicture(content);
    for (TPicture** image : {&e.selectImage, &e.scratchImageA, &e.scratchImageB})
      *image = AllocRegisterTPicture(e.workImage);
    UndoProtectTPicture(e.workImage);
  }

 private:
  std::vector<std::pair<int, ReditHandler>> swapped_;
};

const std::vector<int> kImmediateCodes = {15, 25, 29, 30, 31, 33, 36, 37,  54,  55,
                                          56, 57, 58, 59, 67, 68, 87, 101, 102, 113};
const std::vector<int> kRestrictedCodes = {5, 27, 35, 47, 72, 88};

TEST_F(Frame, HolesAndUnknownCodesAnswerZeroAndChangeNothing) {
  OpenImage();
  RasterEditState& e = Engine();
  e.selecting = 1;
  e.selectMode = kSelectAdd;
  TPicture* work = e.workImage;
  std::uint64_t heaps = heapfault::LiveHeaps();
  std::uint64_t blocks = heapfault::LiveBlocks();
  for (int code : {-7, 0, 1, 18, 20, 24, 40, 43, 44, 60, 65, 83, 114, 200}) {
    RastLastError = 3;
    EXPECT_EQ(RasterEdit(code, nullptr), 0) << code;
    EXPECT_EQ(RastLastError, 0) << "every call starts by clearing the last error";
    EXPECT_EQ(e.workImage, work);
    EXPECT_EQ(e.selecting, 1);
    EXPECT_EQ(e.selectMode, kSelectAdd);
    EXPECT_EQ(e.shutDown, 0);
    EXPECT_EQ(RastNestingCount(), 0);
    EXPECT_EQ(RastScratchHeap, nullptr);
    EXPECT_EQ(heapfault::LiveHeaps(), heaps) << code;
    EXPECT_EQ(heapfault::LiveBlocks(), blocks) << code;
  }
}

TEST_F(Frame, EveryCodeBut53AndTheHolesIsRouted) {
  for (int code = kReditFirstCode; code <= kReditLastCode; ++code) {
    bool doesNothing = code == 1 || code == 18 || code == 20 || code == 24 || code == 40 ||
                       code == 43 || code == 44 || code == 60 || code == 65 || code == 83;
    EXPECT_EQ(ReditHandlerFor(code) == nullptr, doesNothing) << code;
  }
  EXPECT_EQ(ReditHandlerFor(0), nullptr);
  EXPECT_EQ(ReditHandlerFor(114), nullptr);
  EXPECT_EQ(reditHandlerNotBuilt(nullptr), kReditNotBuilt);
}

TEST_F(Frame, NestedCountedCallsShareOneScratchHeapAndPoolUntilTheOuterReturns) {
  Install(REDIT_CANVAS, RecordAroundNestedCall);
  Install(REDIT_REPLACE, Record);
  std::uint64_t heaps = heapfault::LiveHeaps();
  EXPECT_EQ(RasterEdit(REDIT_CANVAS, nullptr), 5);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0].heap, nullptr);
  for (const FrameView& view : seen) {
    EXPECT_EQ(view.heap, seen[0].heap) << "one heap for the outer and the inner call";
    EXPECT_TRUE(view.poolAlive);
  }
  EXPECT_EQ(seen[0].nesting, 1);
  EXPECT_EQ(seen[1].nesting, 2);
  EXPECT_EQ(seen[2].nesting, 1) << "the inner return kept the heap";
  EXPECT_EQ(RastNestingCount(), 0);
  EXPECT_EQ(RastScratchHeap, nullptr);
  EXPECT_FALSE(PoolAlive());
  EXPECT_EQ(heapfault::LiveHeaps(), heaps);
}

TEST_F(Frame, ImmediateCodesRunWithoutHeapOrCountAlsoAfterShutDown) {
  for (int code : kImmediateCodes) Install(code, Record);
  for (int pass = 0; pass < 2; ++pass) {
    seen.clear();
    for (int code : kImmediateCodes) EXPECT_EQ(RasterEdit(code, nullptr), 5) << code;
    ASSERT_EQ(seen.size(), kImmediateCodes.size());
    for (const FrameView& view : seen) {
      EXPECT_EQ(view.heap, nullptr);
      EXPECT_EQ(view.nesting, 0);
      EXPECT_FALSE(view.poolAlive);
    }
    EXPECT_EQ(RasterEdit(kReditShutDown, nullptr), 1);
  }
}

TEST_F(Frame, AfterShutDownOnlyTheRestrictedSetRuns) {
  for (int code = kReditFirstCode; code <= kReditLastCode; ++code)
    if (code != kReditShutDown) Install(code, Record);
  EXPECT_EQ(RasterEdit(kReditShutDown, nullptr), 1);
  for (int code = kReditFirstCode; code <= kReditLastCode; ++code) {
    if (code == kReditShutDown) continue;
    bool runs = ReditIsImmediate(code) || ReditRunsAfterShutDown(code);
    std::size_t before = seen.size();
    int expected = runs ? 5 : (code == REDIT_CREATE ? 1 : 0);
    EXPECT_EQ(RasterEdit(code, nullptr), expected) << code;
    EXPECT_EQ(seen.size(), before + (runs ? 1 : 0)) << code;
  }
  for (int code : kRestrictedCodes) EXPECT_TRUE(ReditRunsAfterShutDown(code)) << code;
  EXPECT_EQ(RastNestingCount(), 0);
  EXPECT_EQ(RastScratchHeap, nullptr);
}

TEST_F(Frame, ShutDownDropsPasteSelectionScratchAndJournalButKeepsTheWorkingImage) {
  OpenImage();
  RasterEditState& e = Engine();
  e.pasteImage = AllocTPicture(10, 10);
  e.pasteInchesPerUnit = 25.4;
  TPicture* work = e.workImage;
  BitPicture pixels = ReadPixels(work);
  EXPECT_EQ(RasterEdit(kReditShutDown, nullptr), 1);
  EXPECT_EQ(e.shutDown, 1);
  EXPECT_EQ(e.pasteImage, nullptr);
  EXPECT_EQ(e.pasteInchesPerUnit, 1.0);
  EXPECT_EQ(e.selectImage, nullptr);
  EXPECT_EQ(e.scratchImageA, nullptr);
  EXPECT_EQ(e.scratchImageB, nullptr);
  ASSERT_EQ(e.workImage, work);
  EXPECT_EQ(work->undoJournal, nullptr);
  EXPECT_EQ(ReadPixels(work), pixels);
}

TEST_F(Frame, FailedHeapOrPoolCreationAnswers27AndRestoresTheCount) {
  Install(REDIT_CANVAS, Record);
  std::uint64_t heaps = heapfault::LiveHeaps();
  // The first creation is the scratch heap, the second the pool's heap.
  for (std::uint64_t n : {1, 2}) {
    heapfault::FailNthAllocation(n);
    EXPECT_EQ(RasterEdit(REDIT_CANVAS, nullptr), 27) << n;
    heapfault::FailNthAllocation(0);
    EXPECT_TRUE(seen.empty()) << "the handler never ran";
    EXPECT_EQ(RastNestingCount(), 0);
    EXPECT_EQ(RastScratchHeap, nullptr);
    EXPECT_FALSE(PoolAlive());
    EXPECT_EQ(heapfault::LiveHeaps(), heaps);
  }
  rastClearLastError();
  EXPECT_EQ(RasterEdit(REDIT_CANVAS, nullptr), 5) << "the next call works again";
}

int ReplaceWorkingImage(void*) {
  RasterEditState& e = Engine();
  FreeFrameIfSet(e.workImage);
  e.workImage = AllocTPicture(8, 8);
  return 27;
}

TEST_F(Frame, TheCurrentLayerFollowsTheWorkingImageOnEveryPath) {
  OpenImage();
  RasterLayer layer{};
  RasterEditState& e = Engine();
  e.currentLayer = &layer;
  Install(REDIT_CANVAS, ReplaceWorkingImage);
  Install(REDIT_STATUS, ReplaceWorkingImage);
  for (int code : {int(REDIT_CANVAS), int(REDIT_STATUS), 83}) {
    layer.image = nullptr;
    RasterEdit(code, nullptr);
    EXPECT_EQ(layer.image, e.workImage) << code;
  }
  e.currentLayer = nullptr;
}

}  // namespace

}  // namespace rastedit_frame_test
