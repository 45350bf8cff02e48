// TESTPLOT: burns the drawing into a test image.
#pragma once

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdTESTPLOT();
