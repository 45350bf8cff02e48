#include "raster/rio/status.h"

#include <cstdio>
#include <cstring>

namespace {

struct StatusText {
  int code;
  const char* text;
};

constexpr StatusText kStatusTexts[] = {
    {kRioOk, "successful operation"},
    {kRioEndOfPage, "EOP in input data"},
    {kRioUnknownFormat, "unknown raster format type"},
    {kRioNoMemory, "out of memory"},
    {kRioBadParameter, "parameter out of range or illegal value"},
    {kRioWrongMode, "wrong mode for this operation"},
    {kRioStreamNotOpen, "Stream not opened correctly"},
    {kRioStreamError, "Stream I/O error"},
    {kRioNotOpen, "RCB not open correctly"},
    {kRioUnexpectedEof, "unexpected input Stream EOF"},
    {kRioBadHeader, "bad header data"},
    {kRioBadData, "undecipherable or illegal raster data"},
    {kRioExtensionUnsupported, "raster format extension not supported"},
    {kRioBadColumns, "too many or too few columns"},
    {kRioBadRows, "too many or too few rows"},
    {kRioNotImplemented, "read or write function not implemented"},
    {kRioInternalError, "internal or debugging error"},
};

}  // namespace

const char* rioErrorText(int code) {
  if (code > 0) return std::strerror(code);
  for (const StatusText& entry : kStatusTexts) {
    if (entry.code == code) return entry.text;
  }
  return "unknown error";
}

void rioPrintError(const char* text, int code) {
  if (text != nullptr) std::fprintf(stderr, "%s: ", text);
  std::puts(rioErrorText(code));
}
