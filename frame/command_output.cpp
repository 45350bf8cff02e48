#include "frame/command_output.h"

#include <unistd.h>

#include <cstdarg>
#include <string>

#include "frame/dialog_mode.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/error_status.h"
#include "platform/host/editor/command_line.h"

namespace {

bool UseMessageBoxForText() { return HostVersion > 11 && DialogSwitches != 0; }

}  // namespace

void RingBell() {
  // Standard output carries the command-line transcript; the bell goes to the terminal instead.
  if (isatty(STDERR_FILENO)) {
    const char bell = 0x07;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, &bell, 1);
  }
}

void PromptLine(const wchar_t* text) {
  zcedPrompt(L"\n");
  zcedPrompt(text);
}

void ShowMessage(const wchar_t* text) {
  if (UseMessageBoxForText()) {
    WarningBox(text);
    return;
  }
  PromptLine(text);
  RingBell();
}

void ShowNotice(const wchar_t* text) {
  if (UseMessageBoxForText()) {
    WarningBox(text);
    return;
  }
  PromptLine(text);
}

void ShowNoticeLine(const wchar_t* text) {
  ShowNotice(text);
  if (!UseMessageBoxForText()) zcedPrompt(L"\n");
}

void ReportError(const wchar_t* operation, const wchar_t* message) {
  zcutPrintf(L"%s", FormatPrompt(prompt::kErrorIn, {operation}).c_str());
  RingBell();
  PromptLine(message);
  // The message ends its line: whatever follows, another error among them, starts on a new one.
  zcedPrompt(L"\n");
}

int PrintErrorStatus(int status, const wchar_t* operation) {
  if (status == 0) return 0;
  const wchar_t* text = zcadErrorStatusText(static_cast<Zcad::ErrorStatus>(status));
  if (operation != nullptr) {
    zcutPrintf(L" %s: %s \n", operation, text);
  } else {
    zcutPrintf(L" Error: %s \n", text);
  }
  return status;
}

int ShowGraphicsScreen() { return zcedGraphScr() == RTNORM ? 1 : 0; }

int ShowTextScreen() { return zcedTextPage() == RTNORM ? 1 : 0; }

void PrintFormatted(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::wstring text = jovhost::FormatWide(format, args);
  va_end(args);
  zcutPrintf(L"%s", text.c_str());
}
