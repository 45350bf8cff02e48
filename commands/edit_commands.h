// The commands that change the selected pixels of the active image in place: erase, copy, move,
// scale, rotate and mirror. Each lets the user select pixels, asks its parameters, sends one
// engine command and answers 1 when the image changed; any failure drops the selection, so the
// image stays as it was.
#pragma once

#include <cstdint>

// The defaults the commands offer, kept for the process and changed only by a successful edit:
// the scale factors (x along the rows, y across them) and the rotation and mirror angles
// (radians).
struct RememberedEditValues {
  double scaleX = 1.0;
  double scaleY = 1.0;
  double rotation = 0.0;
  double mirrorAngle = 0.0;
};
extern RememberedEditValues RememberedEdits;

// The question whether the turned or mirrored pixels replace their source: a dialog box when
// dialogs are on, else the command line (Enter keeps the source). Writes the engine's PRESERVE
// value (0 when the source goes, 1 when it stays); 0 when the user cancelled.
int AskKeepSource(std::int32_t& preserve);

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJERASE();
int CmdJCOPY();
int CmdJMOVE();
int CmdJSCALE();
int CmdJROTATE();
int CmdJMIRROR();
