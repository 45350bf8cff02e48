#include "frame/command_undo_scope.h"

#include "raster/rastedit/command_undo.h"

namespace {

int ScopeDepth = 0;

}  // namespace

CommandUndoScope::CommandUndoScope() : outermost_(ScopeDepth++ == 0) {
  if (outermost_) ReditSetUndoAside();
}

CommandUndoScope::~CommandUndoScope() {
  --ScopeDepth;
  if (outermost_) ReditEndCommandUndo();
}
