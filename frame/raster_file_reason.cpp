/*
 * Turns the raster core's last error code into a sentence for the command line, staying silent for
 * codes without one.
 */
#include "frame/raster_file_reason.h"

#include "platform/host/editor/command_line.h"
#include "raster/picture/rast_error.h"

const wchar_t* RasterFileReason(int rasterCoreCode) {
  switch (rasterCoreCode) {
    case 9: return L"The picture is larger than the raster engine holds.";
    case 10: return L"The file uses a compression or coding the raster engine does not read (such as LZW or two-dimensional Group 3).";
    case 11: return L"The file is of no format the raster engine reads, or its header is damaged.";
    case 13: return L"The file's raster data is damaged.";
    case 17: return L"The file ends early or could not be read.";
    default: return nullptr;
  }
}

void PrintRasterFileReason() {
  // The reason goes in as the value for %s, so its characters are never read as conversions.
  if (const wchar_t* reason = RasterFileReason(rastGetLastError())) zcutPrintf(L"%s\n", reason);
}
