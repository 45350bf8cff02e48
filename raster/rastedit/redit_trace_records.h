// The records of the call trace, one per command code.
#pragma once

#include "raster/rastedit/redit_records.h"
#include "raster/rastedit/redit_trace_writer.h"

// Writes the record of one call: the lines that fill its handle record, then the call.
void WriteTraceRecord(TraceWriter& w, int code, const void* handle);
// The REDIT_ name of code, or null for the codes without one.
const char* ReditCodeName(int code);
