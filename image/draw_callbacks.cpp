#include "image/draw_callbacks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "frame/draw_order.h"
#include "frame/error_reporter.h"
#include "image/drawing_bridge.h"
#include "image/engine_wrappers.h"
#include "image/ism_state.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/imaging/ztil.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"

namespace {

constexpr std::int32_t kSmallestDrawBuffer = 8192;

std::unique_ptr<std::int32_t[]> drawBuffer;
std::int32_t drawCapacity = 0;
IsmDisplayContext displayContext;
std::int32_t pending = 0;
std::int32_t penMark = 1;

// The runs of one pass: a copy of each row's runs with their end mark, all in one store (one
// allocation a row cost more than the drawing on a large page). `starts` holds, for each row of
// the image, where its runs begin in `runs` plus one, 0 for a row without runs.
struct RunRows {
  std::vector<std::size_t> starts;
  std::vector<std::int32_t> runs;
  bool outOfMemory = false;

  std::size_t rowCount() const { return starts.size(); }
  // Gives the store's memory back: a page's runs are no small amount to hold between passes.
  void clearRows() {
    std::fill(starts.begin(), starts.end(), 0);
    std::vector<std::int32_t>().swap(runs);
  }
  void store(std::int32_t row, const std::int32_t* rowRuns) {
    if (row < 0 || std::size_t(row) >= starts.size()) return;
    std::size_t pairs = 0;
    while (rowRuns[2 * pairs] != -1 && rowRuns[2 * pairs + 1] != -1) ++pairs;
    if (pairs == 0) return;
    try {
      starts[std::size_t(row)] = runs.size() + 1;
      runs.insert(runs.end(), rowRuns, rowRuns + 2 * pairs + 2);
    } catch (const std::bad_alloc&) {
      starts[std::size_t(row)] = 0;
      outOfMemory = true;
    }
  }
  // The runs stored for the row, or null.
  const std::int32_t* row(std::size_t index) const {
    return starts[index] != 0 ? runs.data() + starts[index] - 1 : nullptr;
  }
};

std::unique_ptr<RunRows> runRows;

// Columns first .. end - 1 of the packed row set or cleared: partial bytes at the ends, whole
// bytes between. Answers whether a pixel changed.
bool SetOrClearRun(std::uint8_t* bytes, std::int32_t first, std::int32_t end, bool set) {
  bool changed = false;
  auto apply = [&](std::int32_t index, std::uint8_t mask) {
    const std::uint8_t before = bytes[index];
    bytes[index] = set ? std::uint8_t(before | mask) : std::uint8_t(before & ~mask);
    changed = changed || bytes[index] != before;
  };
  const std::int32_t firstByte = first / 8, lastByte = (end - 1) / 8;
  const std::uint8_t head = std::uint8_t(0xFFu >> (first % 8));
  const std::uint8_t tail = std::uint8_t(0xFFu << (7 - (end - 1) % 8));
  if (firstByte == lastByte) {
    apply(firstByte, std::uint8_t(head & tail));
    return changed;
  }
  apply(firstByte, head);
  const std::uint8_t whole = set ? 0xFF : 0x00;
  for (std::int32_t index = firstByte + 1; index < lastByte; ++index) {
    if (bytes[index] == whole) continue;
    changed = true;
    std::memset(bytes + index, whole, std::size_t(lastByte - index));
    break;
  }
  apply(lastByte, tail);
  return changed;
}

// Sets or clears the collected runs in each row that passes through.
class CDrawAtil : public Ztil::ImageFilter {
 public:
  explicit CDrawAtil(Ztil::RowProviderInterface* input) {
    connectInput(input);
    init(input->size());
    width_ = input->size().width;
    height_ = input->size().height;
    remaining_ = height_;
  }
  void getNextRow(Ztil::DataBuffer& row) override {
    input()->getNextRow(row);
    if (remaining_ > 0) {
      if (IsmApplyRowRuns(height_ - remaining_, row.dataPtr(), width_)) changed_ = true;
      --remaining_;
    }
  }
  std::int32_t rowsRemaining() const override { return remaining_; }
  bool changedAPixel() const { return changed_; }

