#include "frame/image_slots.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/image_file_replacement.h"
#include "frame/dialog_mode.h"
#include "frame/engine_save_format.h"
#include "frame/error_reporter.h"
#include "frame/image_layer_calls.h"
#include "frame/input_status.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/main_window.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

ImageRecord** ImageSlots = nullptr;
int SlotCount = 0;
int CurrentSlot = 0;
double DefaultUnitsPerInch = 0;

namespace {

constexpr int kSlotGrowth = 8;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

int SlotArrayCapacity = 0;

ImageRecord* SlotRecord(int slot) {
  if (slot < 0 || slot >= SlotCount) return nullptr;
  return ImageSlots[slot];
}

bool SlotNameTaken(const std::wstring& name, int below) {
  for (int i = 0; i < below; ++i) {
    if (ImageSlots[i] != nullptr && name == ImageSlots[i]->slotName) return true;
  }
  return false;
}

bool UseMessageBoxQuestion() {
  DialogSwitches = DialogModeFlags();
  return HostVersion > 11 && (DialogSwitches & 1) != 0;
}

// The yes/no question on the command line: 1 yes, 0 no (Enter too), -1 the input failed.
int AskYesNoLine(const wchar_t* prompt) {
  int value = 0;
  if (!InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords), prompt, &value)) {
    return InputStatus == kInputEmpty ? 0 : -1;
  }
  return value == 1 ? 1 : 0;
}

}  // namespace

int SlotCapacity() { return SlotArrayCapacity; }

int AllocImageRecord() {
  if (SlotCount % kSlotGrowth == 0) {
    const int capacity = SlotCount + kSlotGrowth;
    auto** grown = static_cast<ImageRecord**>(
        std::realloc(ImageSlots, sizeof(ImageRecord*) * static_cast<std::size_t>(capacity)));
    if (grown == nullptr) {
      ReportEditError(kReditEngineShutDown);
      return 0;
    }
    ImageSlots = grown;
    SlotArrayCapacity = capacity;
  }
  auto* record = new (std::nothrow) ImageRecord;
  if (record == nullptr) {
    ReportEditError(kReditEngineShutDown);
    return 0;
  }
  const int slot = SlotCount;
  CurrentSlot = slot;
  ImageSlots[slot] = record;
  ++SlotCount;

  int number = SlotCount;
  while (SlotNameTaken(L"L" + std::to_wstring(number), slot)) ++number;

  *record = DefaultImageRecord;
  CurrentImageRecord = record;
  if (slot > 0 && ImageSlots[slot - 1] != nullptr) {
    record->unitsPerInch = ImageSlots[slot - 1]->unitsPerInch;
  }
  CopyField(record->fileName, L"UNNAMED");
  CopyField(record->slotName, (L"L" + std::to_wstring(number)).c_str());
  return 1;
}

int CloseAllImages() {
  if (SlotCount == 0) return 0;
  DefaultImageRecord = *CurrentImageRecord;
  // The lock belongs to the images being closed: the next ones start unlocked.
  DefaultImageRecord.errorLock = 0;
  for (int slot = 0; slot < SlotCount; ++slot) {
    ImageRecord* record = ImageSlots[slot];
    if (record == nullptr) continue;
    CurrentImageRecord = record;
    SelectImageSlot(slot);
    RasterEdit(REDIT_CLOSE, nullptr);
    delete record;
    ImageSlots[slot] = nullptr;
  }
  std::free(ImageSlots);
  ImageSlots = nullptr;
  SlotArrayCapacity = 0;
  ResetRasterDefaults();
  if (DefaultUnitsPerInch > 0) DefaultImageRecord.unitsPerInch = DefaultUnitsPerInch;
  return 1;
}

int ResetRasterDefaults() {
  SlotCount = 0;
  CurrentSlot = 0;
  CurrentImageRecord = &DefaultImageRecord;
  DefaultImageRecord.resolution = 0;
  DefaultImageRecord.loaded = 0;
  DefaultImageRecord.saved = 0;
  DefaultImageRecord.hasImageDef = 1;
  reditColor colours{};
  colours.FG = DefaultImageRecord.imageColor;
  colours.BG = 0;
  colours.HL = DefaultImageRecord.highlightColor;
  colours.FN = nullptr;
  RasterEdit(REDIT_COLOR, &colours);
  reditDefaults defaults{};
  defaults.DEFAULT_ROW_DPI = 200;
  defaults.DEFAULT_COLUMN_DPI = 200;
  return RasterEdit(REDIT_SET_DEFAULTS, &defaults);
}

int AnyImageErrorLocked() {
  for (int slot = 0; slot < SlotCount; ++slot) {
    if (ImageSlots[slot] != nullptr && ImageSlots[slot]->errorLock != 0) return 1;
  }
  return 0;
}

