// The start and end of every command of the plug-in: modal commands take the document-activation
// lock afresh; guarded (transparent) commands refuse to nest in one another.
#pragma once

extern int ModalCommandRunning;
extern int TransparentCommandRunning;
extern int NestedCommandRefused;

void CommandPrologue();
// 1 when the command may run; 0 when it is refused because a guarded command runs already.
int TransparentCommandGuard();
// Run when the host reports the end, cancellation or failure of a command.
void CommandEpilogue();
int IsCommandRunning();

// Host commands nest: a command of the plug-in may type host commands, and a transparent command
// may start inside another command. The host's start and end notifications are counted so that
// the epilogue runs only for a command whose prologue or guard ran, not for the host commands it
// typed. HostCommandEnds answers whether the ending command is such a one.
void HostCommandWillStart();
bool HostCommandEnds();
// 1 while a host command runs: a command function called outside one (through the
// invoke-function message) gets no end notification and ends itself when it returns.
int InsideHostCommand();