 private:
  bool changed_ = false;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t remaining_ = 0;
};

// The host definition of the entity's image; null id after a message.
ZcDbObjectId DefinitionOf(ZcDbObjectId target) {
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, target, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L" Can't open image\n");
    return ZcDbObjectId();
  }
  const ZcDbObjectId definition = image->imageDefId();
  image->close();
  return definition;
}

// Pastes the stored runs into the open image; 0 after a message. `changed` tells whether a
// pixel took another value.
int PasteRuns(Ztil::Image& image, bool& changed) {
  changed = false;
  std::unique_ptr<Ztil::RowProviderInterface> provider(
      image.read(image.size(), Ztil::Offset(0, 0)));
  if (!provider) {
    zcutPrintf(L"\n IsmDraw - Failed to create pipe\n");
    return 0;
  }
  if (!provider->isValid()) {
    zcutPrintf(L"\n IsmDraw - Pipe is not valid\n");
    return 0;
  }
  CDrawAtil filter(provider.get());
  if (!filter.isValid()) return 1;
  try {
    image.paste(filter, Ztil::Offset(0, 0));
    changed = filter.changedAPixel();
  } catch (const Ztil::ZTILException&) {
    zcutPrintf(L"\n IsmDraw - Pipe is not valid\n");
    return 0;
  }
  return 1;
}

// Whether the image, with no unsaved change, holds the page as it was before a flush emptied it
// for the engine to draw it again.
bool DrawnAgainAsItWas(const ZcDbRasterImageDef& definition, ZcDbObjectId definitionId,
                       const Ztil::Image& image) {
  return !definition.imageModified() && IsmHoldsFlushedPixels(definitionId, image);
}

}  // namespace

std::int32_t IsmPenMark() { return penMark; }
std::int32_t IsmDrawBufferCapacity() { return drawCapacity; }

int IsmPrepareDrawBuffer(double width, double height) {
  std::int32_t c = std::int32_t(std::max(width, height));
  if (c < kSmallestDrawBuffer + 1) c = kSmallestDrawBuffer;
  if (drawCapacity < c) {
    drawBuffer.reset();
    drawCapacity = 0;
    drawBuffer.reset(new (std::nothrow) std::int32_t[std::size_t(c) + 2]);
    if (!drawBuffer) {
      ReportEditError(kReditEngineShutDown);
      return 0;
    }
    drawCapacity = c;
  }
  displayContext = {0, drawBuffer.get()};
  IsmInstallDrawCallbacks();
  return 1;
}

int IsmInstallDrawCallbacks() {
  return ReditInstallDisplay(0, drawBuffer.get(), &displayContext, IsmDrawPen, DrawingInitializer,
                             IsmDrawRowDone, IsmDrawFinish);
}

int IsmResetDrawing() {
  ReditResetFunctions();
  RasterEdit(REDIT_CANCEL, nullptr);
  return IsmInstallDrawCallbacks();
}

void IsmFreeDrawBuffer() {
  drawBuffer.reset();
  drawCapacity = 0;
}

void IsmDrawPen(std::int32_t color, std::int32_t) {
  penMark = color == 2 ? 0 : 1;
  // The pick image shows only the selected (highlighted) pixels.
  if (GetIsmState().targetKind() == 2 && color == 0) penMark = 0;
}

int DrawingInitializer(void* context, int rowOffset, int, int, int) {
  if (context == nullptr) {
    zcutPrintf(L" DrawingInitializer() Context is NULL\n");
    return 0;
  }
  static_cast<IsmDisplayContext*>(context)->currentRow = rowOffset;
  return IsmSetupRunRows(GetIsmState().drawTargetId());
}