int IsImageUsable(const ImageRecord* record) {
  return SlotCount != 0 && record != nullptr && record->loaded != 0 && !AnyImageErrorLocked()
             ? 1
             : 0;
}

int AnyImageOpen() {
  for (int slot = 0; slot < SlotCount; ++slot) {
    const ImageRecord* record = ImageSlots[slot];
    if (IsImageUsable(record) && record->externalInactive == 0) return 1;
  }
  return 0;
}

int AskSaveAndCloseAll() {
  if (AnyImageErrorLocked()) return 0;
  if (SlotCount == 0) return 1;
  int yes = 0;
  if (!UseMessageBoxQuestion()) {
    PromptLine(PromptText(prompt::kImagesClosedBeforeReplace));
    yes = AskYesNoLine(PromptText(prompt::kContinueDefaultNo));
    if (yes < 0) return 0;
  } else {
    AskOkCancel(PromptText(prompt::kImagesClosedBeforeReplace), &yes);
  }
  if (yes != 1) return 0;
  CloseAllImages();
  return 1;
}

int AskCloseAllImages() {
  if (SlotCount == 0) return 1;
  int yes = 0;
  if (!UseMessageBoxQuestion()) {
    const std::wstring question =
        std::wstring(PromptText(prompt::kContinue)) + L" " + PromptText(prompt::kYesNoDefaultNo);
    yes = AskYesNoLine(question.c_str());
  } else {
    AskYesNoCancel(PromptText(prompt::kContinue), &yes);
  }
  if (yes != 1) return 0;
  CloseAllImages();
  return 1;
}

int CurrentSlotIndex() { return CurrentSlot; }

std::int32_t SlotImageColor(int slot) {
  const ImageRecord* record = SlotRecord(slot);
  return record != nullptr ? record->imageColor : 0;
}

std::int32_t SlotHasImageDef(int slot) {
  const ImageRecord* record = SlotRecord(slot);
  return record != nullptr ? record->hasImageDef : 0;
}

int SelectImageSlot(int slot) {
  reditCurRastLayer record{};
  record.CUR_RASTER_LAYER = slot;
  return RasterEdit(REDIT_SET_CUR_RAST_LAYER, &record);
}

int SetImageSlotColor(int slot, std::int32_t colour, std::int32_t highlight) {
  reditLayerColor record{};
  record.COLOR_VALUE = colour;
  record.HILITE_VALUE = highlight;
  record.COLOR_LAYER = slot;
  return RasterEdit(REDIT_SET_COLOR_BY_LAYER, &record);
}

int SetImageSlotVisible(int slot, std::int32_t visible) {
  reditLayerVisible record{};
  record.VALUE = visible;
  record.LAYER = slot;
  return RasterEdit(REDIT_SET_LAYER_VISIBLE, &record);
}

int SetImageSlotInsert(int slot, double inchesPerUnit, const double origin[2]) {
  reditLayerInsert record{};
  record.INSERT_LAYER = slot;
  record.INSERT_UNITS = inchesPerUnit;
  record.INSERT_ORIGIN = geoPoint{origin[0], origin[1]};
  return RasterEdit(REDIT_SET_INSERT_BY_LAYER, &record);
}

int IsActiveImageReady(const ImageRecord* record) {
  return IsImageUsable(record) && record->hasImageDef != 0 &&
                 CurrentImageRecord->externalInactive == 0 && RunImageLayerStep(ImageLayerStep::kActiveImageLoaded)
             ? 1
             : 0;
}

int EnsureActiveImage(const ImageRecord* record) {
  const bool recordReady = IsImageUsable(record) && record->hasImageDef != 0 &&
                           CurrentImageRecord->externalInactive == 0;
  if (recordReady && RunImageLayerStep(ImageLayerStep::kActiveImageLoaded)) return 1;
  PromptLine(PromptText(prompt::kPickImageToWorkOn));
  if (!recordReady) PromptLine(L"");
  return RunImageLayerStep(ImageLayerStep::kActivateImage);
}

int AllImagesExtents(double box[4], int* resolution, double* unitsPerPixel) {
  box[0] = box[1] = 2147483647.0;
  box[2] = box[3] = 0;
  double smallest = 10000;
  int count = 0;
  for (int slot = 0; slot < SlotCount; ++slot) {
    const ImageRecord* record = ImageSlots[slot];
    if (record == nullptr || record->loaded == 0 || record->hasImageDef == 0 ||
        record->externalInactive != 0) {
      continue;
    }
    ++count;
    box[0] = std::fmin(box[0], record->imageRect[0]);
    box[1] = std::fmin(box[1], record->imageRect[1]);
    box[2] = std::fmax(box[2], record->imageRect[2]);
    box[3] = std::fmax(box[3], record->imageRect[3]);
    if (record->resolution != 0) {
      const double perPixel = record->unitsPerInch / record->resolution;
      if (perPixel < smallest) {
        smallest = perPixel;
        *resolution = static_cast<int>(record->resolution);
      }
    }
  }
  *unitsPerPixel = smallest;
  return count;
}

