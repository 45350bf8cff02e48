// The commands that change the active image as a whole or clean it: crop, flip, quarter turns,
// invert, undo, deskew by a reference line or automatically, automatic cleaning (at once or with
// the found noise offered for review), the edge image of a selection and speckle removal.
#pragma once

#include <cstdint>

#include "frame/keyword_table.h"

// "90", "180" and "270" for one, two and three quarter turns.
extern const KeywordEntry TurnKeywords[];

// What the speckle removal offers next time: the size in drawing units and the mode (1 black
// speckles, 0 white ones), kept for the process and changed only by a run the engine accepted.
struct SpeckleSettings {
  double size = 0.0;
  std::int32_t mode = 1;
};
extern SpeckleSettings LastSpeckle;

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJCROP();
int CmdJSPECKL();
int CmdJDESKEW();
int CmdJINVERT();
int CmdJTURN();
int CmdJREFLCT();
int CmdJEDGE();
int CmdJADESKEW();
int CmdJACLEAN();
int CmdJCLEANIOP();
int CmdJUNDO();
