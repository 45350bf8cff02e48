#include "raster/textrec/ragged_edges.h"

#include "raster/picture/ragged_edges.h"

int textSmoothRaggedEdges(TPicture* picture) { return SmoothRaggedEdges(picture); }
