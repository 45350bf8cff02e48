/*
 * Hands the selected pixels to a raster-to-vector entry and settles what becomes of them
 * afterwards. ReditConvert and ReditContour take the same path: open the selection edit, pass on a
 * copy of the record, then erase the selection or commit it. When erasing, a footprint takes the
 * place of the record's callback and decides which pixels may go. ReditEdge first works out the
 * edges of the selection, which it then leaves in the picture or converts, without a footprint.
 */
#include "raster/rastedit/redit_conversion_calls.h"

#include <cstdio>
#include <cstring>

#include "raster/draw/edge_image.h"
#include "raster/picture/ppicture.h"
#include "raster/picture/row_access.h"
#include "raster/rastedit/conversion_footprint.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_backends.h"
#include "raster/rastedit/redit_dispatch.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_raster_files.h"
#include "raster/rastedit/redit_transforms.h"

namespace {

// The selection ends as the record asks: erased from the picture, or put back into it. Only the
// pixels that the written entities account for are erased; the others go back into the picture
// first, and when that cannot be done nothing is erased.
int FinishConversion(int erase, const ConversionFootprint& footprint) {
  RasterEditState& e = Engine();
  // Only the exact value 1 erases; with another value the selection is committed back to the
  // picture.
  if (erase == 1) {
    if (footprint.ReturnUnaccounted(e.selectImage, e.workImage) == 0) {
      ShowWith(e.selectImage, e.fgColor, e.fgColor);
      CommitSelection();
      return kReditOutOfMemory;
    }
    EraseSelection();
    SetDisplayColors(e.fgColor, e.fgColor);
    return 0;
  }
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  return CommitSelection();
}

// A conversion stopped part-way has written entities all the same: the pixels they account for
// leave the picture as after a whole run, so that the drawing never holds a stroke twice and the
// undo takes back both; the answer is the run's own.
int FinishStoppedOrDone(int converted, int erase, const ConversionFootprint& footprint) {
  // Finishing comes before the answers are weighed, so it happens after a failed run too. A run's
  // 24 hides a finish of 27; a run's 0 lets the 27 through.
  const int finished = FinishConversion(erase, footprint);
  return converted != 0 ? converted : finished;
}

}  // namespace

int ReditConvert(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditConvert*>(handle);
  // Tested before BeginSelectionEdit, so that a missing entry leaves the selection as it was.
  if (ReditBackends().cadConversion == nullptr) return reditHandlerNotBuilt(handle);
  if (record == nullptr || !BeginSelectionEdit()) return 0;
  // With PROMOTE_ALIGNMENTS at 0 the entry gets a limit of 0, whatever PROMOTE_LIMIT holds.
  const std::int32_t limit = record->PROMOTE_ALIGNMENTS != 0 ? record->PROMOTE_LIMIT : 0;
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  // The callback is exchanged in a copy, so the caller's record keeps its own FUNCTION.
  reditConvert converting = *record;
  ConversionFootprint footprint(record->ERASE == 1 ? e.selectImage : nullptr);
  if (record->ERASE == 1) converting.FUNCTION = footprint.Record(record->FUNCTION);
  const int converted = ReditBackends().cadConversion(e.selectImage, &converting, limit);
  return FinishStoppedOrDone(converted, record->ERASE, footprint);
}

int ReditContour(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditContour*>(handle);
  if (ReditBackends().mapConversion == nullptr) return reditHandlerNotBuilt(handle);
  if (record == nullptr || !BeginSelectionEdit()) return 0;
  reditContour converting = *record;
  ConversionFootprint footprint(record->ERASE == 1 ? e.selectImage : nullptr);
  if (record->ERASE == 1) converting.FUNCTION = footprint.Record(record->FUNCTION);
  const int converted = ReditBackends().mapConversion(e.selectImage, &converting);
  return FinishStoppedOrDone(converted, record->ERASE, footprint);
}

namespace {

// Converts the edges held in the selection image. A nonzero answer from the entry is passed on;
// the -1 made here means a successful run whose record has ERASE at 0, and tells ReditEdge to keep
// the edges and answer 0.
int ConvertEdges(const reditEdge& record) {
  RasterEditState& e = Engine();
  if (record.MODE == 2) {
    reditConvert convert = *static_cast<const reditConvert*>(record.CONVERSION);
    convert.POST_PASS = 0;
    convert.PROMOTE_OPTION = 0;
    convert.SNAP_OPTION = 0;
    convert.PROMOTE_LIMIT = 0;
    const int converted = ReditBackends().cadConversion(e.selectImage, &convert, 0);
    return converted != 0 ? converted : (convert.ERASE == 0 ? -1 : 0);
  }
  const auto* contour = static_cast<const reditContour*>(record.CONVERSION);
  const int converted = ReditBackends().mapConversion(e.selectImage, contour);
  return converted != 0 ? converted : (contour->ERASE == 0 ? -1 : 0);
}

}  // namespace

int ReditEdge(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditEdge*>(handle);
  if (record == nullptr) return 0;
  const bool converts = record->MODE == 2 || record->MODE == 3;
  if (converts && record->CONVERSION == nullptr) return 0;
  if ((record->MODE == 2 && ReditBackends().cadConversion == nullptr) ||
      (record->MODE == 3 && ReditBackends().mapConversion == nullptr)) {
    return reditHandlerNotBuilt(handle);
  }
  if (!BeginSelectionEdit()) return 0;
  TPicture*& w = e.workImage;
  // The edges arrive in scratchImageB. On failure the selection goes back into the page, so no
  // pixels are lost.
  if (EdgeTPicture(w, e.selectImage, e.scratchImageB) == 0) {
    rastOrImage(w, e.selectImage, 1);
    rastClearImage(e.selectImage);
    rastClearImage(e.scratchImageB);
    return kReditStepFailed;
  }
  ShowWith(e.selectImage, e.bgColor, e.fgColor);
  rastUndoResetImage(w);
  rastUndoEnableImage(w);
  // The selection is put into the page with undo on, and the toggle below takes it out again, so
  // that the undo can bring it back.
  if (rastOrImage(w, e.selectImage, 0) == 0) {
    rastUndoDisableImage(w);
    rastOrImage(w, e.selectImage, 1);
    rastUndoResetImage(w);
    ShowWith(e.selectImage, e.fgColor, e.fgColor);
    return kReditOutOfMemory;
  }
  rastUndoToggleImage(w);
  rastUndoResetImage(e.selectImage);
  rastUndoEnableImage(e.selectImage);
  int status = 0;
  if (!converts) {
    // The page is without the selection at this point, so the edges alone take its place.
    rastOrImage(w, e.scratchImageB, 0);
    rastClearImage(e.selectImage);
    rastClearImage(e.scratchImageB);
    rastClearImage(e.scratchImageA);
  } else {
    // The conversion entries are given the selection image, so the edges have to move there first.
    rastClearImage(e.selectImage);
    rastOrImage(e.selectImage, e.scratchImageB, 0);
    const int converted = ConvertEdges(*record);
    if (converted == -1) {
      // The edges stay in the picture.
      rastUndoToggleImage(e.selectImage);
      rastUndoResetImage(e.selectImage);
      rastOrImage(w, e.selectImage, 0);
    } else {
      status = converted;
    }
  }
  ShowWith(w, e.fgColor, e.fgColor);
  return status;
}
