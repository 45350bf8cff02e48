// The closed colour library's parameter dialogs: the colour operation choice (ordinal 4), the
// reduction settings (ordinal 3) and the new-image settings (ordinal 8). Each takes its in/out
// record; headless, the person's answer is the script's next "dialog" answer, and what the
// dialog offered and the answer taken are noted in the transcript. No answer cancels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/companions/companion_dialogs.h"

struct ColorOperationParams {
  std::int32_t operation;  // out: 0 reduce colours, 1 separate colours, 2 convert to bitonal
  std::int32_t unused;
};
static_assert(sizeof(ColorOperationParams) == 8);

struct ColorReductionParams {
  std::int32_t count;          // in: the count offered; out: the count chosen
  std::int32_t imageColours;   // in: the colours the image uses
  std::int32_t largest;        // in: the largest count allowed
  std::int32_t smallest;       // in: the smallest count allowed
  std::int32_t reduce;         // out: 0 converts to bitonal instead of reducing
};
static_assert(sizeof(ColorReductionParams) == 20);

struct NewImageDialogParams {
  std::uint8_t inches;         // +0 in: 1 when sizes are in inches
  std::uint8_t unused[7];
  double dpi;                  // +8 out
  double width;                // +16 out, pixels
  double height;               // +24 out, pixels
  std::int32_t pixelLimit;     // +32 in: the largest width x height, 0 for no limit
  std::int32_t sideLimit;      // +36 in: the largest width or height
  std::int32_t smallestSide;   // +40 in: the smallest width or height
  std::int32_t answer;         // +44 out: 2 when the size is to be picked in the drawing
  std::int32_t systemError;    // +48 out: read when the dialog fails
};
static_assert(offsetof(NewImageDialogParams, dpi) == 8);
static_assert(offsetof(NewImageDialogParams, pixelLimit) == 32);
static_assert(offsetof(NewImageDialogParams, systemError) == 48);

// Answers: "reduce", "separate", "bitonal" (or 0, 1, 2); "cancel".
int JovColorChooseOperation(void* owner, void* record, const PromptLookups* lookups);
// Answers: a count between the smallest and the largest, "ok" (the count offered), "bitonal"
// (convert instead); "cancel". A count out of range is refused and the dialog cancelled.
int JovColorReductionSettings(void* owner, void* record, const PromptLookups* lookups);
// Answers: "DPI WIDTH HEIGHT" in pixels, "pick DPI" (the size picked in the drawing); "cancel".
// A resolution that is not positive or a size outside the limits is refused and the dialog
// cancelled.
int JovColorNewImageSettings(void* owner, void* record, const PromptLookups* lookups);
