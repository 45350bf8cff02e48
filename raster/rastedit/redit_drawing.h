// Drawing into the working picture: figures burnt between the begin and end of a rasterizing
// pass, the scaled drawing target and its file.
#pragma once

// A figure code outside selection mode: draws into the drawing target. 0, or 22 when memory ran
// out.
int DrawFigure(int code, void* handle);

int ReditBeginRasterize(void* handle);
int ReditEndRasterize(void* handle);
int ReditScaleSelection(void* handle);
int ReditSaveSelection(void* handle);
