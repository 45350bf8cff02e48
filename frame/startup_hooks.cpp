#include "frame/startup_hooks.h"

#include <vector>

namespace {

struct StartupHook {
  StartupStep start;
  StartupStep unload;
};

// Made on first use: the registering constants run during static initialisation, in no fixed
// order across files.
std::vector<StartupHook>& Hooks() {
  static std::vector<StartupHook> hooks;
  return hooks;
}

}  // namespace

bool RegisterStartupHook(StartupStep start, StartupStep unload) {
  Hooks().push_back({start, unload});
  return true;
}

void RunStartupHooks() {
  for (const StartupHook& hook : Hooks()) {
    if (hook.start != nullptr) hook.start();
  }
}

void RunUnloadHooks() {
  for (const StartupHook& hook : Hooks()) {
    if (hook.unload != nullptr) hook.unload();
  }
}
