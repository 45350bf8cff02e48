// The plug-in as the host loads it, with the scripted raster object snap in the engine, for the
// raster snap scripts. The process takes its C locale from the environment, as a desktop program
// may, so the scripts can show that typed points keep their decimal point. Locales made in the
// build tree are named by JOV_SNAP_LOCALES (set as LOCPATH only here: libraries loaded with the
// host would read it too).
#include <clocale>
#include <cstdlib>

#include "frame/life_cycle.h"
#include "tests/snaps/scripted_raster_snap.h"

extern "C" __attribute__((visibility("default"))) int zcrxEntryPoint(int message, void* appId) {
  if (message == 1) {
    if (const char* locales = std::getenv("JOV_SNAP_LOCALES")) setenv("LOCPATH", locales, 1);
    std::setlocale(LC_ALL, "");
  }
  const int answer = HandleHostMessage(message, appId);
  // After the plug-in's start, which installs the engine's own snap.
  if (message == 1) InstallScriptedRasterSnap();
  if (message == 2) std::setlocale(LC_ALL, "C");
  return answer;
}

extern "C" __attribute__((visibility("default"))) int zcrxGetApiVersion() { return 0x7e90000; }
