// Support files (prompt files, configuration, dialogs) found on the host's search path.
#pragma once

#include <cstddef>
#include <string>

// Finds the named file; on success (RTNORM) `path` holds its full path as this system's file
// functions take it. Other answers are the host's.
int jov_FindFile(const char* name, std::string& path);

// Opens the file with the shell's default verb (a program starts); the shell's answer, 0 when it
// could not (errno then says why).
int ShellOpenFile(const wchar_t* path);
