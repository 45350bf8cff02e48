#include "rasterize/rasterize_entities.h"

#include "platform/host/editor/command_line.h"

int RasterizeEntities(int) {
  zcutPrintf(L"\nRasterizing drawing entities is not supported in this build.\n");
  return 0;
}
