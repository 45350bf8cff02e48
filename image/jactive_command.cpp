#include "image/jactive_command.h"

#include <string>
#include <vector>

#include "frame/command_output.h"
#include "frame/dialog_mode.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "image/activation_neighbours.h"
#include "image/activation_steps.h"
#include "image/command_calls.h"
#include "image/definition_entities.h"
#include "image/definition_services.h"
#include "image/image_activation.h"
#include "image/image_choice.h"
#include "image/image_dictionary.h"
#include "image/ism_state.h"
#include "image/object_class.h"
#include "image/release_startup.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

int IsmChooseImageEntity(int dialog, ZcDbObjectId& entity) {
  int bitonalCount = 0, otherCount = 0;
  if (IsmCountImagesByKind(entity, 1, bitonalCount, otherCount) == 0) {
    PromptLine(PromptText(prompt::kNoUsableImage));
    return 0;
  }
  if (bitonalCount == 1) return 1;
  if (bitonalCount > 1) {
    entity = ZcDbObjectId();
    if (dialog != 0) {
      if (IsmChooseFromList(entity, 1, 1) == 0) return 0;
      if (!entity.isNull()) return 1;
    }
    zcutPrintf(L"\n");
    if (PickEntityOfClass(entity, PromptText(prompt::kSelectBitonalImage),
                          IsObjectOf<ZcDbRasterImage>) == 0)
      return 0;
    int bitonal = 0;
    if (IsmImageIsBitonal(bitonal, entity) != 0 && bitonal != 0) return 1;
  }
  if (entity.isNull() && otherCount > 1) {
    PromptLine(PromptText(prompt::kSeveralColourImages));
    zcutPrintf(L"\n");
    return 0;
  }
  if (entity.isNull()) return 0;
  const int worked = IsmOfferColorWorkflow(dialog, entity);
  int bitonal = 0;
  if (IsmImageIsBitonal(bitonal, entity) != 0 && bitonal != 0) return 1;
  // The colour work wrote other images (reduced or separated) and left this one in colour.
  return worked != 0 ? 2 : 0;
}

int IsmChooseColorImageEntity(int dialog, ZcDbObjectId& entity, int& colorCount) {
  int bitonalCount = 0;
  colorCount = 0;
  if (IsmCountImagesByKind(entity, 0, bitonalCount, colorCount) == 0 || colorCount == 0) {
    PromptLine(PromptText(prompt::kNoColourImage));
    return 0;
  }
  if (colorCount == 1) return 1;
  if (dialog != 0) return IsmChooseFromList(entity, 2, 0);
  zcutPrintf(L"\n");
  return PickImageEntityOfKind(entity, PromptText(prompt::kSelectColourImage), 0);
}

int IsmChooseSaveImage(int dialog, ZcDbObjectId& entity) {
  ZcDbObjectId bitonalEntity, otherEntity;
  int bitonalCount = 0, otherCount = 0;
  if (IsmCountImageDefs(bitonalEntity, otherEntity, bitonalCount, otherCount) == 0) {
    PromptLine(PromptText(prompt::kImagesNotCounted));
    return 0;
  }
  if (bitonalCount + otherCount == 1) {
    entity = bitonalCount == 1 ? bitonalEntity : otherEntity;
    return 1;
  }
  if (dialog != 0) return IsmChooseFromList(entity, 3, 1);
  zcutPrintf(L"\n");
  return PickEntityOfClass(entity, PromptText(prompt::kSelectImageToSave),
                           IsObjectOf<ZcDbRasterImage>);
}

namespace {

// The image files that the drawing's images name and that were not found, where they were looked
// for: the path the drawing gives (made whole from its folder), then the same name beside it.
std::vector<std::wstring> MissingImageFiles() {
  std::vector<std::wstring> missing;
  ForEachImageDefinition(false, [&](const ZcDbRasterImageDef* definition, const wchar_t*) {
    ZcDbObjectId last;
    if (!definition->isLoaded() && !definition->isProxy() && *definition->activeFileName() != 0 &&
        IsmCountUsableEntities(definition, last) > 0)
      missing.push_back(definition->activeFileName());
  });
  return missing;
}

}  // namespace

int CmdJACTIVE() {
  const int dialog = IsmDialogFlag();
  ReleaseAllImages();
  if (IsmDrawingIsOpen() == 0) {
    if (dialog != 0) {
      WarningBox(PromptText(prompt::kNoDrawingOpen));
    } else {
      PromptLine(PromptText(prompt::kNoDrawingOpen));
    }
    return 0;
  }
  int usable = 0;
  IsmCountAllUsableEntities(usable);
  if (usable == 0) {
    // A drawing whose image file is gone holds an image all the same: a blank new one in its
    // place would hide that the scan is missing.
    const std::vector<std::wstring> missing = MissingImageFiles();
    for (const std::wstring& file : missing)
      zcutPrintf(L"\nThe image file of this drawing is missing: %ls was looked for there and "
                 L"beside the drawing.\n",
                 file.c_str());
    if (!missing.empty()) return 0;
    PromptLine(PromptText(prompt::kNoImageNewOneMade));
    return CreateNewImage();
  }
  ZcDbObjectId entity;
  const int chosen = IsmChooseImageEntity(dialog, entity);
  if (chosen != 1) return chosen == 2 ? 1 : 0;
  if (entity.isNull()) {
    PromptLine(PromptText(prompt::kNoImageChosen));
    return 0;
  }
  ZcDbObjectId definition;
  bool embedded = false;
  if (IsmDefOfImageEntity(entity, definition) != 0 &&
      IsmDefIdIsEmbedded(definition, embedded) != 0 && embedded) {
    int yes = 0;
    if (AskYesNoCancel(PromptText(prompt::kWriteEmbeddedQuestion), &yes) == 0 || yes == 0) return 0;
    return IsmUnembedImage(entity, 1);
  }
  if (IsmSetActiveImage(entity) == 0) {
    IsmResetState();
    return 0;
  }
  if (IsmActivateImage(dialog) == 0) return 0;
  IsmUpdateImageEntity();
  return 1;
}
