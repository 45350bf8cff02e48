// The command table of RasterEdit: which handler runs each command code.
#pragma once

// A command handler: the caller's handle record (null for the codes that take none) -> the
// engine status that RasterEdit answers.
using ReditHandler = int (*)(void* handle);

// The handler of code; null for the codes that do nothing (holes, codes kept only for the trace,
// codes below 1 or above 113), which RasterEdit answers with 0.
ReditHandler ReditHandlerFor(int code);

// Where every code goes whose handler is not built into this engine yet: it changes nothing and
// answers 10 (not supported).
int reditHandlerNotBuilt(void* handle);

// Test seam: installs handler for code (1 to 113) and answers the one it replaces.
ReditHandler ReditSwapHandler(int code, ReditHandler handler);
