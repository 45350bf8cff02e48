// The raster drawing commands: black lines, arcs, circles and rectangles drawn straight into the
// active image with a pen width the user chooses; in hybrid mode each figure is also added to the
// drawing as a vector entity on the current layer. Each answers 1 when it drew, 0 otherwise.
#pragma once

int CmdJLINE();
int CmdJLINE2();
int CmdJARC();
int CmdJCIRCLE();
int CmdJRECTANGLE();
int CmdJROTRECTANGLE();
