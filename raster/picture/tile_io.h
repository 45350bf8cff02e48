// What tile import and export share: the progress callback and the translation of the raster
// file library's status codes into the raster core's error codes.
#pragma once

// Called after each row with the rows in all and the rows done; an answer of 0 cancels.
using TileProgressCallback = int (*)(int totalRows, int rowsDone);

// Statuses 0 (success) and -1 (end of page) report nothing and leave the last error alone; any
// other is reported under name as the raster core's code for it and becomes the last error.
void ReportRioStatus(int status, const char* name);
// The raster core's code for a failing status: 11, 1, 18, 17, 13, 9 or 10.
int RioStatusErrorCode(int status);
