#include "frame/command_outcome.h"

#include "platform/host/database/resbuf.h"
#include "platform/host/runtime/editor_reactor.h"

namespace {

bool CommandRunning = false;
bool CommandFailed = false;

}  // namespace

void NoteCommandFailure() {
  if (CommandRunning) {
    CommandFailed = true;
  } else if (ZcEditor* editor = zcedEditor()) {
    editor->reportStepFailed();
  }
}

CommandOutcome::CommandOutcome() : outerFailed_(CommandFailed), outerRunning_(CommandRunning) {
  CommandRunning = true;
  CommandFailed = false;
}

CommandOutcome::~CommandOutcome() {
  CommandRunning = outerRunning_;
  CommandFailed = outerFailed_;
}

int CommandOutcome::hostAnswer(int handlerAnswer) const {
  return handlerAnswer != 0 && !CommandFailed ? RTNORM : RTERROR;
}
