// JWARP: rubber-sheeting of the active image by pairs of control points, a source (where a
// feature lies now) and a destination (where it must go), collected in the control-point dialog
// or on the command line and shown by temporary markers until the warp.
#pragma once

#include <cstdint>

// Dialog exchange, kept across runs: the action chosen last (1 add, 2 delete, 3 edit, 4 delete
// all, 5 grid) and the pair selected in the dialog (-1 none).
extern std::int16_t WarpAction;
extern std::int32_t WarpSelectedPair;

// The most grid points one grid may lay out.
inline constexpr int kWarpGridPointLimit = 1024;

// Grid points along one side of a source window from low to high for cells of the size: one per
// whole cell from low, plus high itself unless a whole cell ends there exactly (it is not repeated);
// 0 for a cell of no size.
long long WarpGridCount(double low, double high, double cell);

// The text of the dialog control with the key; null for keys it has none for.
const wchar_t* WarpDialogText(int key);

// 1 when the warp ran and the engine answered 0; 0 when cancelled, without pairs, or on failure.
int CmdJWARP();
