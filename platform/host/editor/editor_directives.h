// The script directives of the runtime and the editor: answers for boxes and dialogs, system
// variables, LISP calls, command refusals, support folders, notes, and the state dumps.
#pragma once

namespace jovhost {
// Adds them to the directive table (once; later calls change nothing).
void RegisterEditorDirectives();
}  // namespace jovhost
