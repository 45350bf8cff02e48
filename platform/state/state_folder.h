// The per-user folder for diagnostic files that the system writes on its own (failure logs and
// the like), in place of the fixed folders and the current directory a desktop host would use.
#pragma once

#include <cstdio>
#include <string>

// The folder, created when missing: $JOV_STATE_DIR when set (tests point it elsewhere), else
// $XDG_STATE_HOME/jovrast, else ~/.local/state/jovrast; when none of these can be made, a folder
// of this user's own in the temporary directory. Empty when even that fails.
std::string StateFolderPath();

// Opens the named file in the state folder with the fopen mode; null when it cannot be opened.
std::FILE* OpenStateFile(const char* name, const char* mode);
