// Raster pieces through the engine's paste buffer or raster files: JCUT writes the selected
// pixels of a window into the buffer or a file (cutting them out or leaving them), JPASTE inserts
// the buffer or a file at a point and lets the user move, turn and scale the piece, and JMCOPY
// copies the selection to every point picked.
#pragma once

// The default of JPASTE's rotate step (radians), kept for the process; changed by each successful
// rotation of a pasted piece.
extern double PasteRotationAngle;

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJPASTE();
int CmdJCUT();
int CmdJMCOPY();
