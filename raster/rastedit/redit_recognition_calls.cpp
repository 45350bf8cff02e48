#include "raster/rastedit/redit_recognition_calls.h"

#include <cstdio>
#include <cstring>

#include "raster/picture/ppicture.h"
#include "raster/picture/row_access.h"

#include "raster/draw/edge_image.h"
#include "raster/rastedit/conversion_footprint.h"
#include "raster/rastedit/redit_backends.h"
#include "raster/rastedit/redit_dispatch.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_raster_files.h"
#include "raster/rastedit/redit_transforms.h"

namespace {

constexpr int kCalsGroup4Format = 6;

enum AutomaticStep { kDeskewStep = 0, kCleanAndSelectStep = 1, kCleanStep = 2, kTextStep = 4 };

const char* const kBeforeLabels[] = {"Before AutoDeskew", "Before AutoCleanIOP",
                                     "Before AutoDespeckle", "", "Before TextExtract"};
const char* const kAfterLabels[] = {"After AutoDeskew", "After AutoCleanIOP", "After AutoDespeckle",
                                    "", "After TextExtract"};

// The page of an automatic step replaces the working image; the old one goes unless the step
// cleaned it in place.
void ReplaceWorkImage(TPicture* page) {
  RasterEditState& e = Engine();
  if (page != e.workImage) {
    rastUndoAbandonImage(e.workImage);
    rastFreeImage(e.workImage);
    e.workImage = page;
  }
}

// A page that came back at another size is given the selection image's size again.
bool FitToSelectionSize(TPicture*& page) {
  RasterEditState& e = Engine();
  const TPicture* s = e.selectImage;
  if (page->rows == s->rows && page->columns == s->columns) return true;
  TPicture* resized = rastResizeImage(page, double(s->rows), double(s->columns));
  if (resized == nullptr) return false;
  // A page cleaned in place is the working image, which the resizing has just replaced.
  if (page == e.workImage) e.workImage = resized;
  page = resized;
  return true;
}

int RunAutomaticStep(int mode, AutomaticStep kind) {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr) return 0;
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  TraceCheckpoint(kBeforeLabels[kind], 2);
  TPicture* page;
  if (kind == kDeskewStep) {
    double angle = 0.0;
    page = ReditBackends().deskew(e.workImage, &angle);
  } else {
    // The cleaner answers its page also when it skipped a step for want of memory; it says so
    // only through the last error.
    rastClearLastError();
    page = ReditBackends().despeckle(e.workImage, e.selectImage, kind == kTextStep ? 16 : mode);
  }
  const bool skipped = kind != kDeskewStep && page != nullptr && rastGetLastError() == 1;
  bool ok = page != nullptr && FitToSelectionSize(page);
  if (ok) {
    ReplaceWorkImage(page);
    ok = rastUndoProtectImage(e.workImage) != 0 && rastUndoDisableImage(e.workImage) != 0 &&
         rastAndNotImage(e.selectImage, e.workImage, 0) != 0;
  } else if (page != nullptr && page != e.workImage) {
    rastFreeImage(page);
  }
  TraceCheckpoint(kAfterLabels[kind], 2);
  if (!ok) {
    // What the step had put aside goes back, so that the page loses nothing.
    rastOrImage(e.workImage, e.selectImage, 0);
    rastClearImage(e.selectImage);
    return 27;
  }
  e.cutMode = 1;
  e.selectMode = kSelectAdd;
  e.lastShown = e.selectImage;
  e.selectCount = 1;
  e.speckleMode = 0;
  rastPackWhiteImage(e.workImage);
  ShowWith(e.workImage, e.fgColor, e.fgColor);
  if (kind == kCleanAndSelectStep || kind == kTextStep) {
    ShowWith(e.selectImage, e.hlColor, e.fgColor);
  } else {
    rastClearImage(e.selectImage);
  }
  return skipped ? 27 : 0;
}

int CleanMode(void* handle) {
  const auto* record = static_cast<const reditClean*>(handle);
  return record != nullptr ? record->MODE : 0;
}

// The selection ends as the record asks: erased from the picture, or put back into it. Only the
// pixels that the written entities account for are erased; the others go back into the picture
// first, and when that cannot be done nothing is erased.
int FinishConversion(int erase, const ConversionFootprint& footprint) {
  RasterEditState& e = Engine();
  if (erase == 1) {
    if (footprint.ReturnUnaccounted(e.selectImage, e.workImage) == 0) {
      ShowWith(e.selectImage, e.fgColor, e.fgColor);
      CommitSelection();
      return 27;
    }
    EraseSelection();
    SetDisplayColors(e.fgColor, e.fgColor);
    return 0;
  }
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  return CommitSelection();
}

}  // namespace

