// Format 16: the Versatec block format, write-only. A stream of records (a code word, a byte
// count word and that many bytes; words are 16-bit, most significant byte first). Every raster
// line is exactly as long as the line of the plotter model named by the environment variable
// JOV_VBF when the file is opened: the picture is cut or padded with white to that length.
#pragma once

#include "raster/rio/driver_table.h"

constexpr int kRioFormatVersatec = 16;

extern const RasterFormatDriver rioVersatecDriver;
