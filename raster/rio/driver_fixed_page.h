// Format id 30, read only: an uncompressed page of one of two fixed sizes behind a header known
// only by its length. Bytes 839 and 840 both 0xFF mark the large page (6976 x 4524, pixels from
// byte 869), anything else the small one (6736 x 4500, pixels from byte 839). Rows follow one
// another as packed bytes; no resolution is stored.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioFixedPageDriver;
