// JCHANGE, JCLINE, JCARC, JCCIRCLE and JCCIRCLE2P: a raster line, arc or circle of the active
// image is pointed at, found by the engine with its stroke width and shown; the user gives its
// new geometry keeping one end (or the centre), and the old pixels are erased and the new figure
// drawn with the found width.
#pragma once

#include <cstdint>

#include "commands/change_commands_shapes.h"

// The mode JCHANGE starts in: the last one it changed an object with (a line at start).
extern std::int32_t LastChangeMode;

// Finds the raster object the shape points at and lets the user reshape it. kAnswer0 when the
// pick image could not be made; otherwise kAskAgain, whether the object changed or not (a
// failure was reported then).
ShapeOutcome ChangeRasterObject(const PickShape& shape);

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJCHANGE();
int CmdJCLINE();
int CmdJCARC();
int CmdJCCIRCLE();
int CmdJCCIRCLE2P();
