// The plug-in as the host loads it, with the scripted raster object snap in the engine, for the
// raster snap scripts. The process takes its C locale from the environment, as a desktop program
// may, so the scripts can show that typed points keep their decimal point.
#include <clocale>

#include "frame/life_cycle.h"
#include "tests/snaps/scripted_raster_snap.h"

extern "C" __attribute__((visibility("default"))) int zcrxEntryPoint(int message, void* appId) {
  if (message == 1) {
    std::setlocale(LC_ALL, "");
    InstallScriptedRasterSnap();
  }
  return HandleHostMessage(message, appId);
}

extern "C" __attribute__((visibility("default"))) int zcrxGetApiVersion() { return 0x7e90000; }
