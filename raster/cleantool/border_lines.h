// Which of the lines the crease analysis found are the scan's border and which are the page's
// own: a border line runs along the page edge of its third, with nothing of the page beyond it.
#pragma once

#include "raster/cleantool/active_area.h"

// Every line candidate that is not the gutter and does not lie in the border band (a horizontal
// line in the middle third, a vertical one in the middle third, or a line with content of the
// page between it and the image edge) is marked rejected: it stays in the page whole and does
// not bound the active area.
void KeepPageLines(PageContext* context, const CreaseStrip* gutter);
