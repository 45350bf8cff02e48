/*
 * Connects the engine to the text recognition back ends and writes pictures out for them. The
 * selecting functions divide pixels between the working, scratch and selection images and return
 * them when a step fails. ReditConvertText runs a conversion on a copy of the selection and then
 * erases or commits what was read. The training and file handlers share CallRecognition, which
 * turns each back end's own answer into an engine status.
 */
#include "raster/rastedit/redit_recognition_calls.h"

#include <cstdio>
#include <cstring>

#include "raster/draw/edge_image.h"
#include "raster/picture/ppicture.h"
#include "raster/picture/row_access.h"
#include "raster/rastedit/conversion_footprint.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_automatic_steps.h"
#include "raster/rastedit/redit_backends.h"
#include "raster/rastedit/redit_dispatch.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_raster_files.h"
#include "raster/rastedit/redit_transforms.h"

namespace {

constexpr int kCalsGroup4Format = 6;

}  // namespace

// The caller must have checked that the entry is installed, as the text line and text window codes
// do. A code other than REDIT_TEXTLINE is taken as the window form.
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
  // The last error is cleared so that the tests after the run see what this run stored and not an
  // older failure.
  rastClearLastError();
  DeskewVerdict unused;
  TPicture* page = ReditBackends().despeckle(e.workImage, a, 8, &unused, nullptr);
  const bool skipped = page != nullptr && rastGetLastError() == 1;
  if (page == nullptr) {
    RastFail(19, "SelectText");
    // Without a cleaned page the marks collected in the scratch image move back into the working
    // image, which stays in use.
    rastOrImage(e.workImage, a, 1);
    rastClearImage(a);
    return kReditOutOfMemory;
  }
  // The cleaned page takes the working image's place and has no undo journal of its own, so one is
  // attached and then suspended.
  ReplaceWorkImage(page);
  rastUndoProtectImage(e.workImage);
  rastUndoDisableImage(e.workImage);
  // Pixels that are in both pictures are dropped from the marks, so that the two do not overlap. A
  // page that came with stored error 1 is not relied on either: the marks go back and the
  // selection fails.
  if (rastAndNotImage(a, e.workImage, 0) == 0 || skipped) {
    rastOrImage(e.workImage, a, 1);
    return kReditOutOfMemory;
  }
  // For an entity pick the marks stay in scratch image A, from which ReturnSelectedPixels later
  // brings them back.
  if (e.entityPick == 1) {
    if (e.entityShow == 1) ShowWith(a, e.hlColor, e.fgColor);
    return 0;
  }
  if (rastOrImage(e.scratchImageB, a, 0) == 0 || rastOrImage(e.selectImage, a, 0) == 0) {
    // The selection gives up the marks before they move back, so that they are not held in both
    // images.
    rastAndNotImage(e.selectImage, a, 0);
    rastOrImage(e.workImage, a, 1);
    return kReditOutOfMemory;
  }
  return 0;
}

namespace {

// Stored errors 1 and 19 both count as lack of memory, any other nonzero one as a failed step.
int RecognitionStatus(int failure) {
  if (failure == 0) return 0;
  return failure == 1 || failure == 19 ? kReditOutOfMemory : kReditStepFailed;
}

// A run stopped after writing texts has failed, whether or not it stored why.
int StoppedStatus(int failure) { return failure == 0 ? kReditStepFailed : RecognitionStatus(failure); }

}  // namespace

