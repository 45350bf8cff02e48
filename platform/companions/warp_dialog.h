// The control-point dialog of the closed warp library, headless. Ordinal 3 registers the
// function the dialog asks for the text of each of its controls; ordinal 2 shows the dialog over
// the source and destination lists and reports what the person chose.
//
// Script answers ("@dialog ..."), one per showing:
//   add            add pairs
//   delete [N]     delete pair N (from 1); without N, or N beyond the list, nothing is selected
//   edit [N]       edit pair N, likewise
//   clear          delete all pairs
//   grid           lay pairs over a grid
//   warp           close the dialog and warp with the pairs as they are
//   cancel         (also when no answer is left) cancel
#pragma once

#include <cstdint>

#include "platform/host/database/point_arrays.h"

// The text of the control with the key, or null for none.
using WarpTextCallback = const wchar_t* (*)(int key);

using Zelk28SetTextCallback = int (*)(void* owner, WarpTextCallback callback);
// Answers 0 when cancelled; otherwise the action (1 add, 2 delete, 3 edit, 4 delete all, 5
// grid), the continue flag (1 to act, 0 to warp) and the selected pair (-1 for none) are written.
using Zelk28ShowDialog = int (*)(void* owner, std::int16_t* action, std::int16_t* continueFlag,
                                 ZcGePoint2dArray* sources, ZcGePoint2dArray* destinations,
                                 std::int32_t* selectedPair);

using Zelk28Proc = void (*)();
// The library's entry of the ordinal, to be cast to its type; null for one it does not export.
Zelk28Proc Zelk28Ordinal(int ordinal);
