// What the engine shows: images handed to the application's display callbacks with a colour
// pair, the redraw commands, zoom and canvas, and the zoomed rendering of the selection.
#pragma once

#include "raster/picture/tpicture.h"

// The canvas and viewport of layer n become the engine's, when the layer has a record.
void LoadLayerView(int layer);
// Shows one image through the display callbacks with layer n's view, after handing (first,
// second) to the colour callback. Nothing happens without an image, with the display off or with
// an empty canvas.
void ShowLayerImage(int layer, TPicture* image, int first, int second);
// Shows an image with the current colour pair; for the working image the other visible layers
// are shown first, beneath it. A hidden current layer shows only the others.
void ShowImage(TPicture* image);
// Sets the colour pair (first, second), then shows the image.
void ShowWith(TPicture* image, int first, int second);
// The whole picture again: working image and selection, each in its colour.
void Redraw();

int ReditRedraw(void* handle);
int ReditHighlightRedraw(void* handle);
int ReditForegroundRedraw(void* handle);
int ReditFunction(void* handle);
int ReditColor(void* handle);
int ReditZoom(void* handle);
int ReditLayerZoom(void* handle);
int ReditLayer(void* handle);
int ReditZoomSelection(void* handle);