int ReditConvertText(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditTextConvert*>(handle);
  if (ReditBackends().textConvert == nullptr) return reditHandlerNotBuilt(handle);
  if (record == nullptr || !BeginSelectionEdit()) return 0;
  // The run empties its copy and leaves in it the characters it read: only those may be erased.
  // Ink it did not read (lines, a border, pieces outside the size range) goes back into the
  // picture, and when that cannot be done nothing is erased. A run stopped part-way has written
  // texts all the same and leaves in its copy the characters they stand for: those leave the
  // picture as after a whole run, so that the drawing never holds a character twice and the
  // undo takes back both.
  TPicture* copy = rastCopyImage(e.selectImage);
  const int recognised = copy != nullptr ? ReditBackends().textConvert(copy, record) : 0;
  // The error is read right after the run, because the image steps below could store another.
  const int failure = rastGetLastError();
  // A run that did not report success still counts as having written when its copy is not blank.
  // If it answers 0 and leaves three characters in the copy, those three are treated as converted.
  const bool wrote = recognised == 1 || (copy != nullptr && rastImageIsAllWhite(copy) == 0);
  const bool erasing = wrote && record->delraster == 1;
  // When nothing is to be erased there is nothing to hand back, so this counts as done and the
  // combination is not run.
  const bool returned = !erasing || ReturnSelectedOutside(e.selectImage, e.workImage, copy) == 1;
  if (copy != nullptr) rastFreeImage(copy);
  if (erasing && returned) {
    EraseSelection();
    SetDisplayColors(e.fgColor, e.fgColor);
    return recognised == 1 ? 0 : StoppedStatus(failure);
  }
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  // Written texts turn the selection into a committed one that can be unpicked; without any, the
  // pixels are simply copied back into the working image.
  if (wrote) {
    CommitSelection();
  } else {
    rastOrImage(e.workImage, e.selectImage, 0);
  }
  if (!returned) return kReditOutOfMemory;
  // A run that wrote nothing and stored no error answers 0, whereas one stopped after writing
  // answers a failure even when no error was stored.
  return recognised == 1 || !wrote ? RecognitionStatus(failure) : StoppedStatus(failure);
}

namespace {

// How the recognition files' answers become engine statuses.
int AnswerAsIs(int answer) { return answer; }
// The trainer's answer is dropped, so training reports 0 whenever its entry and record exist.
int TrainedAnswersDone(int) { return 0; }
int ZeroFails(int answer) { return answer != 0 ? kReditDone : kReditStepFailed; }
int NonZeroFailsToWrite(int answer) { return answer != 0 ? 6 : 0; }
// 0 done, 1 a file not opened (19), anything else fatal (1).
int FileOrFatal(int answer) { return answer == 0 ? 0 : answer == 1 ? 19 : 1; }

// Hands the record to the installed entry and maps its answer; a missing entry answers 10, a
// missing record the given status.
template <typename Record, typename Entry>
int CallRecognition(void* handle, Entry entry, int withoutRecord, int (*status)(int)) {
  // The entry is tested before the record, so a missing back end is reported even when the handle
  // is null.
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
  // The image is tested first, so a null one creates no temporary file.
  if (image == nullptr || OpenPendingRasterFile(name, &output) == 0) return 0;
  if (rastExportImage(output.file, image, kCalsGroup4Format, nullptr, nullptr, nullptr) == 0) {
    DiscardPendingRasterFile(&output);
    return 0;
  }
  return CommitPendingRasterFile(&output);
}

// Writes the runs of a picture as text when the name ends in ".vf", in lower case, and otherwise
// as a raster file. Answers 1, or 0 when any step fails.
int DumpRunPicture(PPicture* picture, const char* name) {
  if (picture == nullptr || name == nullptr) return 0;
  std::int16_t first = 0, row = 0, length = 0;
  const char* dot = std::strrchr(name, '.');
  if (dot != nullptr && std::strcmp(dot + 1, "vf") == 0) {
    PendingRasterFile output;
    if (OpenPendingRasterFile(name, &output) == 0) return 0;
    // The first line gives the size; each run then becomes a line with its inclusive ends. A run
    // at column 5 of row 2 with length 3 is written as "1 5 2 7 2".
    std::fprintf(output.file, "W 0 0 %d %d\n", picture->columns, picture->rows);
    RewindPPicture(picture);
    while (NextPSlice(picture, &first, &row, &length) != nullptr)
      std::fprintf(output.file, "1 %d %d %d %d\n", first, row, first + length - 1, row);
    // The stream remembers a failed write, so one test after the loop covers all the lines.
    if (std::ferror(output.file)) {
      DiscardPendingRasterFile(&output);
      return 0;
    }
    return CommitPendingRasterFile(&output);
  }
  TPicture* image = AllocTPicture(std::uint32_t(picture->rows), std::uint32_t(picture->columns));
  if (image == nullptr) return 0;
  // Reading goes on from the picture's own position, so it is rewound to start at the first run.
  RewindPPicture(picture);
  int result = 1;
  while (result != 0 && NextPSlice(picture, &first, &row, &length) != nullptr)
    result = PutSliceTPicture(image, std::uint32_t(row), std::uint32_t(first), first + length - 1, 1);
  // A run that could not be stored ends the loop with 0 and skips the export, so no incomplete
  // picture replaces the file; the image is freed either way.
  if (result != 0) result = ExportImageToFile(image, name);
  FreeTPicture(image);
  return result;
}
