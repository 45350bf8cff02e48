// The folder that new image files go to, and the path tests the configuration needs for it.
// Paths use '/' on this system; a drive part is always empty.
#pragma once

#include <string>

struct PathParts {
  std::wstring drive;
  std::wstring folder;     // with its trailing separator
  std::wstring name;
  std::wstring extension;  // with its dot, at most 10 characters
};

PathParts SplitPath(const std::wstring& path);
// 1 when the drive and folder joined are empty, or name an existing folder; else 0.
int FolderExists(const std::wstring& drive, const std::wstring& folder);
// 1 when the path is not null and can be read and written.
int IsFileReadWrite(const wchar_t* path);
// 1 when the path names a file this process may read.
int IsFileReadable(const wchar_t* path);
// The user's documents folder ($XDG_DOCUMENTS_DIR, else ~/Documents, created when missing).
int PersonalFolder(std::wstring& folder);

// The current record's output folder becomes the per-user data folder (created when missing) or
// the drawing's folder. 1 when done; 0 leaves it unchanged.
int SetOutputFolderToUserFolder();
int SetOutputFolderToDrawingFolder();

// A wide path as this system's file functions take it (UTF-8).
std::string FileSystemPath(const std::wstring& path);
