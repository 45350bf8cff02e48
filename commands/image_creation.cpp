#include "commands/image_creation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/command_table.h"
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
#include "frame/shared_buffers.h"
#include "frame/system_variable_exchange.h"
#include "image/activation_steps.h"
#include "image/colour_workflows.h"
#include "image/file_dialogs.h"
#include "image/image_attachment.h"
#include "image/image_files.h"
#include "image/image_placement.h"
#include "image/ism_state.h"
#include "image/release_startup.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/host_commands.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

namespace {

constexpr int kLargestPlainResolution = 1200;
constexpr int kBlankImageFormat = 10;

// The size rules on a pixel size; 1 when it obeys them, else the warning and 0.
int CanvasSizeAllowed(double width, double height) {
  if (width < kCanvasSideMinimum || height < kCanvasSideMinimum) {
    WarningBox(PromptText(prompt::kImageTooSmall));
    return 0;
  }
  const double limit = CurrentImageRecord->pixelLimit;
  // Sides below the side limit multiply exactly in doubles; larger ones are refused anyway.
  const bool overLimit = limit != 0 && width < kCanvasSideLimit && height < kCanvasSideLimit && width * height > limit;
  if (overLimit || width >= kCanvasSideLimit || height >= kCanvasSideLimit) {
    WarningBox(PromptText(prompt::kImageTooLarge));
    return 0;
  }
  return 1;
}

// A pixel count as an int; counts beyond what an int holds are refused by the size rules
// anyway, so they are held at the largest int.
int WholePixels(double value) {
  return value >= 2147483647.0 ? 2147483647 : int(value);
}

// The resolution on the command line: up to 1200 dpi at once, more only after the user agreed.
int AskResolution(int& resolution) {
  for (;;) {
    int value = int(CurrentImageRecord->resolution);
    std::swprintf(SharedPromptBuffer, kSharedPromptCapacity, L"%ls",
                  FormatPrompt(prompt::kResolutionDotsPerInch, {value}).c_str());
    if (InputInteger(6, SharedPromptBuffer, &value) == 0) return 0;
    if (value <= kLargestPlainResolution) {
      resolution = value;
      return 1;
    }
    PromptLine(PromptText(prompt::kResolutionAbove1200));
    PromptLine(PromptText(prompt::kLargeImagesAreSlow));
    int answer = 0;
    if (InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords),
                     PromptText(prompt::kContinueDefaultNo), &answer) == 0) {
      if (InputStatus != kInputEmpty) return 0;
      answer = 0;
    }
    if (answer == 1) {
      resolution = value;
      return 1;
    }
  }
}

// The extent as a window whose first corner defaults to the origin; the size it gives at the
// resolution and its lower-left corner.
int AskExtent(int resolution, int& width, int& height, double insertion[2]) {
  double first[2] = {0, 0};
  if (InputPointWithDefault(PromptText(prompt::kFirstCornerOffered), first) == 0) return 0;
  geoBox window{};
  if (InputWindow(nullptr, nullptr, nullptr, PromptText(prompt::kOppositeCornerWindow), first,
                  window) == 0)
    return 0;
  const double corners[4] = {window.xmin, window.ymin, window.xmax, window.ymax};
  if (ComputeCanvasSize(corners, &width, &height, resolution) == 0) return 0;
  insertion[0] = window.xmin;
  insertion[1] = window.ymin;
  return 1;
}

std::wstring BlankImagePath(int resolution, int width, int height) {
  std::wstring path = CurrentImageRecord->outputFolder;
  if (!path.empty() && path.back() != L'/' && path.back() != L'\\') path += L'/';
  wchar_t name[1024];
  std::swprintf(name, 1024, L"%ls%d_%dx%d.%ls", PromptText(prompt::kBlankImageName), resolution,
                width, height, L"tif");
  return path + name;
}

void SetRecordFileName(const std::wstring& name) {
  std::swprintf(CurrentImageRecord->fileName, std::size(CurrentImageRecord->fileName), L"%ls", name.c_str());
}

// The file the active image's definition reads now, after a save may have pointed it elsewhere.
std::wstring ActiveImageFile() {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, GetIsmState().imageDefId(), ZcDb::kForRead) != Zcad::eOk || definition == nullptr)
    return L"";
  std::wstring file = definition->activeFileName();
  definition->close();
  return file;
}

