#include "raster/rio/driver_table.h"

#include "raster/rio/driver_g3.h"
#include "raster/rio/driver_g4.h"
#include "raster/rio/driver_native.h"
#include "raster/rio/driver_runlist.h"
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
    &rioPlaceholderDriver,      // 6
    &rioPlaceholderDriver,      // 7
    &rioPlaceholderDriver,      // 8
    &rioPlaceholderDriver,      // 9
    &rioPlaceholderDriver,      // 10
    &rioPlaceholderDriver,      // 11
    &rioPlaceholderDriver,      // 12
    &rioPlaceholderDriver,      // 13
    &rioPlaceholderDriver,      // 14
    &rioPlaceholderDriver,      // 15
    &rioPlaceholderDriver,      // 16
    &rioPlaceholderDriver,      // 17
    &rioPlaceholderDriver,      // 18
    &rioPlaceholderDriver,      // 19
    &rioPlaceholderDriver,      // 20
    &rioPlaceholderDriver,      // 21
    &rioPlaceholderDriver,      // 22
    &rioPlaceholderDriver,      // 23
    &rioPlaceholderDriver,      // 24
    &rioPlaceholderDriver,      // 25
    &rioPlaceholderDriver,      // 26
    &rioPlaceholderDriver,      // 27
    &rioPlaceholderDriver,      // 28
    &rioPlaceholderDriver,      // 29
    &rioPlaceholderDriver,      // 30
    &rioPlaceholderDriver,      // 31
    &rioPlaceholderDriver,      // 32
    &rioPlaceholderDriver,      // 33
    &rioPlaceholderDriver,      // 34
    &rioPlaceholderDriver,      // 35
};

}  // namespace

const RasterFormatDriver& rioFormatDriver(int format) {
  if (format < 0 || format > kRioLastFormat) return rioPlaceholderDriver;
  return *kDrivers[format];
}

int rioNotImplemented(RCB* rcb) { return rioRecordStatus(rcb, kRioNotImplemented); }

int rioNothingToDo(RCB*) { return 0; }
