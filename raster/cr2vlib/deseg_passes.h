// The de-segmentation passes that the recognition drivers call but that this library does not
// hold yet. Each one works on the current database and, until the pass itself is built here in
// its place, leaves the database exactly as it finds it.
#pragma once

#include "raster/cr2vlib/alignment_promotion.h"
#include "raster/cr2vlib/cad_deseg_drivers.h"
#include "raster/cr2vlib/cad_post_passes.h"
#include "raster/cr2vlib/direction_snapping.h"
#include "raster/cr2vlib/hole_filling.h"
#include "raster/cr2vlib/junction_processing.h"
#include "raster/cr2vlib/map_deseg_drivers.h"
