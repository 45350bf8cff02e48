#include "frame/text_config_calls.h"

namespace {

int IgnoreEntry(const wchar_t*) { return 0; }
const wchar_t* IgnoreDictionary(const wchar_t*) { return nullptr; }
void IgnoreNames(wchar_t**) {}

// Constant-initialised, so it is in place before any registering constant runs.
constinit TextConfigCalls registered = {IgnoreEntry, IgnoreEntry, IgnoreDictionary, IgnoreNames};

}  // namespace

bool RegisterTextConfigCalls(const TextConfigCalls& calls) {
  registered = calls;
  return true;
}

const TextConfigCalls& RegisteredTextConfigCalls() { return registered; }
