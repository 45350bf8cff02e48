#include "frame/command_prologue.h"

#include <vector>

#include "frame/document_activation.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"

int ModalCommandRunning = 0;
int TransparentCommandRunning = 0;
int NestedCommandRefused = 0;

namespace {

int hostCommandDepth = 0;
// The nesting depths of the host commands whose prologue or guard ran, innermost last.
std::vector<int> startedDepths;

void NoteStart(bool modal) {
  if (hostCommandDepth == 0) return;  // not started as a host command: no end will come
  if (modal) {
    while (!startedDepths.empty() && startedDepths.back() >= hostCommandDepth) {
      startedDepths.pop_back();
    }
  }
  startedDepths.push_back(hostCommandDepth);
}

}  // namespace

void HostCommandWillStart() { ++hostCommandDepth; }

int InsideHostCommand() { return hostCommandDepth > 0 ? 1 : 0; }

bool HostCommandEnds() {
  const bool started = !startedDepths.empty() && startedDepths.back() == hostCommandDepth;
  if (started) startedDepths.pop_back();
  if (hostCommandDepth > 0) --hostCommandDepth;
  return started;
}

void CommandPrologue() {
  ModalCommandRunning = 1;
  TransparentCommandRunning = 0;
  NestedCommandRefused = 0;
  NoteStart(true);
  ResetActivationNesting();
  LockDocumentActivation();
}

int TransparentCommandGuard() {
  NoteStart(false);
  if (TransparentCommandRunning == 1) {
    zcutPrintf(L"  %s\n>>", PromptText(prompt::kGuardedCommandRunning));
    NestedCommandRefused = 1;
    return 0;
  }
  TransparentCommandRunning = 1;
  NestedCommandRefused = 0;
  LockDocumentActivation();
  return 1;
}

void CommandEpilogue() {
  if (TransparentCommandRunning == 1) {
    if (NestedCommandRefused == 1) {
      // The command ending is the refused nested one; the outer one still runs.
      NestedCommandRefused = 0;
    } else {
      TransparentCommandRunning = 0;
      UnlockDocumentActivation();
    }
  } else if (ModalCommandRunning == 1) {
    NestedCommandRefused = 0;
    ModalCommandRunning = 0;
    UnlockDocumentActivation();
  }
}

int IsCommandRunning() { return ModalCommandRunning; }
