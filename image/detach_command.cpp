#include "image/detach_command.h"

#include <string>

#include "frame/command_output.h"
#include "frame/dialog_mode.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/save_watch.h"
#include "image/activation_steps.h"
#include "image/definition_services.h"
#include "image/detach_image.h"
#include "image/image_choice.h"
#include "image/ism_state.h"
#include "image/release_startup.h"
#include "image/unembed_image.h"

int CmdJDETACH() {
  if (!IsmDrawingIsOpen()) {
    if (UseMessageBoxes()) {
      WarningBox(PromptText(prompt::kNoDrawingOpen));
    } else {
      PromptLine(PromptText(prompt::kNoDrawingOpen));
    }
    return 0;
  }
  CIsmSelectObject select;
  select.mode = CIsmSelectObject::kEither;
  if (!IsmSelectImage(select)) return 0;
  ZcDbObjectId definition;
  if (!IsmDefOfImageEntity(select.chosen, definition)) return 0;
  int modified = 0;
  if (IsmDefIsModified(definition, modified) && modified) {
    // The changes go with the image unless they are saved: the question says so and names the
    // image; Cancel keeps the image attached with its changes.
    const std::wstring name = IsmImageDefFileName(definition).value_or(L"");
    int save = 0;
    if (!AskYesNoCancel(FormatPrompt(prompt::kSaveImageChanges, {name}).c_str(), &save)) return 0;
    if (save) {
      GetIsmState().setSaveDefId(definition);
      const std::wstring offered = IsmImageDefSaveName(definition).value_or(L"");
      if (!IsmWriteEmbeddedImage(offered.c_str(), definition, 1)) return 0;
    }
  }
  if (definition == GetIsmState().imageDefId()) ReleaseAllImages();
  return IsmDetachImageDef(definition);
}
