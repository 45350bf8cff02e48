// The rubber and slice commands JRUB and JSLICE.
#pragma once

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJRUB();
int CmdJSLICE();