// Whether both paths name one existing file.
}  // namespace

int ComputeCanvasSize(const double window[4], int* width, int* height, int resolution) {
  *width = 0;
  *height = 0;
  double w = std::fabs(window[2] - window[0]);
  double h = std::fabs(window[3] - window[1]);
  if (CurrentImageRecord->units == 2) {
    w /= 25.4;
    h /= 25.4;
  }
  const double columns = std::trunc(w * resolution);
  const double rows = std::trunc(h * resolution);
  *width = WholePixels(columns);
  *height = WholePixels(rows);
  return CanvasSizeAllowed(columns, rows);
}

int ResizeImageCanvas(const double window[4]) {
  geoBox box{window[0], window[1], window[2], window[3]};
  UcsBoxToPixelSwapY(box);
  double xmin = std::fmin(box.xmin, box.xmax), xmax = std::fmax(box.xmin, box.xmax);
  double ymin = std::fmin(box.ymin, box.ymax), ymax = std::fmax(box.ymin, box.ymax);
  // On a turned image the window's other two corners lie outside the box of the first two.
  double others[2][2] = {{window[0], window[3]}, {window[2], window[1]}};
  for (double* corner : others) {
    UcsToPixel(corner);
    xmin = std::fmin(xmin, corner[0]);
    xmax = std::fmax(xmax, corner[0]);
    ymin = std::fmin(ymin, corner[1]);
    ymax = std::fmax(ymax, corner[1]);
  }
  const double width = xmax - xmin;
  const double height = ymax - ymin;
  if (CanvasSizeAllowed(width, height) == 0) return 0;
  double corner[2] = {xmin, ymax};
  PixelToUcs(corner);
  reditResize resize{};
  resize.WIDTH = width;
  resize.HEIGHT = height;
  resize.ORIGIN = {-xmin, -ymin};
  int status = 0;
  try {
    status = RasterEdit(REDIT_RESIZE, &resize);
  } catch (const std::exception&) {
    status = 27;
  }
  if (status != 0) {
    ReportEditError(status);
    return 0;
  }
  const ImageRecord* record = CurrentImageRecord;
  PlaceImage(record->insertionPoint[0], record->insertionPoint[1]);
  if (IsmImageChangedSize(record->pixelHeight, record->pixelWidth) == 0) return 0;
  return IsmModifyImageEntity(corner, 1.0, 1.0, 0.0);
}

int CmdJCREATE() {
  ReleaseAllImages();
  ImageRecord* record = CurrentImageRecord;
  // A resolution configured for every image wins; otherwise the one configured for new images.
  record->resolution = record->configuredResolution > 0  ? record->configuredResolution
                       : record->newImageResolution > 0 ? record->newImageResolution
                                                        : 300.0;
  int resolution = 0;
  int width = 0;
  int height = 0;
  double insertion[2] = {0, 0};
  bool pick = true;
  if (UseDialogs() == 1) {
    std::int32_t dpi = 0;
    double w = 0, h = 0;
    std::uint8_t pickFlag = 0;
    if (AskNewImageDialog(dpi, w, h, pickFlag) == 0) return 0;
    resolution = dpi;
    pick = pickFlag != 0;
    if (!pick) {
      width = WholePixels(std::trunc(w));
      height = WholePixels(std::trunc(h));
      if (CanvasSizeAllowed(std::trunc(w), std::trunc(h)) == 0) return 0;
    }
  } else if (AskResolution(resolution) == 0) {
    return 0;
  }
  if (pick && AskExtent(resolution, width, height, insertion) == 0) return 0;

  const std::wstring blank = BlankImagePath(resolution, width, height);
  if (IsmCreateBlankImageFile(blank.c_str(), kBlankImageFormat, 0.0, resolution, resolution, width, height) == 0)
    return 0;
  // Only a definition this attach makes may be taken out again.
  LastAttachedImageDefKey.clear();
  if (IsmAttachNewImage(blank.c_str(), insertion) == 0) {
    RemoveLastAttachedImageDef();
    RemoveFileIfExists(blank);
    // Nothing may stay active on the definition just taken out.
    ReleaseAllImages();
    return 0;
  }
  std::wstring name =
      std::wstring(PromptText(prompt::kNewImageName)) + CurrentImageRecord->outputExtension;
  if (FileExists(name)) {
    const std::wstring extension = CurrentImageRecord->outputExtension;
    MakeUniqueNumberedPath(name, extension.empty() || extension[0] != L'.' ? extension : extension.substr(1));
  }
  SetRecordFileName(name);

  NewImageBlankFile = blank;
  const int saved = CmdJSAVE();
  NewImageBlankFile.clear();
  std::wstring savedFile;
  if (saved == 0) {
    SetRecordFileName(std::wstring(PromptText(prompt::kBlankImageName)) + L".cg4");
    RemoveLastAttachedImageDef();
    ReleaseAllImages();
  } else {
    savedFile = ActiveImageFile();
  }
  // The blank file only stood in until the save; when the image was saved under its name it is
  // the saved image now.
  if (!SameFile(blank, savedFile)) RemoveFileIfExists(blank);
  // A new image that could not be saved is no longer in the drawing: the command did not do
  // its work.
  return saved != 0 ? 1 : 0;
}

