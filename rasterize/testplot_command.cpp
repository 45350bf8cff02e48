// TESTPLOT: kept in the command table for drawings and scripts that call it; it only says that
// this version does not offer it.
#include "frame/command_output.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"

int CmdTESTPLOT() {
  PromptLine(PromptText(prompt::kMessageOnly));
  zcutPrintf(L"\n");
  return 1;
}
