/*
 * Maps a mode to its shape input and keeps a command cycling through the modes. Each pass asks
 * shapes of one mode through AskPickShape and hands them to the caller's handler; when an input
 * fails or the handler ends the pass, the shared input status picks the next mode. Apart from an
 * unusable start value, the stored mode changes only once a shape was given.
 */
#include "commands/change_commands_shapes.h"

#include <string>

#include "frame/input_status.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "rasterize/raster_selection.h"

namespace {

int OwnFirstPrompt(std::int32_t mode) {
  switch (mode) {
    case kSelectLine:
      return prompt::kLineFirst;
    case kSelectArc:
      return prompt::kArcFirst;
    default:
      return prompt::kCircleFirst;
  }
}

}  // namespace

bool IsPickShapeMode(std::int32_t mode) {
  return mode == kSelectLine || mode == kSelectArc || mode == kSelectCircle ||
         mode == kSelectCircleByCentre;
}

int AskPickShape(std::int32_t mode, const KeywordEntry* table, const wchar_t* keywords,
                 const wchar_t* firstPrompt, PickShape& shape) {
  shape.mode = mode;
  switch (mode) {
    case kSelectLine:
      return InputLineWithKeywords(table, keywords, firstPrompt, PromptText(prompt::kLineSecond),
                                   nullptr, shape.line);
    case kSelectArc:
      return InputArcBy3Points(table, keywords, firstPrompt, PromptText(prompt::kArcSecond),
                               PromptText(prompt::kArcThird), nullptr, shape.arc, shape.first);
    case kSelectCircle:
      return InputCircleBy3Points(table, keywords, firstPrompt, PromptText(prompt::kCircleSecond),
                                  PromptText(prompt::kCircleThird), shape.circle);
    case kSelectCircleByCentre:
      return InputCircleFromCenter(table, keywords, firstPrompt, PromptText(prompt::kCircleSecond),
                                   shape.circle);
    default:
      return 0;
  }
}

int RunPickShapeModes(std::int32_t& storedMode, int onNegativeStatus,
                      const std::function<ShapeOutcome(const PickShape&)>& handle) {
  // The fallback below returns to this mode; if it named no mode, the loop would spin without
  // asking anything.
  if (!IsPickShapeMode(storedMode)) storedMode = kSelectLine;
  std::int32_t current = storedMode;
  for (;;) {
    std::wstring header;
    if (const wchar_t* text = KeywordText(SelectionModeKeywords, current)) {
      header = FormatPrompt(prompt::kSelectHeader, {text});
    }
    if (current == kSelectCancelled) return 0;
    if (current == kSelectDone) return 1;
    if (!IsPickShapeMode(current)) {
      // 102, and any status that names no mode: back to the stored mode.
      current = storedMode;
      continue;
    }
    for (;;) {
      SetInputStatus(kInputFailed);
      // After a switched mode's first shape the two are equal, and the header, already built for
      // this mode, takes over.
      const wchar_t* first =
          current == storedMode ? header.c_str() : PromptText(OwnFirstPrompt(current));
      PickShape shape;
      if (AskPickShape(current, SelectionModeKeywords, PromptText(prompt::kShapeKeywords), first,
                       shape) == 0)
        break;
      // Set before the handler runs, so the caller keeps the mode even when the handler ends the
      // command.
      storedMode = current;
      const ShapeOutcome outcome = handle(shape);
      if (outcome == ShapeOutcome::kAnswer0) return 0;
      if (outcome == ShapeOutcome::kAnswer1) return 1;
      if (outcome == ShapeOutcome::kEndPass) break;
    }
    // With a line stored, the arc keyword fails the input with the arc's mode as status: an arc is
    // asked next, and 102 there leads back to the line.
    const std::int32_t status = LastInputStatus(nullptr);
    if (status < 0) return onNegativeStatus;
    current = status;
  }
}
