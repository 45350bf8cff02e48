// Small file and path operations: existence, removal, joining, and names that do not exist yet.
// Paths are wide texts; '/' and '\' both separate folders, and folders are written with '/'.
#pragma once

#include <string>

// The absolute folder of the module this code was loaded from (the plug-in, or the program that
// links it); its help file and sibling programs are looked for there only. Empty when unknown.
std::wstring PluginFolder();

// 1 when the path exists.
int FileExists(const std::wstring& path);
// 1 when the file did not exist or was removed, else 0.
int RemoveFileIfExists(const std::wstring& path);

// The concatenation of the four parts of SplitPath.
std::wstring JoinPath(const std::wstring& drive, const std::wstring& folder,
                      const std::wstring& name, const std::wstring& extension);
// Cuts the path after its last '\', or after its last '/' when it has no '\'; unchanged when it
// has neither.
std::wstring TruncateToFolder(const std::wstring& path);

// A new, empty file for a temporary image, named "image" + a counter + a unique part + "." +
// extension in the per-user state folder (the default folder when that cannot be had). 1 with
// its path; 0 when the counter is used up (9999 names a process) or no file can be made.
int MakeTempImagePath(std::wstring& path, const std::wstring& extension,
                      const std::wstring& defaultFolder);
// The first of "<prefix>jov1.tif" ... "<prefix>jov9998.tif" that does not exist, created empty so
// that the name stays ours; it replaces the prefix. 0 when none could be made.
int MakeUniqueTifName(std::wstring& prefix);
// When the path exists, the text from its name's last '.' (or its end) becomes "N.extension" for
// the first N of 1..9998 whose path does not exist (9998 when all do). Otherwise unchanged.
void MakeUniqueNumberedPath(std::wstring& path, const std::wstring& extension);

// Two numbers above 0 on either side of the first of the separator characters ("300x200" with
// "xX"): 1 with both written; 0, writing nothing, when there is no separator or either number is
// missing, not finite or not above 0.
int ParsePositivePair(double& first, double& second, const wchar_t* text,
                      const wchar_t* separators);

// Appends "A : B" as a line to the diagnostic file debugJovARX.txt of the per-user state folder
// (UTF-8). 1 when written, 0 when the file cannot be opened.
int DebugLog(const wchar_t* a, const wchar_t* b);
