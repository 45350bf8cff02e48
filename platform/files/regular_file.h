// Whether a name read as an outside file is a regular file. Opening a pipe blocks until another
// program writes into it, and a device may never end, so every reader of a file the user or a
// drawing names asks this first and refuses anything else as it refuses a missing file.
#pragma once

// True for a regular file, also behind symbolic links; false for a pipe, folder, device or
// socket, and for a name that does not exist.
bool IsRegularFile(const char* name);
