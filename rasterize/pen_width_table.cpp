#include "rasterize/pen_width_table.h"

#include <cmath>

#include "frame/command_output.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"

namespace {

constexpr int kEditedPens = 7;
constexpr int kCarriedPens = 8;

void ShowPage(const double widths[kCarriedPens], double displayFactor, bool inches) {
  ShowTextScreen();
  zcutPrintf(L"%ls\n\n%ls\n%ls\n\n%ls\n\n%ls", PromptText(499), PromptText(316), PromptText(317),
             PromptText(inches ? 318 : 320), PromptText(315));
  for (int i = 0; i < kEditedPens; ++i) {
    zcutPrintf(L"\n%ls", FormatPrompt(300 + i, {widths[i] * displayFactor}).c_str());
  }
  zcutPrintf(L"\n\n\n");
}

void ShowInvalid() {
  zcutPrintf(L"%ls\n%ls\n", PromptText(423), PromptText(424));
  wchar_t ignored[8];
  zcedGetString(0, L"", ignored, 8);
}

int InputFailed() {
  ReportError(PromptText(261), L"");
  return 0;
}

}  // namespace

int EditPenWidthTable() {
  ImageRecord& record = *CurrentImageRecord;
  const bool inches = record.units == 1;
  const double displayFactor = inches ? 1.0 : 25.4;
  double widths[kCarriedPens];
  for (int i = 0; i < kCarriedPens; ++i) widths[i] = record.penTable[i].width;
  for (;;) {
    ShowPage(widths, displayFactor, inches);
    int pen = 0;
    const int answer = zcedGetInt(PromptText(307), &pen);
    if (answer == RTCAN) return 0;
    if (answer == RTNONE) pen = 0;
    else if (answer != RTNORM) return InputFailed();
    if (pen == 0) {
      for (int i = 0; i < kCarriedPens; ++i) record.penTable[i].width = widths[i];
      return 1;
    }
    if (pen < 1 || pen > kEditedPens) {
      ShowInvalid();
      continue;
    }
    double width = 0;
    const int given = zcedGetReal(PromptText(308), &width);
    if (given == RTNONE || given == RTCAN) continue;
    if (given != RTNORM) return InputFailed();
    if (!(width > 0) || std::isinf(width)) {
      ShowInvalid();
      continue;
    }
    widths[pen - 1] = width / displayFactor;
  }
}
