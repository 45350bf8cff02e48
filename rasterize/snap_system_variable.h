// The host's object snap bits, which the raster snap's point filter follows.
#pragma once

// The integer host system variable named by main prompt 668; 0 when it cannot be read.
int GetSnapSysVar();
