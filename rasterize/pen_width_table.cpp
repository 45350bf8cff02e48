/*
 * Lets the user change pen widths on a local copy, so the record's table keeps its old values
 * until pen 0 or Enter stores them all at once. Each round redraws the page from the copy, then
 * asks for a pen and its width. The copy stays in inches; only display and typing use the factor.
 */
#include "rasterize/pen_width_table.h"

#include <cmath>

#include "frame/command_output.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"

namespace {

constexpr int kEditedPens = 7;
// The eighth width is copied out and back but neither shown nor changed.
constexpr int kCarriedPens = 8;

void ShowPage(const double widths[kCarriedPens], double displayFactor, bool inches) {
  ShowTextScreen();
  zcutPrintf(L"%ls\n\n%ls\n%ls\n\n%ls\n\n%ls", PromptText(prompt::kPenWidthsHeading),
             PromptText(prompt::kPenTableNoteFirst), PromptText(prompt::kPenTableNoteSecond),
             PromptText(inches ? prompt::kWidthsInInches : prompt::kWidthsInMillimetres),
             PromptText(prompt::kPenTableHeader));
  for (int i = 0; i < kEditedPens; ++i) {
    zcutPrintf(L"\n%ls", FormatPrompt(prompt::kPenTableLineFirst + i, {widths[i] * displayFactor}).c_str());
  }
  zcutPrintf(L"\n\n\n");
}

void ShowInvalid() {
  zcutPrintf(L"%ls\n%ls\n", PromptText(prompt::kNotAPenOrWidth),
             PromptText(prompt::kPressEnterToGoOn));
  // The answer is thrown away; the wait keeps the message readable before the page is drawn again.
  wchar_t ignored[8];
  zcedGetString(0, L"", ignored, 8);
}

int InputFailed() {
  ReportError(PromptText(prompt::kPenWidthsTitle), L"");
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
    const int answer = zcedGetInt(PromptText(prompt::kPenToChange), &pen);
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
    const int given = zcedGetReal(PromptText(prompt::kNewWidth), &width);
    // Enter or cancel here drops only this width; earlier changes stay in the copy.
    if (given == RTNONE || given == RTCAN) continue;
    if (given != RTNORM) return InputFailed();
    // Written as a negation so that NaN is refused too.
    if (!(width > 0) || std::isinf(width)) {
      ShowInvalid();
      continue;
    }
    // 12.7 typed in millimetres is kept as 12.7 / 25.4 = 0.5 inches.
    widths[pen - 1] = width / displayFactor;
  }
}
