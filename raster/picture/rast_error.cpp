#include "raster/picture/rast_error.h"

int RastLastError = 0;

namespace {
RastErrorObserver errorObserver = nullptr;
}

int rastReportError(int code, const char* name) {
  if (errorObserver != nullptr) errorObserver(code, name);
  return code;
}

int rastGetLastError() { return RastLastError; }

int rastTestLastError(int code) { return RastLastError == code ? 1 : 0; }

void rastClearLastError() { RastLastError = 0; }

int RastFail(int code, const char* name) {
  rastReportError(code, name);
  RastLastError = code;
  return 0;
}

std::nullptr_t RastFailNull(int code, const char* name) {
  RastFail(code, name);
  return nullptr;
}

void rastSetErrorObserver(RastErrorObserver observer) { errorObserver = observer; }
