#include "frame/command_undo_scope.h"

#include "frame/command_prologue.h"
#include "raster/rastedit/command_undo.h"

namespace {

int ScopeDepth = 0;
unsigned long long UserSteps = 0;

// A step counts when nothing the user started runs around it.
void NoteStepUnlessNested() {
  if (InsideHostCommand() == 0 && ScopeDepth == 0) ++UserSteps;
}

}  // namespace

CommandUndoScope::CommandUndoScope() : outermost_(ScopeDepth == 0) {
  NoteStepUnlessNested();
  ++ScopeDepth;
  if (outermost_) ReditSetUndoAside();
}

CommandUndoScope::~CommandUndoScope() {
  --ScopeDepth;
  if (outermost_) ReditEndCommandUndo();
}

unsigned long long UserStepCount() { return UserSteps; }

void NoteHostCommandStarts() { NoteStepUnlessNested(); }

void NoteSaveStarts() { NoteStepUnlessNested(); }
