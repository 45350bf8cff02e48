// The command functions the command table's rows call, made from a command's handler by the
// folder that defines it (see frame/command_table.h, RegisterCommandFunction).
#pragma once

#include "frame/command_prologue.h"
#include "platform/host/editor/lisp.h"

// No LISP value, the prologue, then the handler, whose answer is ignored. The host's end
// notification runs the epilogue; a command called outside a host command has none and ends when
// its function returns.
template <int (*Handler)()>
int ModalCommand() {
  zcedRetVoid();
  const int hosted = InsideHostCommand();
  CommandPrologue();
  Handler();
  if (!hosted) CommandEpilogue();
  return 1;
}

// The same with the transparent commands' guard in place of the prologue: the handler runs only
// when the guard lets it start.
template <int (*Handler)()>
int GuardedCommand() {
  zcedRetVoid();
  const int hosted = InsideHostCommand();
  const int started = TransparentCommandGuard();
  if (started) Handler();
  if (!hosted) CommandEpilogue();
  return 1;
}
