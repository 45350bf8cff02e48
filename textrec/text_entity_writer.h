// The writer that receives the strings of a text recognition run and makes them TEXT entities
// of the drawing.
#pragma once

#include "raster/picture/geometry/geo_records.h"

// The recognition run's string callback, called once per orientation pass: every non-empty string
// becomes a TEXT entity at its corner, with its height and the pass's orientation as rotation, on
// the current layer in the layer's colour. The heights and corners are turned into drawing units
// in place. The run ignores any answer, so there is none.
void WriteRecognizedText(int count, char** strings, double* heights, geoPoint* corners,
                         int orientation, int first);

// The number of TEXT entities the writer made since the count was last reset.
int RecognizedTextCount();
void ResetRecognizedTextCount();
