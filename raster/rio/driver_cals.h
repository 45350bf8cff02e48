// Format id 6, CALS Type I: sixteen 128-byte text records (document ids, raster type,
// orientation, pixel counts, density, notes), then one page of Group 4 coding, most significant
// bit first. The reader keeps the document texts in the control block's CALS fields and, whole,
// in a "Cals" extension block, so that a page read and written again keeps its header texts.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioCalsDriver;
