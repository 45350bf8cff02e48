// Every de-segmentation pass the recognition drivers call, in one include: each works on the
// current vector database.
#pragma once

#include "raster/cr2vlib/alignment_promotion.h"
#include "raster/cr2vlib/cad_deseg_drivers.h"
#include "raster/cr2vlib/cad_post_passes.h"
#include "raster/cr2vlib/direction_snapping.h"
#include "raster/cr2vlib/hole_filling.h"
#include "raster/cr2vlib/junction_processing.h"
#include "raster/cr2vlib/map_deseg_drivers.h"
