/*
 * Reads host variables to tell whether commands use dialogs, and wraps MessageBoxW for notices and
 * questions. The mode queries keep nothing between calls, so a caller that needs a steady answer
 * stores the flags in DialogSwitches itself. The Ask functions write the choice through `answer`;
 * only AskYesNoCancel also reports a cancel in its return value.
 */
#include "frame/dialog_mode.h"

#include <cstdlib>

#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/message_box.h"
#include "platform/host/editor/sysvars.h"

std::int32_t DialogSwitches = 0;

namespace {

// The variable as a 16-bit integer; 0 when the host cannot answer it or it holds no integer.
int ShortSysVar(const wchar_t* name) {
  resbuf value{};
  if (zcedGetVar(name, &value) != RTNORM) return 0;
  switch (value.restype) {
    case RTSHORT:
      return value.resval.rint;
    case RTLONG:
      // Only the low 16 bits count: 65537 reads as 1, and 65536 as 0.
      return static_cast<short>(value.resval.rlong);
    case RTSTR:
      // The string is the caller's to release, even though it counts as no integer.
      std::free(value.resval.rstring);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

std::int32_t DialogModeFlags() {
  std::int32_t flags = 0;
  if (ShortSysVar(DialogPromptText(18)) != 0) flags |= 1;
  if (ShortSysVar(DialogPromptText(19)) != 0) flags |= 2;
  return flags;
}

int UseDialogs() { return DialogModeFlags() & 1; }

int OverwriteWithoutAsking() { return ShortSysVar(L"EXPERT") >= 2 ? 1 : 0; }

int AppMessageBox(void*, const wchar_t* text, unsigned int style) {
  return MessageBoxW(nullptr, text, PromptText(prompt::kMessageBoxTitle), style);
}

int WarningBox(const wchar_t* text) {
  AppMessageBox(nullptr, text, MB_ICONWARNING | MB_OK);
  return 1;
}

int AskOkCancel(const wchar_t* text, int* answer) {
  const int button = AppMessageBox(nullptr, text, MB_ICONWARNING | MB_OKCANCEL);
  // When MessageBoxW fails it returns 0 and neither test matches, so callers set *answer
  // beforehand.
  if (button == IDOK) *answer = 1;
  if (button == IDCANCEL) *answer = 0;
  return 1;
}

int AskYesNoCancel(const wchar_t* text, int* answer) {
  const int button =
      MessageBoxW(nullptr, text, DialogPromptText(181), MB_ICONQUESTION | MB_YESNOCANCEL);
  if (button == IDYES) {
    *answer = 1;
    return 1;
  }
  *answer = 0;
  return button == IDNO ? 1 : 0;
}
