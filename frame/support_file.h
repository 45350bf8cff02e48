// Support files (prompt files, configuration, dialogs) found on the host's search path.
#pragma once

#include <string>

// Finds the named file; on success (RTNORM) `path` holds its full path as this system's file
// functions take it. Other answers are the host's.
int jov_FindFile(const char* name, std::string& path);
