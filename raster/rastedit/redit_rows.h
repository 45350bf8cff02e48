// Rows of the working image as packed words, the control-point warp, and the two measurements:
// the width of a raster line and the size of a segment.
#pragma once

int ReditReadRowWords(void* handle);
int ReditWriteRowWords(void* handle);
int ReditWarp(void* handle);
int ReditWidth(void* handle);
int ReditSpeckleSize(void* handle);
