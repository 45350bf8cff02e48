// The recognition run behind the engine's text conversion: characters found, classified,
// verified, ordered into strings per orientation and handed to the record's callback.
#pragma once

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/redit_records.h"

// Receives the strings of one orientation: (count, strings, heights, corners, orientation,
// first call of the run). With count 0 the arrays are null; they are valid during the call only.
// The callback empties (a 0 first byte) each string it could not write: its characters are not
// taken out of the picture.
using TextStringsCallback = void (*)(int count, char** strings, double* heights, geoPoint* corners,
                                     int orientation, int first);

// Consumes the picture's black pixels. 1 done, the picture then holding the pixels of the
// characters that stand in the strings handed to the callback, grown by a pixel each way (so that
// they cover whatever the smoothing of ragged edges took off or the joining of pieces left
// between them); 0 failed (the error stored) or cancelled, the picture then holding the pixels of
// the characters of the strings the callback had already taken (none when it took none).
int textConvert(TPicture* picture, const reditTextConvert* record);
