// The command JDETACH: the chosen image's definition removed from the drawing, its unsaved
// changes written first when the user asks for it.
#pragma once

int CmdJDETACH();
