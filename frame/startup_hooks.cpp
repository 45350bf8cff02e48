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

std::vector<StartupStep>& LastDrawingHooks() {
  static std::vector<StartupStep> hooks;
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

bool RegisterLastDrawingUnloadHook(StartupStep step) {
  LastDrawingHooks().push_back(step);
  return true;
}

void RunLastDrawingUnloadHooks() {
  for (const StartupStep step : LastDrawingHooks()) step();
}
