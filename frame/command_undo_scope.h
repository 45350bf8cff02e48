// Keeps the undo of the image across a command that changes nothing: the engine's journals of the
// change before are set aside while the outermost command of the plug-in runs and come back when
// it leaves the pictures as they were (raster/rastedit/command_undo.h). A command that nests in
// another (a transparent one) leaves it to the outer command.
#pragma once

class CommandUndoScope {
 public:
  CommandUndoScope();
  ~CommandUndoScope();
  CommandUndoScope(const CommandUndoScope&) = delete;
  CommandUndoScope& operator=(const CommandUndoScope&) = delete;

 private:
  bool outermost_;
};

// The steps the user takes, counted as they start: every command typed (the host's or the
// plug-in's), a command function called outside a host command, and a drawing save. What a
// command starts inside itself is part of it. JUNDO brings back the change it took back only
// when the user's step right before it was that JUNDO.
unsigned long long UserStepCount();
// A host command starts (called before the host's command depth grows).
void NoteHostCommandStarts();
// A drawing save starts.
void NoteSaveStarts();