int ReditAutoDeskew(void* handle) {
  if (ReditBackends().deskew == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(0, kDeskewStep);
}

int ReditAutoClean(void* handle) {
  if (ReditBackends().despeckle == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(CleanMode(handle), kCleanStep);
}

int ReditAutoCleanIop(void* handle) {
  if (ReditBackends().despeckle == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(CleanMode(handle), kCleanAndSelectStep);
}

int ReditTextExtract(void* handle) {
  if (ReditBackends().despeckle == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(16, kTextStep);
}

int ReditConvert(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditConvert*>(handle);
  if (ReditBackends().cadConversion == nullptr) return reditHandlerNotBuilt(handle);
  if (record == nullptr || !BeginSelectionEdit()) return 0;
  const std::int32_t limit = record->PROMOTE_ALIGNMENTS != 0 ? record->PROMOTE_LIMIT : 0;
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  reditConvert converting = *record;
  ConversionFootprint footprint(record->ERASE == 1 ? e.selectImage : nullptr);
  if (record->ERASE == 1) converting.FUNCTION = footprint.Record(record->FUNCTION);
  const int converted = ReditBackends().cadConversion(e.selectImage, &converting, limit);
  if (converted != 0) {
    CommitSelection();
    return converted;
  }
  return FinishConversion(record->ERASE, footprint);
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
  if (converted != 0) {
    ShowWith(e.selectImage, e.fgColor, e.fgColor);
    CommitSelection();
    return converted;
  }
  return FinishConversion(record->ERASE, footprint);
}

namespace {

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
  if (EdgeTPicture(w, e.selectImage, e.scratchImageB) == 0) {
    rastOrImage(w, e.selectImage, 1);
    rastClearImage(e.selectImage);
    rastClearImage(e.scratchImageB);
    return 24;
  }
  ShowWith(e.selectImage, e.bgColor, e.fgColor);
  rastUndoResetImage(w);
  rastUndoEnableImage(w);
  if (rastOrImage(w, e.selectImage, 0) == 0) {
    rastUndoDisableImage(w);
    rastOrImage(w, e.selectImage, 1);
    rastUndoResetImage(w);
    ShowWith(e.selectImage, e.fgColor, e.fgColor);
    return 27;
  }
  rastUndoToggleImage(w);
  rastUndoResetImage(e.selectImage);
  rastUndoEnableImage(e.selectImage);
  int status = 0;
  if (!converts) {
    rastOrImage(w, e.scratchImageB, 0);
    rastClearImage(e.selectImage);
    rastClearImage(e.scratchImageB);
    rastClearImage(e.scratchImageA);
  } else {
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

int SelectTextNearFigure(int code, void* handle) {
  RasterEditState& e = Engine();
  if (handle == nullptr) return 0;
  if (code == REDIT_TEXTLINE) {
    return ReditBackends().textSelectLine(static_cast<const reditTextLine*>(handle),
                                          &e.engineContext, e.workImage, e.scratchImageA,
                                          e.scratchImageB, e.selectImage);
  }
  return ReditBackends().textSelectWindow(static_cast<const reditTextWindow*>(handle),
                                          &e.engineContext, e.workImage, e.scratchImageA,
                                          e.scratchImageB, e.selectImage);
}

int SelectTextOfImage() {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr) return 0;
  TPicture* a = e.scratchImageA;
  rastClearImage(a);
  rastClearImage(e.scratchImageB);
  rastClearLastError();
  TPicture* page = ReditBackends().despeckle(e.workImage, a, 8);
  const bool skipped = page != nullptr && rastGetLastError() == 1;
  if (page == nullptr) {
    RastFail(19, "SelectText");
    rastOrImage(e.workImage, a, 1);
    rastClearImage(a);
    return 27;
  }
  ReplaceWorkImage(page);
  rastUndoProtectImage(e.workImage);
  rastUndoDisableImage(e.workImage);
  if (rastAndNotImage(a, e.workImage, 0) == 0 || skipped) {
    rastOrImage(e.workImage, a, 1);
    return 27;
  }
  if (e.entityPick == 1) {
    if (e.entityShow == 1) ShowWith(a, e.hlColor, e.fgColor);
    return 0;
  }
  if (rastOrImage(e.scratchImageB, a, 0) == 0 || rastOrImage(e.selectImage, a, 0) == 0) {
    rastAndNotImage(e.selectImage, a, 0);
    rastOrImage(e.workImage, a, 1);
    return 27;
  }
  return 0;
}

int ReditConvertText(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditTextConvert*>(handle);
  if (ReditBackends().textConvert == nullptr) return reditHandlerNotBuilt(handle);
  if (record == nullptr || !BeginSelectionEdit()) return 0;
  TPicture* copy = rastCopyImage(e.selectImage);
  const int recognised = copy != nullptr ? ReditBackends().textConvert(copy, record) : 0;
  if (copy != nullptr) rastFreeImage(copy);
  const int failure = rastGetLastError();
  if (recognised == 1 && record->delraster == 1) {
    EraseSelection();
    SetDisplayColors(e.fgColor, e.fgColor);
    return 0;
  }
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  if (recognised == 1) {
    CommitSelection();
  } else {
    rastOrImage(e.workImage, e.selectImage, 0);
  }
  if (failure == 0) return 0;
  return failure == 1 || failure == 19 ? 27 : 24;
}

namespace {

// How the recognition files' answers become engine statuses.
int AnswerAsIs(int answer) { return answer; }
int TrainedAnswersDone(int) { return 0; }
int ZeroFails(int answer) { return answer != 0 ? 0 : 24; }
int NonZeroFailsToWrite(int answer) { return answer != 0 ? 6 : 0; }
// 0 done, 1 a file not opened (19), anything else fatal (1).
int FileOrFatal(int answer) { return answer == 0 ? 0 : answer == 1 ? 19 : 1; }

// Hands the record to the installed entry and maps its answer; a missing entry answers 10, a
// missing record the given status.
template <typename Record, typename Entry>
int CallRecognition(void* handle, Entry entry, int withoutRecord, int (*status)(int)) {
  if (entry == nullptr) return reditHandlerNotBuilt(handle);
  auto* record = static_cast<Record*>(handle);
  if (record == nullptr) return withoutRecord;
  return status(entry(record));
}

}  // namespace

int ReditTrainText(void* handle) {
  return CallRecognition<const reditTextTrain>(handle, ReditBackends().textTrain, 0,
                                               TrainedAnswersDone);
}

int ReditIcrInit(void* handle) {
  return CallRecognition<const reditICRInit>(handle, ReditBackends().icrInit, 24, ZeroFails);
}

int ReditIcrOpen(void* handle) {
  return CallRecognition<reditICROpen>(handle, ReditBackends().icrOpen, 19, AnswerAsIs);
}

int ReditIcrTrain(void* handle) {
  return CallRecognition<const reditICRTrain>(handle, ReditBackends().icrTrain, 24, ZeroFails);
}

int ReditIcrSave(void* handle) {
  return CallRecognition<reditICRSave>(handle, ReditBackends().icrSave, 19, AnswerAsIs);
}

int ReditIcrClose(void* handle) {
  return CallRecognition<reditICRClose>(handle, ReditBackends().icrClose, 24, ZeroFails);
}

int ReditWordInit(void* handle) {
  return CallRecognition<reditTextWordInit>(handle, ReditBackends().wordInit, 19, FileOrFatal);
}

int ReditWordSave(void* handle) {
  return CallRecognition<reditTextWordSave>(handle, ReditBackends().wordSave, 6,
                                            NonZeroFailsToWrite);
}

int ReditTouchInit(void* handle) {
  return CallRecognition<const reditTextTouchInit>(handle, ReditBackends().touchInit, 19,
                                                   FileOrFatal);
}

int ExportImageToFile(TPicture* image, const char* name) {
  PendingRasterFile output;
  if (image == nullptr || OpenPendingRasterFile(name, &output) == 0) return 0;
  if (rastExportImage(output.file, image, kCalsGroup4Format, nullptr, nullptr, nullptr) == 0) {
    DiscardPendingRasterFile(&output);
    return 0;
  }
  return CommitPendingRasterFile(&output);
}

int DumpRunPicture(PPicture* picture, const char* name) {
  if (picture == nullptr || name == nullptr) return 0;
  std::int16_t first = 0, row = 0, length = 0;
  const char* dot = std::strrchr(name, '.');
  if (dot != nullptr && std::strcmp(dot + 1, "vf") == 0) {
    PendingRasterFile output;
    if (OpenPendingRasterFile(name, &output) == 0) return 0;
    std::fprintf(output.file, "W 0 0 %d %d\n", picture->columns, picture->rows);
    RewindPPicture(picture);
    while (NextPSlice(picture, &first, &row, &length) != nullptr)
      std::fprintf(output.file, "1 %d %d %d %d\n", first, row, first + length - 1, row);
    if (std::ferror(output.file)) {
      DiscardPendingRasterFile(&output);
      return 0;
    }
    return CommitPendingRasterFile(&output);
  }
  TPicture* image = AllocTPicture(std::uint32_t(picture->rows), std::uint32_t(picture->columns));
  if (image == nullptr) return 0;
  RewindPPicture(picture);
  int result = 1;
  while (result != 0 && NextPSlice(picture, &first, &row, &length) != nullptr)
    result = PutSliceTPicture(image, std::uint32_t(row), std::uint32_t(first), first + length - 1, 1);
  if (result != 0) result = ExportImageToFile(image, name);
  FreeTPicture(image);
  return result;
}
