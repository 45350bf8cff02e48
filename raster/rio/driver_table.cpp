/*
 * Maps a format id to the driver that handles it. The array is indexed by the id itself, so the
 * order of its entries is the mapping, and several ids may point at one driver, which then tells
 * them apart by the format fields of the control block. rioFormatDriver is the way in, and the two
 * small functions at the end are shared fillers for driver slots.
 */
#include "raster/rio/driver_table.h"

#include "raster/rio/driver_b4.h"
#include "raster/rio/driver_block256.h"
#include "raster/rio/driver_c4.h"
#include "raster/rio/driver_calcomp.h"
#include "raster/rio/driver_cals.h"
#include "raster/rio/driver_chunked_tiles.h"
#include "raster/rio/driver_control_sequence.h"
#include "raster/rio/driver_di.h"
#include "raster/rio/driver_filenet.h"
#include "raster/rio/driver_fixed_page.h"
#include "raster/rio/driver_g3.h"
#include "raster/rio/driver_g4.h"
#include "raster/rio/driver_hp_raster.h"
#include "raster/rio/driver_hpgl2.h"
#include "raster/rio/driver_jdl.h"
#include "raster/rio/driver_native.h"
#include "raster/rio/driver_pcx.h"
#include "raster/rio/driver_plotter_runs.h"
#include "raster/rio/driver_postscript.h"
#include "raster/rio/driver_rg_rle.h"
#include "raster/rio/driver_runlist.h"
#include "raster/rio/driver_tiff.h"
#include "raster/rio/driver_versatec.h"
#include "raster/rio/status.h"

namespace {

// Index = format id. Ids whose driver is not part of the library yet refuse every operation
// with -16, as id 2 does.
const RasterFormatDriver* const kDrivers[kRioLastFormat + 1] = {
    &rioPlaceholderDriver,      // 0: no format
    &rioRunListDriver,          // 1
    &rioPlaceholderDriver,      // 2
    &rioNativeRunLengthDriver,  // 3
    &rioNativeG3Driver,         // 4
    &rioNativeG4Driver,         // 5
    &rioCalsDriver,             // 6
    &rioPlotterRunsDriver,      // 7
    &rioRtlDriver,              // 8
    &rioPostScriptDriver,       // 9
    &rioTiffDriver,             // 10
    &rioJdlExpressDriver,       // 11
    &rioCalCompDriver,          // 12
    &rioDiDriver,               // 13
    &rioPclDriver,              // 14
    &rioTiffDriver,             // 15
    &rioVersatecDriver,         // 16
    &rioTiffDriver,             // 17
    &rioPlotterRunsDriver,      // 18
    &rioRtlDriver,              // 19
    &rioPcxDriver,              // 20
    &rioRasterGraphicsRleDriver,  // 21
    &rioTiffDriver,             // 22
    &rioTiffDriver,             // 23
    &rioPlotterRunsDriver,      // 24
    &rioFilenetDriver,          // 25
    &rioFilenetDriver,          // 26
    &rioTiffDriver,             // 27
    &rioJdl4000Driver,          // 28
    &rioHpgl2Driver,            // 29
    &rioFixedPageDriver,        // 30
    &rioBlockHeaderDriver,      // 31
    &rioC4Driver,               // 32
    &rioB4Driver,               // 33
    &rioControlSequenceDriver,  // 34
    &rioChunkedTilesDriver,     // 35
};

}  // namespace

// The range test comes before the indexing, so a negative or too large id gets the placeholder
// instead of reading outside the array. Raising kRioLastFormat without adding an entry would leave
// a null pointer that is dereferenced here.
const RasterFormatDriver& rioFormatDriver(int format) {
  if (format < 0 || format > kRioLastFormat) return rioPlaceholderDriver;
  return *kDrivers[format];
}

// Records the refusal on the control block as well as returning it, so it fits slots whose call is
// an error, while rioNothingToDo fits steps a format can do without.
int rioNotImplemented(RCB* rcb) { return rioRecordStatus(rcb, kRioNotImplemented); }

int rioNothingToDo(RCB*) { return 0; }
