// The two functions the host looks up in the plug-in module.
#include "frame/life_cycle.h"

extern "C" __attribute__((visibility("default"))) int zcrxEntryPoint(int message, void* appId) {
  return HandleHostMessage(message, appId);
}

extern "C" __attribute__((visibility("default"))) int zcrxGetApiVersion() {
  return 0x7e90000;
}