double UpdatePixelScale(double factor) {
  ImageRecord* record = CurrentImageRecord;
  record->unitsPerInch =
      record->scaleByFactor != 0 ? record->baseUnitsPerInch * factor : record->baseUnitsPerInch;
  return record->unitsPerInch;
}

int RunRasterEditWithTransform(TransformFill fill, void* userData, std::int32_t code,
                               void* handle) {
  const double origin[2] = {CurrentImageRecord->imageRect[0], CurrentImageRecord->imageRect[3]};
  fill(userData, origin, code, handle);
  const int status = RasterEdit(code, handle);
  if (status != 0) {
    ReportEditError(status);
    return 0;
  }
  return 1;
}

int SaveImageSlot(const wchar_t* fileName, int slot) {
  ImageRecord* record = SlotRecord(slot);
  if (!IsImageUsable(record) || record->externalInactive != 0) return 0;
  // The engine opens the file with this system's own file functions: the name goes as they take
  // it, and must fit the record's name field.
  const std::string name = FileSystemPath(fileName);
  reditSave save{};
  if (name.size() >= sizeof(save.FN)) {
    errno = ENAMETOOLONG;
    PrintLastSystemError();
    zcutPrintf(L"%s", FormatPrompt(prompt::kUnusableName, {fileName}).c_str());
    return 0;
  }
  // The format the name asks for; a name the library cannot write is refused before anything
  // is written.
  const int format = EngineFormatForFileName(fileName, record->outputFormat);
  if (format == 0) return 0;
  std::memcpy(save.FN, name.c_str(), name.size() + 1);
  save.ANGLE = record->rotation;
  save.FMT = format;
  save.CALLBACK = nullptr;
  SelectImageSlot(slot);
  if (!ReadyToReplaceImageFile(name)) return 0;
  const int status = RasterEdit(REDIT_SAVE, &save);
  // The engine's current layer stays the current slot's.
  if (slot != CurrentSlot) SelectImageSlot(CurrentSlot);
  if (status != 0) {
    ReportEditError(status);
    return 0;
  }
  PromptLine(FormatPrompt(prompt::kImageSavedAs, {fileName}).c_str());
  CopyField(record->fileName, fileName);
  const wchar_t* dot = std::wcsrchr(fileName, L'.');
  CopyField(record->outputExtension, dot != nullptr ? dot : L"");
  return 1;
}

int SaveCurrentImage(const wchar_t* fileName) {
  if (!SaveImageSlot(fileName, CurrentSlot)) return 0;
  CurrentImageRecord->saved = 1;
  return 1;
}

void RectangleToPolygon(double x1, double y1, double x2, double y2, geoPolyline& polygon,
                        geoPoint vertices[5]) {
  vertices[0] = geoPoint{x1, y1};
  vertices[1] = geoPoint{x1, y2};
  vertices[2] = geoPoint{x2, y2};
  vertices[3] = geoPoint{x2, y1};
  vertices[4] = geoPoint{x1, y1};
  polygon.count = 5;
  polygon.vertices = vertices;
}

double RasterPolarAngle(const geoPoint& centre, const geoPoint& point) {
  const double dx = point.x - centre.x;
  const double dy = centre.y - point.y;
  if (dx != 0) {
    const double angle = std::atan2(dy, dx);
    return angle < 0 ? angle + kTwoPi : angle;
  }
  return dy >= 0 ? kHalfPi : 3 * kHalfPi;
}

namespace {

LRESULT SendToCommandLine(const wchar_t* text) {
  COPYDATASTRUCT data{};
  data.dwData = 1;
  data.cbData = static_cast<unsigned long>((std::wcslen(text) + 1) * sizeof(wchar_t));
  data.lpData = const_cast<wchar_t*>(text);
  HWND frame = zcedGetMainWindow();
  return SendMainWindowMessage(frame, WM_COPYDATA, reinterpret_cast<WPARAM>(frame),
                      reinterpret_cast<LPARAM>(&data));
}

}  // namespace

long SendTextToCommandLine(const wchar_t* text) {
  if (text == nullptr) return 0;
  SendToCommandLine(text);
  return static_cast<long>(SendToCommandLine(L" "));
}

std::wstring LastAttachedImageDefKey;

int RemoveLastAttachedImageDef() {
  if (LastAttachedImageDefKey.empty()) return 0;
  return RemoveImageDefByName(LastAttachedImageDefKey.c_str());
}
