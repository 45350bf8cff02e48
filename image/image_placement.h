// Where the current image lies in the drawing, and the view over all open images.
#pragma once

// Places the current image with its lower-left corner at the drawing point: its record's size,
// resolution, rectangle and insertion, and the engine layer's insertion; the engine's status.
int PlaceImage(double x, double y);
// PlaceImage, then ZoomToAllImages.
int PlaceImageAndZoom(double x, double y);
// Zooms the view to hold every open image.
void ZoomToAllImages();
// The engine's extent of the current image's black pixels in drawing coordinates, on one line
// (nothing without a resolution or black pixels).
void PrintImageExtents();
