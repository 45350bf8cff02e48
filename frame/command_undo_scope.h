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
