// The host's object snap bits, which the raster snap's point filter follows, and the reading of
// the integer system variables the rasterizer consults.
#pragma once

// The integer host system variable named by main prompt 668; 0 when it cannot be read.
int GetSnapSysVar();

// An integer (short or long) host system variable; `fallback` when it cannot be read as one.
int IntegerSystemVariable(const wchar_t* name, int fallback = 0);
