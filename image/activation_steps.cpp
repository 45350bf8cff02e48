#include "image/activation_steps.h"

#include <cwchar>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/command_table.h"
#include "frame/database_utilities.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "image/activation_neighbours.h"
#include "image/command_calls.h"
#include "image/definition_services.h"
#include "image/draw_callbacks.h"
#include "image/drawing_bridge.h"
#include "image/engine_wrappers.h"
#include "image/host_image_copy.h"
#include "image/image_activation.h"
#include "image/image_placement.h"
#include "image/image_reactor.h"
#include "image/ism_state.h"
#include "image/pick_image.h"
#include "image/release_startup.h"
#include "image/unreadable_image.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

namespace {

// Sides from this size on are refused before the engine is asked.
constexpr double kLargestSide = 131056;

void Show(int dialog, const wchar_t* text) {
  if (dialog != 0) {
    WarningBox(text);
  } else {
    PromptLine(text);
  }
}

}  // namespace

int IsmDialogFlag() {
  DialogSwitches = DialogModeFlags();
  return HostVersion > 11 && (DialogSwitches & 1) != 0 ? 1 : 0;
}

void IsmReportError(int kind, const char*, int dialog) {
  int prompt = 0;
  switch (kind) {
    case 1:
    case 2:
    case 3:
      prompt = prompt::kNoUsableImage;
      break;
    case 4:
      prompt = prompt::kDefinitionUnreadable;
      break;
    case 5:
    case 7:
    case 8:
    case 9:
      prompt = prompt::kDefinitionUnchangeable;
      break;
    default:
      return;
  }
  Show(dialog, PromptText(prompt));
}

int IsmInitializeImageState(int dialog, double& dpiX, double& dpiY, double& width,
                            double& height) {
  CIsmState& state = GetIsmState();
  if (IsmUpdateTransform() == 0) {
    zcutPrintf(L" ERROR InitializeImageState(): Couldn't init coordinates\n");
    IsmResetState();
    return 0;
  }
  if (state.imageDefId().isNull()) {
    zcutPrintf(L" ERROR InitializeImageState(): Don't have valid def\n");
    IsmResetState();
    return 0;
  }
  const int failure = IsmReadDefGeometry(state.imageDefId(), 0, dpiX, dpiY, width, height);
  if (failure != 0) {
    IsmReportError(failure, "IsmInitializeImageState", dialog);
    return 0;
  }
  if (AttachImageReactor(state.imageId()) == 0) {
    IsmResetState();
    return 0;
  }
  if (IsmCheckImageReadable(state.imageDefId()) == 0) {
    IsmReleaseImageState();
    return 0;
  }
  if (IsmCreatePickDef() == 0) {
    zcutPrintf(L" ERROR InitializeImageState(): Couldn't create pick def\n");
    IsmReleaseImageState();
    return 0;
  }
  // Activating copies the file's pixels into the engine and changes none of them: the image is
  // modified only when pixels are drawn into it (IsmDraw marks it then).
  return 1;
}

int IsmCreateEngineRaster(double dpiX, double, double width, double height,
                          const double insertion[2]) {
  if (SlotCount == 0 || CurrentImageRecord == nullptr || CurrentImageRecord->loaded != 0) {
    if (AllocImageRecord() == 0) return 0;
  }
  ImageRecord* record = CurrentImageRecord;
  wcsncpy(record->fileName, record->outputExtension, 1023);
  record->fileName[1023] = L'\0';
  SelectImageSlot(CurrentSlot);
  record->resolution = IsmWholeResolution(dpiX);
  if ((record->pixelLimit != 0 && width * height > record->pixelLimit) || width >= kLargestSide ||
      height >= kLargestSide) {
    WarningBox(PromptText(prompt::kImageTooLarge));
    return 0;
  }
  reditCreate create{width, height, record->resolution, record->resolution};
  const int status = RasterEdit(REDIT_CREATE, &create);
  if (status != 0) {
    ReportEditError(status);
    return 0;
  }
  if (CurrentSlot >= SlotCount) SlotCount = CurrentSlot + 1;
  record->loaded = 1;
  record->saved = 0;
  record->hasImageDef = 1;
  record->externalInactive = 0;
  SelectImageSlot(CurrentSlot);
  SetImageSlotVisible(CurrentSlot, 1);
  SetImageSlotColor(CurrentSlot, record->imageColor, record->highlightColor);
  PlaceImage(insertion[0], insertion[1]);
  return 1;
}

int IsmImageIsClipped(int& clipped) {
  clipped = 0;
  const ZcDbObjectId entity = GetIsmState().imageId();
  if (entity.isNull()) return 0;
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, entity, ZcDb::kForRead) != Zcad::eOk) return 0;
  clipped = image->isClipped() ? 1 : 0;
  image->close();
  return 1;
}

void IsmWarnClippedImage() {
  ShowTextScreen();
  for (int prompt : {866, 867, 868}) zcutPrintf(L"\n\n%s", PromptText(prompt));
  zcutPrintf(L"\n\n");
  PauseForInput(PromptText(prompt::kPressEnterToGoOnColon));
  ShowGraphicsScreen();
}

int IsmCopyPixelsToEngine() {
  if (IsmCheckActive() == 0) return 0;
  if (CopyFromIeImage(GetIsmState().imageDefId()) == 0) {
    zcutPrintf(L"CopyFromIeImage failed\n");
    return 0;
  }
  return 1;
}

