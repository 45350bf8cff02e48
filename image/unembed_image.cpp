#include "image/unembed_image.h"

#include <string>

#include "frame/command_outcome.h"
#include "frame/command_output.h"
#include "frame/database_utilities.h"
#include "frame/dialog_mode.h"
#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/prompt_tables.h"
#include "frame/save_watch.h"
#include "image/activation_neighbours.h"
#include "image/activation_steps.h"
#include "image/definition_entities.h"
#include "image/definition_services.h"
#include "image/detach_image.h"
#include "image/file_dialogs.h"
#include "image/image_attachment.h"
#include "image/image_choice.h"
#include "image/image_files.h"
#include "image/ism_state.h"
#include "image/release_startup.h"
#include "platform/host/database/error_status.h"
#include "platform/host/editor/command_line.h"

namespace {

std::wstring LastWrittenFile;

void NoDrawing(bool box) {
  if (box) {
    WarningBox(PromptText(prompt::kNoDrawingOpen));
  } else {
    PromptLine(PromptText(prompt::kNoDrawingOpen));
  }
}

void PrintLine(int prompt) { zcutPrintf(L"%s\n", PromptText(prompt)); }

// The new entity of the written file takes the place of the first listed one; every further
// listed entity gets a new entity of its own.
int PlaceLikeListed(const ZcDbObjectIdArray& entities, ZcDbObjectId attached) {
  ZcDbObjectId definition;
  if (!IsmDefOfImageEntity(attached, definition)) return 0;
  if (entities.isEmpty()) return 1;
  IsmCopyImageEntitySettings(entities[0], attached);
  for (int i = 1; i < entities.length(); ++i) {
    ZcDbObjectId entity;
    int status = IsmCreateImageWithReactor(entity, definition);
    if (status == Zcad::eOk) status = IsmCopyImageEntitySettings(entities[i], entity);
    if (status != Zcad::eOk) {
      zcutPrintf(L"\nError: %s\n", zcadErrorStatusText(Zcad::ErrorStatus(status)));
    }
  }
  return 1;
}

}  // namespace

const wchar_t* LastWrittenImageFile() { return LastWrittenFile.c_str(); }

int IsmWriteEmbeddedImage(const wchar_t* fileName, ZcDbObjectId definition, int ask) {
  if (fileName == nullptr) return 0;
  std::wstring path = fileName, extension;
  int writerCode = 0;
  if (ask && !ChooseOutputFile(nullptr, 79, path, CurrentImageRecord->outputFolder,
                               CurrentImageRecord->outputExtension, extension, 0, writerCode)) {
    return 0;
  }
  if (IsmWriteImageDefFile(definition, path.c_str(), writerCode)) {
    LastWrittenFile = path;
    return 1;
  }
  PromptLine(FormatPrompt(prompt::kImageNotSavedTo, {path}).c_str());
  return 0;
}

int IsmUnembedImage(const ZcDbObjectIdArray& entities, ZcDbObjectId definition, int ask) {
  ZcDbObjectId lastBefore;
  GetLastEntityId(lastBefore);
  if (ask) {
    GetIsmState().setSaveDefId(definition);
    const std::wstring name = IsmImageDefSaveName(definition).value_or(L"");
    if (!IsmWriteEmbeddedImage(name.c_str(), definition, 1)) return 0;
    ReleaseAllImages();
  }
  const double origin[2] = {0, 0};
  ZcDbObjectId attached;
  if (!IsmAttachFileAt(LastWrittenFile.c_str(), origin, attached)) return 0;
  ZcDbObjectId lastAfter;
  GetLastEntityId(lastAfter);
  if (lastAfter == lastBefore) return 0;
  if (!PlaceLikeListed(entities, lastAfter)) return 0;
  return IsmDetachImageDef(definition);
}

int IsmUnembedDefEntities(ZcDbObjectId definition, int ask) {
  ZcDbObjectIdArray entities(0, 8);
  int outside = 0;
  // The count leaves out entities outside model space: those are told apart first.
  const int collected = IsmCollectDefEntities(definition, entities, outside);
  if (outside != 0) {
    PrintLine(1169);
    return 0;
  }
  if (collected == 0) {
    PromptLine(PromptText(prompt::kNoWritableEmbeddedImage));
    return 0;
  }
  return IsmUnembedImage(entities, definition, ask);
}

// Activation's way in: the entity's embedded definition becomes a file, whose new entity is then
// made the active image when asked.
int IsmUnembedImage(ZcDbObjectId entity, int activate) {
  ZcDbObjectId definition;
  if (!IsmDefOfImageEntity(entity, definition)) return 0;
  if (!IsmUnembedDefEntities(definition, 1)) return 0;
  if (!activate) return 1;
  ZcDbObjectId attached;
  GetLastEntityId(attached);
  return IsmSetActiveImage(attached);
}

int CmdJUNEMBED() {
  if (!IsmDrawingIsOpen()) {
    NoDrawing(UseMessageBoxes() != 0);
    return 0;
  }
  CIsmSelectObject select;
  select.mode = CIsmSelectObject::kEmbedded;
  ZcDbObjectId definition;
  if (IsmSelectImage(select)) definition = IsmSelectedImageDef(select);
  ZcDbObjectIdArray entities(0, 8);
  int outside = 0;
  if (definition.isNull() || !IsmCollectDefEntities(definition, entities, outside) ||
      outside != 0 || entities.isEmpty()) {
    WarningBox(PromptText(prompt::kNoWritableEmbeddedImage));
    return 0;
  }
  return IsmUnembedImage(entities, definition, 1);
}

int CmdJUNEMBEDALL() {
  if (!IsmDrawingIsOpen()) {
    NoDrawing(false);
    return 0;
  }
  ReleaseAllImages();
  CIsmSelectObject select;
  select.mode = CIsmSelectObject::kEmbedded;
  select.takeAll = 1;
  if (!IsmSelectImage(select) || select.embeddedDefinitions.isEmpty()) {
    PrintLine(1246);
    PrintLine(1169);
    return 0;
  }
  OutputFolderState folders;
  OutputFolderInit(folders);
  const ZcDbObjectIdArray definitions = select.embeddedDefinitions;
  for (int i = 0; i < definitions.length(); ++i) {
    const ZcDbObjectId definition = definitions[i];
    ZcDbObjectIdArray entities(0, 8);
    int outside = 0;
    const int collected = IsmCollectDefEntities(definition, entities, outside);
    if (outside != 0) {
      PrintLine(1169);
      continue;
    }
    if (collected == 0) {
      PrintLine(1246);
      continue;
    }
    GetIsmState().setSaveDefId(definition);
    const std::wstring extension = CurrentImageRecord->outputExtension[0] == L'.'
                                       ? CurrentImageRecord->outputExtension + 1
                                       : CurrentImageRecord->outputExtension;
    std::wstring path;
    if (!MakeUniqueOutputPath(folders, IsmImageDefFileName(definition).value_or(L""), extension,
                              path, false)) {
      continue;
    }
    // An image that could not be written stays embedded, said so; the others are still written,
    // and the command fails for it.
    if (!IsmWriteEmbeddedImage(path.c_str(), definition, 0)) {
      NoteCommandFailure();
      continue;
    }
    zcutPrintf(L"%s\n", FormatPrompt(prompt::kImageSavedTo, {path}).c_str());
    IsmUnembedImage(entities, definition, 0);
    ReleaseAllImages();
  }
  OutputFolderDone(folders);
  return 1;
}
