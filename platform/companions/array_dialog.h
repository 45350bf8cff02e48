// The closed colour library's array dialog (ordinal 7): the kind of array, its rows and columns
// with their spacings, or its items, fill angle and rotation. Headless, the person's answer is the
// script's next "dialog" answer; what the dialog showed and what was taken go to the transcript.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/companions/companion_dialogs.h"

// The dialog's in/out record: it shows the values it is given and writes back what the person
// chose. Spacings are drawing units, the fill angle degrees.
struct ArrayDialogParams {
  std::uint8_t rectangular;   // 1 rectangular, 0 polar
  std::int32_t rows;
  std::int32_t columns;
  double rowSpacing;
  double columnSpacing;
  std::int32_t items;
  double fillAngle;
  std::uint8_t rotate;        // 1 turns the items of a polar array
  std::int32_t pickSpacing;   // out: 1 when the spacing is to be shown in the drawing
  std::int32_t error;         // out: a system error number when the dialog answers 0
};
static_assert(offsetof(ArrayDialogParams, rows) == 4);
static_assert(offsetof(ArrayDialogParams, rowSpacing) == 16);
static_assert(offsetof(ArrayDialogParams, items) == 32);
static_assert(offsetof(ArrayDialogParams, fillAngle) == 40);
static_assert(offsetof(ArrayDialogParams, rotate) == 48);
static_assert(offsetof(ArrayDialogParams, error) == 56);

// Answers:
//   "ok"                                   the values shown
//   "rectangular ROWS COLUMNS ROWSPACING COLUMNSPACING"
//   "polar ITEMS FILLANGLE yes|no"         (yes: the items are turned)
//   "pick"                                 the spacing is to be shown in the drawing
//   "cancel" (or no answer)
// Counts are whole numbers from 1 to 32767, spacings finite numbers and the fill angle a number
// other than 0 from -360 to 360; anything else is refused and the dialog cancelled.
int JovColorArrayDialog(void* owner, void* record, const PromptLookups* lookups);
