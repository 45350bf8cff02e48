// Host commands typed through the command line by a module. The headless host knows a few
// commands of its own (ZOOM, REGEN, REGENALL, REDRAW run and change nothing); each one is
// recorded on the command line and announced to the editor reactors like a typed command.
#pragma once

#include "platform/host/database/resbuf.h"

// The command and its arguments as a list: strings, points, numbers; RTNONE is Enter. RTNORM,
// RTERROR for an unknown command, RTCAN when a module's command was cancelled.
int zcedCommandS(const resbuf* arguments);
int zcedCmdS(const resbuf* arguments);
