/*
 * Moves pieces of raster between the selection, the paste buffer and raster files. A cut copies a
 * window of the selection out, then erases the selection or commits it, depending on the engine's
 * cutMode. A paste fetches a picture from either source, brings it to the page's size and
 * position, and merges it into both the selection and the page. The two share pasteImage and
 * pasteInchesPerUnit: the cut sets them together, and the paste reads them to rescale the piece
 * for the current layer.
 */
#include "raster/rastedit/redit_cut_paste.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/regular_file.h"
#include "raster/picture/row_access.h"
#include "raster/rastedit/cut_inquiry.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_queries.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_raster_files.h"
#include "raster/rastedit/redit_selection.h"
#include "raster/rastedit/redit_transforms.h"

namespace {

bool NamesPasteBuffer(const char* name) { return std::strcmp(name, kReditPasteBufferName) == 0; }

bool OutOfMemory() { return rastTestLastError(1) == 1; }

// Exports into a pending file that takes effect only on commit. When the export or the commit
// fails, the pending file is discarded and the engine is left in selection mode, adding.
int CutToFile(const reditCut& record, const geoBox& window) {
  RasterEditState& e = Engine();
  PendingRasterFile output;
  if (OpenPendingRasterFile(record.FN, &output) == 0) return kReditBadFileName;
  if (rastExportImageWindow(output.file, e.selectImage, record.FMT, e.fileAnnotation, nullptr,
                            nullptr, &window, 0) == 0 ||
      CommitPendingRasterFile(&output) == 0) {
    DiscardPendingRasterFile(&output);
    e.selecting = 1;
    e.selectMode = kSelectAdd;
    e.lastSelectCode = REDIT_WINDOW;
    return kReditWriteFailed;
  }
  return 0;
}

int CutToPasteBuffer(const geoBox& window) {
  RasterEditState& e = Engine();
  if (e.selectImage == nullptr) return kReditNothingToWorkOn;
  // The old buffer stays until the new one exists.
  TPicture* cut = CopyImageWindow(e.selectImage, window);
  if (cut == nullptr) return OutOfMemory() ? kReditOutOfMemory : kReditStepFailed;
  if (e.pasteImage != nullptr) rastFreeImage(e.pasteImage);
  e.pasteImage = cut;
  e.pasteInchesPerUnit = e.currentLayer != nullptr ? e.currentLayer->inchesPerUnit : 1.0;
  return 0;
}

constexpr std::uint32_t kBitsPerByte = 8;

// The leftmost pixel is the highest bit of its byte: column 10 is in byte 1, shifted right by 7 -
// 2 = 5.
bool PixelSet(const std::uint8_t* bytes, std::uint32_t column) {
  return ((bytes[column / kBitsPerByte] >> (kBitsPerByte - 1 - column % kBitsPerByte)) & 1) != 0;
}

}  // namespace

// Finds the tight box around the selection's black pixels, in inclusive pixel positions. The box
// is written only when the answer is true.
bool ReditCutInkBounds(geoBox& box) {
  RasterEditState& e = Engine();
  TPicture* selection = e.selectImage;
  if (e.workImage == nullptr || selection == nullptr || rastImageIsAllWhite(selection) == 1) return false;
  // Only the tiles that hold black pixels are read, row by row, from the first tile column on.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  rastGetImageBounds(selection, &x0, &y0, &x1, &y1);
  const auto firstColumn = std::uint32_t(x0);
  const std::uint32_t lastColumn = std::min(std::uint32_t(x1), selection->columns - 1);
  const std::uint32_t lastRow = std::min(std::uint32_t(y1), selection->rows - 1);
  std::vector<std::uint32_t> words((lastColumn - firstColumn) / 32 + 2);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
  bool found = false;
  geoBox ink{};
  for (auto row = std::uint32_t(y0); row <= lastRow; ++row) {
    std::fill(words.begin(), words.end(), 0u);
    GetRowWordsTPicture(selection, row, firstColumn, lastColumn, nullptr, words.data());
    for (std::uint32_t offset = 0; offset <= lastColumn - firstColumn; ++offset) {
      // An empty byte is passed over in one go: offset 16 becomes 23, and the loop's increment
      // makes it 24.
      if (bytes[offset / kBitsPerByte] == 0) {
        offset |= kBitsPerByte - 1;
        continue;
      }
      if (!PixelSet(bytes, offset)) continue;
      const double column = double(firstColumn + offset);
      // Rows are read in rising order, so the first pixel found settles ymin and the latest one
      // ymax; only the columns need comparing.
      if (!found) ink = {column, double(row), column, double(row)};
      ink.xmin = std::min(ink.xmin, column);
      ink.xmax = std::max(ink.xmax, column);
      ink.ymax = double(row);
      found = true;
    }
  }
  if (found) box = ink;
  return found;
}

