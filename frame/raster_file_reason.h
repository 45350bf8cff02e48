// Why the raster engine could not read a file, in the user's words: the raster core's last error
// after a load or paste that answered "file unreadable".
#pragma once

// The reason for a raster core error code met while reading a file; null for codes with none.
const wchar_t* RasterFileReason(int rasterCoreCode);
// Prints the reason for the raster core's last error on a line of its own; nothing without one.
void PrintRasterFileReason();
