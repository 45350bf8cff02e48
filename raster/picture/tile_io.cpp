#include "raster/picture/tile_io.h"

#include "raster/picture/rast_error.h"

int RioStatusErrorCode(int status) {
  switch (status) {
    case -2: case -11: return 11;   // format not recognised, bad header data
    case -3: return 1;              // out of memory
    case -8: case -10: return 17;   // stream I/O error, unexpected end of input
    case -12: return 13;            // undecipherable raster data
    case -14: case -15: return 9;   // too many or too few columns or rows
    case -16: return 10;            // read or write function not implemented
    default: return 18;             // wrong mode, bad parameter, stream or block not open, ...
  }
}

void ReportRioStatus(int status, const char* name) {
  if (status == 0 || status == -1) return;
  RastFail(RioStatusErrorCode(status), name);
}