int CmdJSAVE() {
  if (SaveThroughHostImage != 0) {
    if (IsmSaveActiveImageAs() == 1) return 1;
    SaveThroughHostImage = 0;
    return 0;
  }
  if (AnyImageOpen() == 0) return 0;
  const ImageRecord* record = CurrentImageRecord;
  std::wstring base = record->saved != 0 ? record->fileName : L"unnamed";
  const std::wstring startExtension = record->saved != 0 ? record->inputExtension : record->outputExtension;
  const std::size_t dot = base.rfind(L'.');
  if (dot != std::wstring::npos) base.erase(dot);
  std::wstring path = std::wstring(record->outputFolder) + base + startExtension;
  std::wstring extension;
  int writerCode = 0;
  // The engine writes the bitonal picture itself: the bitonal file types are offered.
  if (ChooseOutputFile(nullptr, 79, path, record->outputFolder, startExtension, extension, 1,
                       writerCode) == 0)
    return 0;
  if (SaveCurrentImage(path.c_str()) == 0) return 0;
  // Recorded as this drawing's write, as the host image's saves are, so that a save refused over
  // the file names who wrote it.
  IsmNoteDrawingWroteFile(FileSystemPath(path), L"JSAVE");
  return 1;
}

int CmdJRESIZE() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  double first[2] = {CurrentImageRecord->insertionPoint[0], CurrentImageRecord->insertionPoint[1]};
  if (InputPointWithDefault(PromptText(prompt::kFirstCornerOffered), first) == 0) return 0;
  geoBox window{};
  if (InputWindow(nullptr, nullptr, nullptr, PromptText(prompt::kOppositeCornerWindow), first,
                  window) == 0)
    return 0;
  const double corners[4] = {window.xmin, window.ymin, window.xmax, window.ymax};
  const int resized = ResizeImageCanvas(corners);
  ReleaseAllImages();
  return resized;
}

int CmdJCOORDS() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  ShowGraphicsScreen();
  double measured = 1.0;
  if (InputDistance(FormatPrompt(prompt::kMeasuredDistance, {measured}).c_str(), nullptr,
                    &measured) == 0)
    return 0;
  double truth = measured;
  if (InputDistance(FormatPrompt(prompt::kTrueDistance, {truth}).c_str(), nullptr, &truth) == 0)
    return 0;
  zcutPrintf(L"\n");
  double base[3] = {0, 0, 0};
  if (InputPoint(FormatPrompt(prompt::kBasePointOffered, {base[0], base[1]}).c_str(), base) == 0)
    return 0;
  ShowGraphicsScreen();
  const ZcDbObjectId image = GetIsmState().imageId();
  zds_name entity = {0, 0};
  if (image.isNull() || zcdbGetZdsName(entity, image) != Zcad::eOk) return 0;
  resbuf* command = zcutBuildList(RTSTR, L"_SCALE", RTENAME, entity, RTSTR, L"", RT3DPOINT, base, RTREAL,
                                  truth / measured, 0);
  if (command == nullptr) return 0;
  const int echo = ExchangeSysVar(0);
  zcedCmdS(command);
  zcedCommandS(nullptr);
  ExchangeSysVar(echo);
  zcutRelRb(command);
  return 1;
}