int ReditCut(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditCut*>(handle);
  if (e.workImage == nullptr) return kReditNoImage;
  if (record == nullptr || !BeginSelectionEdit()) return 0;
  geoBox window = record->WINDOW;
  // Rounds to the nearest whole pixel, halves upwards: 10.5 becomes 11 and 10.4 becomes 10.
  window.xmin = std::floor(window.xmin + 0.5);
  window.ymin = std::floor(window.ymin + 0.5);
  window.xmax = std::floor(window.xmax + 0.5);
  window.ymax = std::floor(window.ymax + 0.5);
  ClipExtentsToImage(&window, e.workImage);
  const int written =
      NamesPasteBuffer(record->FN) ? CutToPasteBuffer(window) : CutToFile(*record, window);
  // A failed cut leaves here before the selection is erased or committed, so its pixels are not
  // lost.
  if (written != 0) return written;
  if (e.cutMode == 1) {
    EraseSelection();
    SetDisplayColors(e.fgColor, e.fgColor);
    return 0;
  }
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  return CommitSelection();
}

TPicture* PlacePastedImage(TPicture* pasted, TPicture* model, const geoPoint& insert) {
  const double rows = double(pasted->rows);
  // A piece of 30 rows inserted at y = 100 gets top = 70 and fills rows 70 to 99.
  const double top = insert.y - rows;
  const double left = insert.x;
  // Both helpers change pasted only on success, so after a failure it still names the picture that
  // has to be freed.
  auto translate = [&pasted](double dx, double dy) {
    TPicture* moved = rastTranslateImageData(pasted, dx, dy, 0);
    if (moved == nullptr) return false;
    pasted = moved;
    return true;
  };
  auto resize = [&pasted](double newRows, double newColumns) {
    TPicture* resized = rastResizeImage(pasted, newRows, newColumns);
    if (resized == nullptr) return false;
    pasted = resized;
    return true;
  };
  bool ok;
  // A shift towards negative rows must come before the resizing. With 50 rows, a page of 30 and
  // top = -20, resizing first would cut off rows 30 to 49, which belong on rows 10 to 29. A
  // positive shift needs the page's size first, to have room to move into. The columns follow the
  // same rule.
  if (top < 0.0) {
    ok = translate(0.0, top) && resize(double(model->rows), double(pasted->columns));
  } else {
    ok = resize(double(model->rows), double(pasted->columns)) && translate(0.0, top);
  }
  if (ok) {
    if (left < 0.0) {
      ok = translate(left, 0.0) && resize(double(pasted->rows), double(model->columns));
    } else {
      ok = resize(double(pasted->rows), double(model->columns)) && translate(left, 0.0);
    }
  }
  if (!ok) {
    rastFreeImage(pasted);
    return nullptr;
  }
  return pasted;
}

