#include "commands/cut_paste.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/image_file_replacement.h"
#include "frame/compound_input.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/paths.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "image/draw_callbacks.h"
#include "image/engine_wrappers.h"
#include "image/file_dialogs.h"
#include "image/activation_steps.h"
#include "image/image_files.h"
#include "image/ism_state.h"
#include "image/pick_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/message_box.h"
#include "raster/rastedit/cut_inquiry.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/raster_selection.h"

double PasteRotationAngle = 0.0;

namespace {

// The paste buffer's name as the user sees it.
constexpr wchar_t kPasteBufferName[] = L"PasteBuffer";
// The engine's format code of a raster piece kept in its paste buffer.
constexpr std::int32_t kPasteBufferFormat = 10;
// The engine status of a paste that succeeded with a warning of the raster reader.
constexpr int kPastedWithWarning = 26;
// The engine status of a file that cannot be written.
constexpr int kFileNotWritable = 19;

// Puts the name into the engine's name field as this system's file functions take it; on
// failure shows the system error and main prompt 1125 and answers 0.
int FillEngineName(const std::wstring& name, char (&field)[kReditFileNameSize]) {
  const std::string bytes = FileSystemPath(name);
  if (bytes.size() >= sizeof(field)) {
    errno = ENAMETOOLONG;
    PrintLastSystemError();
    zcutPrintf(L"%s", FormatPrompt(prompt::kUnusableName, {name.c_str()}).c_str());
    return 0;
  }
  std::memcpy(field, bytes.c_str(), bytes.size() + 1);
  return 1;
}

geoPoint ToPixel(const double point[2]) {
  double p[2] = {point[0], point[1]};
  UcsToPixel(p);
  return {p[0], p[1]};
}

int CancelCut() {
  IsmRemovePickImage();
  RasterEdit(REDIT_CANCEL, nullptr);
  return 0;
}

// Readies the cut into a file. Over the file the active image was read from, the piece takes the
// place of the page shown, as a save of the image would: never over changes made to the file
// since it was read, and a file of several pages keeps its other pages; the engine then writes the
// piece into `beside`, which IsmPlaceBesidePagedFile finishes. False after a message.
bool ReadyToCutIntoFile(const std::wstring& name, std::wstring& beside, char (&field)[kReditFileNameSize]) {
  if (!IsmReadyToWriteOverImageRead(GetIsmState().imageDefId(), name, beside)) return false;
  if (beside.empty()) return ReadyToReplaceImageFile(field);
  if (FillEngineName(beside, field) == 1) return true;
  RemoveFileIfExists(beside);
  return false;
}

// Where the user's window lies in the last piece cut, so that a paste of that piece places the
// window's lower-left corner, not the piece's, at the point given: a piece pasted back where its
// window was puts every pixel where it was, although the selection may take in pixels on the
// window's far edges that the piece must hold. The piece is the buffer while no other cut filled
// it, or the file while it is as the cut wrote it, pasted at the resolution it was cut at; any
// other piece is placed by its own lower-left corner.
struct CutPiece {
  bool known = false;
  bool inBuffer = false;
  std::string file;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  double resolution = 0;
  double columnsLeft = 0;  // columns of the piece left of the window
  double rowsBelow = 0;    // rows of the piece below the window
};
CutPiece LastCutPiece;

// The file's size and time of writing; false when it cannot be read.
bool FileStamp(const std::string& path, std::uintmax_t& size, std::filesystem::file_time_type& written) {
  std::error_code error;
  size = std::filesystem::file_size(path, error);
  if (error) return false;
  written = std::filesystem::last_write_time(path, error);
  return !error;
}

void NoteCutPiece(const geoBox& window, const geoBox& piece, bool inBuffer, const std::wstring& name,
                  double resolution) {
  LastCutPiece = {};
  if (!inBuffer && !FileStamp(FileSystemPath(name), LastCutPiece.size, LastCutPiece.written)) return;
  LastCutPiece.known = true;
  LastCutPiece.inBuffer = inBuffer;
  if (!inBuffer) LastCutPiece.file = FileSystemPath(name);
  LastCutPiece.resolution = resolution;
  LastCutPiece.columnsLeft = std::min(window.xmin, window.xmax) - piece.xmin;
  LastCutPiece.rowsBelow = piece.ymax + 1.0 - std::max(window.ymin, window.ymax);
}

// The engine's insertion point of the piece for the point the user gave.
geoPoint PieceInsertion(const geoPoint& given, bool fromBuffer, const std::wstring& name, double resolution) {
  const CutPiece& piece = LastCutPiece;
  if (!piece.known || piece.inBuffer != fromBuffer || piece.resolution != resolution) return given;
  if (!fromBuffer) {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    if (piece.file != FileSystemPath(name) || !FileStamp(piece.file, size, written) || size != piece.size ||
        written != piece.written)
      return given;
  }
  return {given.x - piece.columnsLeft, given.y + piece.rowsBelow};
}

bool IsFlat(const geoBox& box) { return box.xmin == box.xmax || box.ymin == box.ymax; }

// The pixels to cut, first and last column and row: those of the user's window (its edges lie
// between pixels), and the selected black pixels outside it, inside the image. A user who pastes
// the piece back at the window's lower-left corner finds every pixel where it was; the
// selection's bounds in whole tiles would grow the piece beyond the window by up to a tile.
geoBox CutWindow(const geoBox& window, double width, double height) {
  const double x0 = std::round(std::min(window.xmin, window.xmax));
  const double y0 = std::round(std::min(window.ymin, window.ymax));
  geoBox cut{x0, y0, std::max(std::round(std::max(window.xmin, window.xmax)) - 1.0, x0),
             std::max(std::round(std::max(window.ymin, window.ymax)) - 1.0, y0)};
  geoBox ink{};
  if (ReditCutInkBounds(ink)) {
    cut = {std::min(cut.xmin, ink.xmin), std::min(cut.ymin, ink.ymin), std::max(cut.xmax, ink.xmax),
           std::max(cut.ymax, ink.ymax)};
  }
  return {std::max(cut.xmin, 0.0), std::max(cut.ymin, 0.0), std::min(cut.xmax, width - 1.0),
          std::min(cut.ymax, height - 1.0)};
}

// One adjustment of the pasted piece: it becomes the selection again and is moved, turned or
// scaled. 1 when done; 0 when the input was cancelled or the engine failed (the piece stays where
// it was).
int AdjustPastedPiece(int step) {
  RasterEdit(REDIT_PICK_CUT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  RasterEdit(REDIT_PREVIOUS, nullptr);
  int status = 0;
  double angle = PasteRotationAngle;
  if (step == 0) {
    double base[2] = {0, 0};
    double second[2] = {0, 0};
    if (InputDisplacement(base, second) == 0) return CancelCut();
    reditMove move{ToPixel(base), ToPixel(second), 0};
    status = RasterEdit(REDIT_MOVE, &move);
  } else if (step == 1) {
    double centre[2] = {0, 0};
    if (InputPointAndRotation(&angle, centre, true) == 0) return CancelCut();
    reditRotate rotate{angle, ToPixel(centre), 0};
    status = RasterEdit(REDIT_ROTATE, &rotate);
  } else {
    double base[2] = {0, 0};
    double x = 1.0;
    double y = 1.0;
    if (InputBasePointAndScale(base, &x, &y) == 0) return CancelCut();
    reditScale scale{y, x, ToPixel(base), 0};
    status = RasterEdit(REDIT_SCALE, &scale);
  }
  if (status != 0) {
    ReportEditError(status);
    // The piece was taken out of the picture for the step: it goes back.
    RasterEdit(REDIT_CANCEL, nullptr);
    return 0;
  }
  if (step == 1) PasteRotationAngle = angle;
  return 1;
}

}  // namespace

int CmdJCUT() {
  ImageRecord* record = CurrentImageRecord;
  if (EnsureActiveImage(record) == 0) return 0;
  std::wstring name = kPasteBufferName;
  int cutMode = record->cutState;
  if (InputKeyword(CutTargetKeywords, PromptText(prompt::kCopyCutKeywords),
                   PromptText(record->cutState != 0 ? prompt::kCutOrCopyDefaultCut
                                                    : prompt::kCutOrCopyDefaultCopy),
                   &cutMode) == 0 &&
      InputStatus != kInputEmpty) {
    return 0;
  }
  if (SelectRasterObjects(cutMode, &record->selectionState, PromptText(prompt::kSelectionKeywords),
                          0) == 0) {
    return CancelCut();
  }
  geoBox window{};
  if (InputWindow(nullptr, nullptr, PromptText(prompt::kFirstCornerWindow),
                  PromptText(prompt::kOppositeCornerWindow), nullptr, window) == 0) {
    return CancelCut();
  }
  reditStatus status{};
  RasterEdit(REDIT_STATUS, &status);
  reditBounds bounds{};
  RasterEdit(REDIT_BOUNDS, &bounds);
  UcsBoxToPixelSwapY(window);
  if (IsFlat(bounds.SECOND) || IsFlat(window)) {
    AppMessageBox(nullptr, PromptText(prompt::kNothingToCut), MB_OK);
    return CancelCut();
  }
  reditCut cut{};
  cut.WINDOW = CutWindow(window, status.WIDTH, status.HEIGHT);

  int toFile = 0;
  if (InputKeyword(PasteSourceKeywords, PromptText(prompt::kFileBufferKeywords),
                   PromptText(prompt::kCutIntoFileOrBuffer), &toFile) == 0) {
    if (InputStatus != kInputEmpty) return CancelCut();
    toFile = 0;
  }
  std::wstring extension;
  if (toFile == 1) {
    name = record->pasteFileName;
    int writerCode = 0;
    if (ChooseOutputFile(nullptr, 79, name, record->outputFolder, record->outputExtension, extension, 1, writerCode) == 0) {
      return CancelCut();
    }
  }
  IsmRemovePickImage();
  if (FillEngineName(name, cut.FN) == 0) {
    RasterEdit(REDIT_CANCEL, nullptr);
    return 0;
  }
  cut.FMT = record->outputFormat;
  std::wstring beside;
  if (toFile == 1 && !ReadyToCutIntoFile(name, beside, cut.FN)) {
    RasterEdit(REDIT_CANCEL, nullptr);
    return 0;
  }
  ShowGraphicsScreen();
  const int answer = RasterEdit(REDIT_CUT, &cut);
  if (answer != 0) {
    if (!beside.empty()) RemoveFileIfExists(beside);
    if (answer == kFileNotWritable) ShowGraphicsScreen();
    ReportEditError(answer);
    RasterEdit(REDIT_CANCEL, nullptr);
    return 0;
  }
  if (!beside.empty() && !IsmPlaceBesidePagedFile(name, beside)) {
    // The piece is in no file: the pixels the cut took go back into the image.
    RasterEdit(REDIT_CANCEL, nullptr);
    RasterEdit(REDIT_UNDO, nullptr);
    IsmRefreshAndRedraw();
    return 0;
  }
  NoteCutPiece(window, cut.WINDOW, toFile == 0, name, record->resolution);
  PromptLine(FormatPrompt(prompt::kImageSavedAs, {name.c_str()}).c_str());
  if (toFile == 1) {
    IsmNoteDrawingWroteFile(FileSystemPath(name), L"JCUT");
    CopyField(record->pasteFileName, name.c_str());
    CopyField(record->outputExtension, extension.c_str());
  }
  record->cutState = cutMode;
  return 1;
}

int CmdJPASTE() {
  if (AnyImageErrorLocked() != 0 || CurrentImageRecord->hasImageDef == 0 ||
      CurrentImageRecord->externalInactive != 0) {
    return 0;
  }
  int fromFile = 1;
  if (InputKeyword(PasteSourceKeywords, PromptText(prompt::kFileBufferKeywords),
                   PromptText(prompt::kPasteFromFileOrBuffer), &fromFile) == 0) {
    if (InputStatus != kInputEmpty) return 0;
    fromFile = 0;
  }
  std::wstring name = kPasteBufferName;
  std::wstring extension;
  if (fromFile == 1) {
    name = CurrentImageRecord->pasteFileName;
    std::wstring defaultExtension = CurrentImageRecord->inputExtension;
    if (ChooseInputFile(nullptr, 79, name, defaultExtension, CurrentImageRecord->fileSuffixes,
                        extension, 1) == 0) {
      return 0;
    }
  }
  if (SlotCount == 0) {
    CurrentImageRecord->loaded = 0;
    if (AllocImageRecord() == 0) return 0;
  }
  ImageRecord* record = CurrentImageRecord;
  if (record->loaded == 0 && EnsureActiveImage(record) != 1) return 0;

  double insert[2] = {record->insertionPoint[0], record->insertionPoint[1]};
  if (InputPointWithDefault(PromptText(prompt::kInsertionPoint), insert) == 0) return 0;
  PromptLine(FormatPrompt(prompt::kPasting, {name.c_str()}).c_str());
  reditPaste paste{};
  if (FillEngineName(name, paste.FN) == 0) return 0;
  paste.INSERT = PieceInsertion(ToPixel(insert), fromFile == 0, name, record->resolution);
  const std::wstring bare = extension.empty() || extension[0] != L'.' ? extension : extension.substr(1);
  paste.FMT = PasteModeKeyword(FormatNameKeywords, bare.c_str());
  paste.ROW_DPI = record->resolution;
  paste.COLUMN_DPI = record->resolution;
  ShowGraphicsScreen();
  const int answer = RasterEdit(REDIT_PASTE, &paste);
  if (answer != 0) {
    ReportEditError(answer);
    if (answer != kPastedWithWarning) return 0;
  }
  record->loaded = 1;

  for (;;) {
    int step = -1;
    if (InputKeyword(PasteKeywords, PromptText(prompt::kMoveRotateScaleKeywords),
                     PromptText(prompt::kAdjustPastedPiece), &step) == 0) {
      if (fromFile == 1) {
        CopyField(record->pasteFileName, name.c_str());
        CopyField(record->outputExtension, extension.c_str());
      }
      return 1;
    }
    if (step < 0 || step > 2) continue;
    if (AdjustPastedPiece(step) == 0) return 0;
  }
}

int CmdJMCOPY() {
  ImageRecord* record = CurrentImageRecord;
  if (EnsureActiveImage(record) == 0) return 0;
  RasterEdit(REDIT_PICK_SELECT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  if (SelectRasterObjects(0, &record->selectionState, PromptText(prompt::kSelectionKeywords), 0) ==
      0) {
    IsmRemovePickImage();
    IsmResetDrawing();
    return 0;
  }
  double base[2] = {0, 0};
  const int haveBase = InputBasePoint(base);
  IsmRemovePickImage();
  if (haveBase == 0) {
    IsmResetDrawing();
    return 0;
  }
  // Under the pick-select of the selection nothing leaves the picture: the buffer gets a copy of
  // the selected pixels, in place.
  const int cutStatus = ReditCutAllToPasteBuffer();
  if (LastCutPiece.inBuffer) LastCutPiece = {};
  bool failed = cutStatus != 0;
  if (failed) {
    ReportEditError(cutStatus);
  } else {
    reditStatus status{};
    RasterEdit(REDIT_STATUS, &status);
    reditPaste paste{};
    std::strcpy(paste.FN, kReditPasteBufferName);
    paste.FMT = kPasteBufferFormat;
    paste.ROW_DPI = record->resolution;
    paste.COLUMN_DPI = record->resolution;
    const geoPoint from = ToPixel(base);
    double next[2] = {0, 0};
    while (InputSecondPoint(base, next) != 0) {
      const geoPoint to = ToPixel(next);
      paste.INSERT = {to.x - from.x, status.HEIGHT - (from.y - to.y)};
      const int answer = RasterEdit(REDIT_PASTE, &paste);
      if (answer != 0) {
        ReportEditError(answer);
        failed = true;
        break;
      }
    }
  }
  IsmResetDrawing();
  return failed ? 0 : 1;
}
