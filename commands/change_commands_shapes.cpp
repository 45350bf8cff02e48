#include "commands/change_commands_shapes.h"

#include <string>

#include "frame/input_status.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "rasterize/raster_selection.h"

namespace {

// Main prompts of the shapes and the header.
enum : int {
  kLineFirst = 99,
  kLineSecond = 100,
  kArcFirst = 101,
  kArcSecond = 102,
  kArcThird = 103,
  kCircleFirst = 104,
  kCircleSecond = 105,
  kCircleThird = 106,
  kHeader = 112,
  kShapeKeywords = 139,
};

int OwnFirstPrompt(std::int32_t mode) {
  switch (mode) {
    case kSelectLine: return kLineFirst;
    case kSelectArc: return kArcFirst;
    default: return kCircleFirst;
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
      return InputLineWithKeywords(table, keywords, firstPrompt, PromptText(kLineSecond), nullptr,
                                   shape.line);
    case kSelectArc:
      return InputArcBy3Points(table, keywords, firstPrompt, PromptText(kArcSecond),
                               PromptText(kArcThird), nullptr, shape.arc, shape.first);
    case kSelectCircle:
      return InputCircleBy3Points(table, keywords, firstPrompt, PromptText(kCircleSecond),
                                  PromptText(kCircleThird), shape.circle);
    case kSelectCircleByCentre:
      return InputCircleFromCenter(table, keywords, firstPrompt, PromptText(kCircleSecond),
                                   shape.circle);
    default:
      return 0;
  }
}

int RunPickShapeModes(std::int32_t& storedMode, int onNegativeStatus,
                      const std::function<ShapeOutcome(const PickShape&)>& handle) {
  if (!IsPickShapeMode(storedMode)) storedMode = kSelectLine;
  std::int32_t current = storedMode;
  for (;;) {
    std::wstring header;
    if (const wchar_t* text = KeywordText(SelectionModeKeywords, current)) {
      header = FormatPrompt(kHeader, {text});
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
      const wchar_t* first =
          current == storedMode ? header.c_str() : PromptText(OwnFirstPrompt(current));
      PickShape shape;
      if (AskPickShape(current, SelectionModeKeywords, PromptText(kShapeKeywords), first, shape) == 0)
        break;
      storedMode = current;
      const ShapeOutcome outcome = handle(shape);
      if (outcome == ShapeOutcome::kAnswer0) return 0;
      if (outcome == ShapeOutcome::kAnswer1) return 1;
      if (outcome == ShapeOutcome::kEndPass) break;
    }
    const std::int32_t status = LastInputStatus(nullptr);
    if (status < 0) return onNegativeStatus;
    current = status;
  }
}