int IsmActivateImage(int dialog) {
  double dpiX = 0, dpiY = 0, width = 0, height = 0;
  if (IsmInitializeImageState(dialog, dpiX, dpiY, width, height) == 0) {
    IsmResetState();
    return 0;
  }
  if (dpiX < 1 || dpiY < 1) {
    PromptLine(L"Invalid Image resolution. DPI less than 1.0");
    return 0;
  }
  if (dpiX == 0 || dpiY == 0 || width == 0 || height == 0) {
    PromptLine(PromptText(prompt::kImageHasNoSizeOrResolution));
    return 0;
  }
  const ImageRecord* record = CurrentImageRecord;
  const double insertion[2] = {record->insertionPoint[0], record->insertionPoint[1]};
  if (IsmCreateEngineRaster(dpiX, dpiY, width, height, insertion) == 0) return 0;
  int clipped = 0;
  if (IsmImageIsClipped(clipped) != 0 && clipped != 0) IsmWarnClippedImage();
  if (IsmCopyPixelsToEngine() == 0) {
    zcutPrintf(L"\n");
    return 0;
  }
  ReditZoomAllAndRedraw(0);
  if (IsmPrepareDrawBuffer(width, height) == 0) return 0;
  if (AttachRasterSnapReactor() == 0) zcutPrintf(L"%s", PromptText(prompt::kRasterSnapNotStarted));
  SaveThroughHostImage = 1;
  return 1;
}


int IsmOfferColorOperations(int dialog, ZcDbObjectId entity, int refuse) {
  int bitonal = 0;
  if (IsmImageIsBitonal(bitonal, entity) == 0) return 0;
  if (bitonal != 0) return 1;
  if (refuse != 0) return 0;
  int yes = 1;
  if (dialog != 0) {
    if (AskYesNoCancel(PromptText(prompt::kColourImageNotEditable), &yes) == 0) return 0;
  } else {
    int value = 1;
    const int answered = InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords),
                                      ColourQuestionOnTheCommandLine().c_str(), &value);
    if (answered == 0 && InputStatus != 101) return 0;
    yes = answered != 0 ? value : 1;
  }
  if (yes == 0) return 0;
  return IsmConvertEntityToBitonal(entity);
}

int IsmActivateAttachedImage(int dialog, ZcDbObjectId entity, int refuseColor) {
  ReleaseAllImages();
  if (IsmOfferColorOperations(dialog, entity, refuseColor) == 0) {
    PromptLine(PromptText(prompt::kNoImageChosen));
    zcutPrintf(L"\n");
    return 0;
  }
  if (entity.isNull()) {
    PromptLine(PromptText(prompt::kNoImageChosen));
    return 0;
  }
  if (IsmSetActiveImage(entity) == 0) {
    IsmResetState();
    return 0;
  }
  return IsmActivateImage(dialog);
}

int IsmUpdateImageEntity() {
  const ZcDbObjectId entity = GetIsmState().imageId();
  if (entity.isNull()) return 0;
  zds_name name;
  if (zcdbGetZdsName(name, entity) != Zcad::eOk) return 0;
  zcdbEntUpd(name);
  return 1;
}

int IsmImageChangedSize(double height, double width) {
  if (IsmCheckActive() == 0) return 0;
  const CIsmState& state = GetIsmState();
  bool resized = IsmResizeImageDef(height, width, state.imageDefId()) != 0;
  if (resized && !state.pickDefId().isNull())
    resized = IsmResizeImageDef(height, width, state.pickDefId()) != 0;
  if (!resized) {
    IsmReportError(5, "IsmImageChangedSize", 0);
    return 0;
  }
  ReditZoomAllAndRedraw(0);
  // The selection overlay shows the engine's selection and is never saved: its new blank pixels
  // are no edit that a save or a closing drawing should report as unsaved.
  if (!state.pickDefId().isNull()) IsmSetDefModified(state.pickDefId(), 0);
  return 1;
}

int IsmModifyImageEntity(const double origin[2], double scaleX, double scaleY, double angle) {
  if (IsmCheckActive() == 0) return 0;
  if (IsmSetEntityOrientation(GetIsmState().imageId(), origin[0], origin[1], scaleX, scaleY,
                              angle) == 0) {
    IsmReportError(5, "IsmModifyImageEntity", 0);
    return 0;
  }
  return 1;
}

int IsmRefreshActiveImageDef() {
  if (IsmCheckActive() == 0) return 0;
  return IsmFlushImageDef(GetIsmState().imageDefId());
}

int IsmRefreshAndRedraw() {
  if (IsmCheckActive() == 0) return 0;
  IsmFlushImageDef(GetIsmState().imageDefId());
  return ReditZoomAllAndRedraw(0);
}

int IsmDrawingIsOpen() {
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return 0;
  ZcDbDictionary* dictionary = nullptr;
  if (database->getNamedObjectsDictionary(dictionary, ZcDb::kForRead) != Zcad::eOk) return 0;
  dictionary->close();
  return 1;
}

int IsmImageDefSize(ZcDbObjectId definitionId, double& width, double& height) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  width = definition->size().x;
  height = definition->size().y;
  definition->close();
  return 1;
}
