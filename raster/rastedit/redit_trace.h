// The call trace: when the environment variable DOVUVARO names a file, every RasterEdit call is
// appended to it as source statements that fill the call's handle record field by field,
// followed by the call itself. A diagnostic switch: the trace never changes what the engine does
// and reports nothing. Once a call finds the variable unset, tracing stays off for the process.
#pragma once

#include <cstdint>

// Appends the record of one call; RasterEdit calls it first thing, before the command runs.
void WriteRasterEditTrace(std::int32_t code, const void* handle);

// Copies source to destination with every backslash doubled, terminating zero included (the
// destination holds up to twice the source's length plus one); answers the position just after
// the source's terminating zero.
const char* EscapeBackslashes(char* destination, const char* source);

// Test seam: starts over as a new process does, with tracing undecided and the header pending.
void ReditTraceStartOver();
