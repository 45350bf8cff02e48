// The raster core's failure report hook and its process-wide last error.
#pragma once

#include <cstddef>

// Report hook: every failing function of the raster core passes its code and its name here
// right before it stores the code as the last error. It answers the code and does nothing else.
int rastReportError(int code, const char* name);

// The process-wide last error, 0 for none. Only failures write it.
extern int RastLastError;

int rastGetLastError();
int rastTestLastError(int code);
void rastClearLastError();

// Reports code under name through the hook, stores it as the last error and answers 0:
// the two steps every failing core function takes, in their order.
int RastFail(int code, const char* name);
// The same for calls that answer a pointer: null after reporting and storing.
std::nullptr_t RastFailNull(int code, const char* name);

// Test seam: an observer that sees every (code, name) the hook receives; null when unused.
using RastErrorObserver = void (*)(int code, const char* name);
void rastSetErrorObserver(RastErrorObserver observer);
