// TESTPLOT: kept in the command table for drawings and scripts that call it; it only says that
// this version does not offer it.
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"

int CmdTESTPLOT() {
  zcutPrintf(L"%ls", PromptText(1060));
  return 1;
}
