// The writer that receives the strings of a text recognition run and makes them TEXT entities
// of the drawing.
#pragma once

#include "raster/picture/geometry/geo_records.h"

// The recognition run's string callback, called once per orientation pass: every non-empty string
// becomes a TEXT entity at its corner, with its height and the pass's orientation as rotation, on
// the current layer in the layer's colour. The heights and corners are turned into drawing units
// in place. A string the drawing refused is emptied, so that the run leaves its characters in
// the image.
void WriteRecognizedText(int count, char** strings, double* heights, geoPoint* corners,
                         int orientation, int first);

// The number of TEXT entities the writer made, and of strings the drawing refused, since the
// counts were last reset.
int RecognizedTextCount();
int RefusedTextCount();
void ResetRecognizedTextCount();
