// The command functions the command table's rows call, made from a command's handler by the
// folder that defines it (see frame/command_table.h, RegisterCommandFunction).
#pragma once

#include "frame/command_outcome.h"
#include "frame/command_prologue.h"
#include "frame/command_undo_scope.h"
#include "platform/host/editor/lisp.h"

// The handler, with the undo of the change before kept when it changes nothing.
template <int (*Handler)()>
int RunKeepingUndo() {
  const CommandUndoScope scope;
  return Handler();
}

// No LISP value, the prologue, then the handler. The host's end notification runs the epilogue;
// a command called outside a host command has none and ends when its function returns. A handler
// that answers 0 did not do its job (it said why), and so did one during which a failure was
// noted (frame/command_outcome.h): the host hears RTERROR, so that a script run reports the
// failure in its status.
template <int (*Handler)()>
int ModalCommand() {
  zcedRetVoid();
  const int hosted = InsideHostCommand();
  const CommandOutcome outcome;
  CommandPrologue();
  const int done = RunKeepingUndo<Handler>();
  if (!hosted) CommandEpilogue();
  return outcome.hostAnswer(done);
}

// The same with the transparent commands' guard in place of the prologue: the handler runs only
// when the guard lets it start.
template <int (*Handler)()>
int GuardedCommand() {
  zcedRetVoid();
  const int hosted = InsideHostCommand();
  const CommandOutcome outcome;
  const int started = TransparentCommandGuard();
  const int done = started ? RunKeepingUndo<Handler>() : 0;
  if (!hosted) CommandEpilogue();
  return outcome.hostAnswer(done);
}
