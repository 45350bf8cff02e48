#include "image/command_calls.h"

namespace {

// Constant-initialised, so it is empty before any registering constant runs.
constinit EditingCommandCalls registered = {nullptr, nullptr, nullptr};

}  // namespace

bool RegisterEditingCommandCalls(const EditingCommandCalls& calls) {
  registered = calls;
  return true;
}

int AttachRasterSnapReactor() {
  return registered.attachSnapReactor != nullptr ? registered.attachSnapReactor() : 0;
}

int DetachRasterSnapReactor() {
  return registered.detachSnapReactor != nullptr ? registered.detachSnapReactor() : 1;
}

int CreateNewImage() { return registered.createImage != nullptr ? registered.createImage() : 0; }
