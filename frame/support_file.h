// Support files (prompt files, configuration, dialogs) found on the host's search path.
#pragma once

#include <cstddef>
#include <string>

// Finds the named file; on success (RTNORM) `path` holds its full path as this system's file
// functions take it. Other answers are the host's.
int jov_FindFile(const char* name, std::string& path);

// The host's search for a support file: the full path into the buffer of `size` characters.
// Answers the host's status (RTNORM when found).
int FindSupportFile(const wchar_t* name, wchar_t* buffer, std::size_t size);

// Opens the file with the shell's default verb (a program starts); the shell's answer, 0 when it
// could not (errno then says why).
int ShellOpenFile(const wchar_t* path);
