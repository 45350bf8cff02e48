// JARRAY: the selected pixels repeated in a rectangular grid or around a centre, with the
// parameters from the array dialog or from command-line prompts.
#pragma once

#include <cstdint>

#include "platform/companions/array_dialog.h"
#include "raster/rastedit/redit_records.h"

// The kind the command line offers next: 0 rectangular, 1 polar; set by each array that
// succeeded on the command line.
extern std::int32_t LastArrayKind;
// What the dialog shows next: the values of the last dialog of the process.
extern ArrayDialogParams ArrayDialogValues;

// The dialog route: selection, dialog, centre and reference point, engine command.
int CmdJARRAYWithDialog();
// Shows the dialog until it answers without a pick of the spacing; 1 with the chosen kind (1
// rectangular, 0 polar) and its record filled (the polar fill angle still in degrees in ANGLE).
int AskArrayDialog(std::uint8_t& rectangular, reditRectArray& rect, reditPolarArray& polar);

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJARRAY();
