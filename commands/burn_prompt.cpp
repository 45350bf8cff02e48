/*
 * Counts the drawing's entities through a selection set that is freed before the question, so the
 * burn command starts without it; an empty drawing gives 0 with no question asked.
 */
#include "commands/burn_prompt.h"

#include <cstdint>

#include "commands/settings_commands.h"
#include "frame/dialog_mode.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/selection_set.h"

int BurnPickedEntitiesPrompt() {
  zds_name set = {0, 0};
  if (zcedSSGet(L"X", nullptr, nullptr, nullptr, set) != RTNORM) {
    zcedSSFree(set);
    return 0;
  }
  std::int32_t length = 0;
  zcedSSLength(set, &length);
  zcedSSFree(set);
  if (length <= 0) return 0;
  int yes = 0;
  AskYesNoCancel(PromptText(prompt::kBurnEntitiesQuestion), &yes);
  return yes == 1 ? CmdJBURN() : 0;
}
