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

// Drive (always empty), folder up to its last separator (each written as '/'), name, and
// extension from the name's last '.', at most 10 characters with the dot.
PathParts SplitPath(const std::wstring& path);
// 1 when the drive and folder joined are empty or a bare drive ("c:"), or name an existing
// folder; else 0.
int FolderExists(const std::wstring& drive, const std::wstring& folder);
// 1 when the path is not null and can be read and written.
int IsFileReadWrite(const wchar_t* path);
// 1 when the path names a file this process may read.
int IsFileReadable(const wchar_t* path);
// The user's documents folder ($XDG_DOCUMENTS_DIR, else ~/Documents, created when missing).
int PersonalFolder(std::wstring& folder);

// The per-user data folder: the documents folder, then "JOV/MOVA/", main prompt 568, "/" and
// main prompt 1200; created with its parents. 1 with the path; 0 when it cannot be made.
int UserDataFolderPath(std::wstring& folder);
// Creates the folder and its missing parents; 1 when it exists afterwards.
int CreateFolderPath(const std::wstring& folder);

// The current record's output folder becomes the per-user data folder (created when missing) or
// the drawing's folder. 1 when done; 0 leaves it unchanged.
int SetOutputFolderToUserFolder();
int SetOutputFolderToDrawingFolder();

// One batch of output files: remembers that the drawing's folder was found writable, so that it
// is probed once per batch.
struct OutputFolderState {
  int drawingFolderWritable = 0;
};
void OutputFolderInit(OutputFolderState& state);
void OutputFolderDone(OutputFolderState& state);

// The drawing's folder (host variable "DWGPREFIX"); answers its length, 0 when there is none.
int DrawingFolder(OutputFolderState& state, std::wstring& folder);
// The record's output folder, made the per-user data folder first when it cannot be read and
// written; answers its length.
int UserOutputFolder(OutputFolderState& state, std::wstring& folder);
// 1 when a file can be made in the folder: a probe file with a unique name is created there and
// removed again, so nothing is left behind.
int ProbeFolderWritable(OutputFolderState& state, const std::wstring& folder);
// The drawing's folder when it is writable (unless only the user's folder is wanted), else the
// user output folder. Answers the folder's length, 0 when there is none.
int ChooseOutputFolder(OutputFolderState& state, std::wstring& folder, bool userFolderOnly);
int OutputPathExists(OutputFolderState& state, const std::wstring& path);
// A path in the chosen output folder that does not exist yet: NAME.EXT, else NAME1.EXT ...
// NAME99.EXT. 1 with the path, 0 when there is no folder or every name is taken.
int MakeUniqueOutputPath(OutputFolderState& state, const std::wstring& name,
                         const std::wstring& extension, std::wstring& path, bool userFolderOnly);

// A wide path as this system's file functions take it (UTF-8).
std::string FileSystemPath(const std::wstring& path);