namespace {

// Answers a picture of its own, never the buffer itself, because the caller gives the picture away
// and the buffer must remain for further pastes.
TPicture* PictureFromPasteBuffer(const reditPaste& record) {
  RasterEditState& e = Engine();
  if (record.ROW_DPI == 0.0 || record.COLUMN_DPI == 0.0) return rastCopyImage(e.pasteImage);
  const double layerUnits = e.currentLayer != nullptr ? e.currentLayer->inchesPerUnit : 1.0;
  const double k = e.pasteInchesPerUnit != 0.0 ? layerUnits / e.pasteInchesPerUnit : 1.0;
  const double rowDpi = rastGetImageRowDPI(e.pasteImage);
  const double columnDpi = rastGetImageColumnDPI(e.pasteImage);
  if (rowDpi <= 0.0 || columnDpi <= 0.0) return rastCopyImage(e.pasteImage);
  // With equal layer units k is 1, so a buffer of 200 DPI pasted with both record values at 400 is
  // scaled by 2 both ways.
  const double rowFactor = record.COLUMN_DPI / rowDpi * k;
  const double columnFactor = record.ROW_DPI / columnDpi * k;
  // The scaler grows a picture by a row and a column even at one to one: a piece pasted at the
  // resolution it was cut at is the piece itself.
  if (rowFactor == 1.0 && columnFactor == 1.0) return rastCopyImage(e.pasteImage);
  return rastScaleImage(e.pasteImage, rowFactor, columnFactor, 1);
}

TPicture* PictureFromFile(const reditPaste& record, std::FILE* file) {
  if (record.ROW_DPI == 0.0 || record.COLUMN_DPI == 0.0) {
    return rastImportImage(file, record.FMT, nullptr, nullptr, nullptr, nullptr);
  }
  return rastImportScaleImage(file, record.FMT, nullptr, nullptr, nullptr, record.COLUMN_DPI,
                              record.ROW_DPI, nullptr);
}

}  // namespace

int ReditPaste(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditPaste*>(handle);
  if (record == nullptr) return 0;
  if (e.workImage == nullptr) return kReditNoImage;
  const bool fromBuffer = NamesPasteBuffer(record->FN);
  std::FILE* file = nullptr;
  if (!fromBuffer) {
    if (!IsRegularFile(record->FN)) return kReditBadFileName;
    file = std::fopen(record->FN, "rb");
    if (file == nullptr) return kReditBadFileName;
  } else if (e.pasteImage == nullptr) {
    return kReditNothingToWorkOn;
  }
  e.selecting = 0;
  e.imagesExchanged = 0;
  TPicture*& w = e.workImage;
  rastClearImage(e.scratchImageB);
  // Undo is off while the old selection is cleared, so that this clearing is not recorded as part
  // of the paste.
  rastUndoDisableImage(e.selectImage);
  rastClearImage(e.selectImage);
  rastUndoEnableImage(e.selectImage);
  rastUndoResetImage(w);

  TPicture* pasted = fromBuffer ? PictureFromPasteBuffer(*record) : PictureFromFile(*record, file);
  // Read at once, since later raster calls may set the last error anew. A picture that arrived
  // despite an error is still pasted, and the command then answers 26.
  const int importError = rastGetLastError();
  if (file != nullptr) std::fclose(file);
  if (pasted == nullptr) return OutOfMemory() ? kReditOutOfMemory : kReditFileUnreadable;
  pasted = PlacePastedImage(pasted, w, record->INSERT);
  if (pasted == nullptr) {
    rastClearImage(e.selectImage);
    rastUndoResetImage(e.selectImage);
    return kReditOutOfMemory;
  }
  rastSetImageDPI(pasted, rastGetImageRowDPI(w), rastGetImageColumnDPI(w));
  // The selection receives the whole piece, while pasted itself is reduced to the pixels it shares
  // with the page. That overlap has to be taken before the page is merged with the piece below,
  // and is kept in scratchImageA, which then owns the picture.
  bool ok = rastOrImage(e.selectImage, pasted, 0) != 0 && rastAndImage(pasted, w, 0) != 0;
  if (ok) {
    rastPackWhiteImage(pasted);
    rastFreeImage(e.scratchImageA);
    e.scratchImageA = pasted;
    ShowWith(e.selectImage, e.fgColor, e.fgColor);
    rastUndoEnableImage(w);
    ok = rastOrImage(w, e.selectImage, 0) != 0;
  } else {
    rastFreeImage(pasted);
  }
  if (!ok) {
    rastUndoToggleImage(w);
    rastUndoResetImage(w);
    rastClearImage(e.selectImage);
    rastClearImage(e.scratchImageA);
    rastUndoResetImage(e.selectImage);
    return kReditOutOfMemory;
  }
  return importError != 0 ? 26 : 0;
}