int IsmSetupRunRows(ZcDbObjectId target) {
  const ZcDbObjectId definitionId = DefinitionOf(target);
  if (definitionId.isNull()) return 0;
  if (!runRows) {
    runRows.reset(new (std::nothrow) RunRows);
    if (!runRows) {
      zcutPrintf(L" Out of memory\n");
      return 0;
    }
  }
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  const double height = definition->size().y;
  definition->close();
  const std::size_t rows = height >= 1 && height <= double(Ztil::kMaxImageSide)
                               ? std::size_t(height)
                               : 0;
  runRows->clearRows();
  // A mark left by an earlier pass would drop every later one.
  runRows->outOfMemory = false;
  if (runRows->rowCount() < rows) {
    try {
      runRows->starts.clear();
      runRows->starts.resize(rows);
    } catch (const std::bad_alloc&) {
      runRows->starts.clear();
      return 0;
    }
  }
  pending = 1;
  return 1;
}

std::int32_t* IsmDrawRowDone(void* context) {
  auto* display = static_cast<IsmDisplayContext*>(context);
  if (runRows) runRows->store(display->currentRow, display->runs);
  ++display->currentRow;
  return display->runs;
}

int IsmDrawFinish(void* context) {
  static_cast<IsmDisplayContext*>(context)->currentRow = 0;
  CIsmState& state = GetIsmState();
  if (!state.pickImageId().isNull()) MoveEntityToTop(state.pickImageId());
  IsmDraw(state.drawTargetId());
  return 1;
}

bool IsmApplyRowRuns(std::int32_t row, std::uint8_t* bytes, std::int32_t width) {
  if (!runRows || row < 0 || std::size_t(row) >= runRows->rowCount()) return false;
  const std::int32_t* runs = runRows->row(std::size_t(row));
  if (runs == nullptr) return false;
  bool changed = false;
  for (; runs[0] != -1 && runs[1] != -1; runs += 2) {
    const std::int32_t first = std::max(runs[0], 0);
    const std::int32_t end = std::min(runs[1], width);
    if (first < end && SetOrClearRun(bytes, first, end, penMark != 0)) changed = true;
  }
  return changed;
}

int IsmDraw(ZcDbObjectId target) {
  if (pending == 0) return 0;
  pending = 0;
  if (runRows && runRows->outOfMemory) {
    zcutPrintf(L"\n  Error: Out of memory\n");
    runRows->clearRows();
    return 0;
  }
  const ZcDbObjectId definitionId = DefinitionOf(target);
  if (definitionId.isNull()) return 0;
  ZcDbRasterImageDef* definition = nullptr;
  Zcad::ErrorStatus status = zcdbOpenObject(definition, definitionId, ZcDb::kForWrite);
  if (status != Zcad::eOk) {
    zcutPrintf(L"%s Can't open image def for write\n", zcadErrorStatusText(status));
    return 0;
  }
  const ZcGeVector2d resolution = definition->resolutionMMPerPixel();
  Ztil::Image* image = nullptr;
  status = definition->openImage(image);
  if (status != Zcad::eOk || image == nullptr) {
    zcutPrintf(L"%s", zcadErrorStatusText(status));
    definition->close();
    zcutPrintf(L" Can't open image (IeImg)\n");
    return 0;
  }
  int result = 0;
  bool changed = false;
  if (!image->isValid()) {
    zcutPrintf(L"\n pImage not valid\n");
  } else {
    result = PasteRuns(*image, changed);
  }
  // Pixels drawn into the active image are a change to save, also after an earlier save
  // cleared the flag; a pass that left every pixel as it was (an empty erase) is none, nor is
  // the page drawn again as it was before a flush emptied it; the pick image's overlay never is.
  if (changed && definitionId == GetIsmState().imageDefId() &&
      !DrawnAgainAsItWas(*definition, definitionId, *image)) {
    definition->setImageModified(true);
    IsmForgetFlushedPixels();
  }
  definition->closeImage();
  if (definition->resolutionMMPerPixel().x != resolution.x)
    definition->setResolutionMMPerPixel(resolution);
  definition->close();
  if (result != 0 && runRows) runRows->clearRows();
  return result;
}
