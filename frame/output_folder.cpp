/*
 * Decides where output files go and finds free names for them. MakeUniqueOutputPath asks
 * ChooseOutputFolder for a folder, which prefers the drawing's own folder if a probe file can be
 * created there and otherwise takes the user folder kept in the current image record. When that
 * recorded folder is not accessible, it is replaced by one created below the personal documents
 * folder. OutputFolderState remembers a successful probe, so call OutputFolderInit before the
 * first choice. Paths stay wide here and are converted by FileSystemPath just before file calls.
 */
#include "frame/output_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/paths.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/sysvars.h"

namespace {

constexpr std::size_t kExtensionMax = 10;
constexpr std::size_t kFolderFieldMax = 1024;
constexpr int kOutputNameLimit = 100;

bool IsSeparator(wchar_t character) { return character == L'/' || character == L'\\'; }

// An empty folder stays empty; adding a slash would turn it into the file system root.
std::wstring WithSeparator(std::wstring folder) {
  if (!folder.empty() && !IsSeparator(folder.back())) folder.push_back(L'/');
  return folder;
}

// The field holds 1024 characters with its terminator, so 1023 is the longest folder accepted. A
// refused folder leaves the record unchanged rather than storing a cut path.
bool SetRecordOutputFolder(const std::wstring& folder) {
  if (folder.empty() || folder.size() >= kFolderFieldMax) return false;
  CopyField(CurrentImageRecord->outputFolder, folder.c_str());
  return true;
}

}  // namespace

// The one place that decides how a drawing's wide path becomes a path of the file functions.
std::string FileSystemPath(const std::wstring& path) { return jovhost::WideToPathBytes(path); }

// Splits after the last separator of either kind, then at the last dot of the remainder, so dots
// in folder names do not count. "C:\a.b\plan.v2.tif" gives folder "C:/a.b/", name "plan.v2" and
// extension ".tif". The extension keeps its dot and at most 10 characters including it; anything
// longer is dropped, not left in the name.
PathParts SplitPath(const std::wstring& path) {
  PathParts parts;
  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) nameStart = i + 1;
  }
  parts.folder = path.substr(0, nameStart);
  for (wchar_t& character : parts.folder) {
    if (IsSeparator(character)) character = L'/';
  }
  std::wstring last = path.substr(nameStart);
  const std::size_t dot = last.rfind(L'.');
  if (dot != std::wstring::npos) {
    parts.extension = last.substr(dot, kExtensionMax);
    last.resize(dot);
  }
  parts.name = last;
  return parts;
}

// An empty path and a bare drive such as "C:" count as existing without asking the file system.
// Trailing separators are stripped, but a lone "/" is kept so that the root can still be tested.
int FolderExists(const std::wstring& drive, const std::wstring& folder) {
  std::wstring joined = drive + folder;
  if (joined.empty()) return 1;
  if (joined.size() == 2 && joined[1] == L':') return 1;
  while (joined.size() > 1 && IsSeparator(joined.back())) joined.pop_back();
  std::error_code error;
  return std::filesystem::is_directory(FileSystemPath(joined), error) ? 1 : 0;
}

// Also works for folders, which is how UserOutputFolder uses it; a null or empty path answers 0.
int IsFileReadWrite(const wchar_t* path) {
  if (path == nullptr || path[0] == 0) return 0;
  return access(FileSystemPath(path).c_str(), R_OK | W_OK) == 0 ? 1 : 0;
}

int IsFileReadable(const wchar_t* path) {
  if (path == nullptr || path[0] == 0) return 0;
  return access(FileSystemPath(path).c_str(), R_OK) == 0 ? 1 : 0;
}

// XDG_DOCUMENTS_DIR wins over HOME, and an empty variable counts as unset. The folder is created
// if needed, and the directory test afterwards decides the result; the output is written only on
// success.
int PersonalFolder(std::wstring& folder) {
  std::string path;
  if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents) {
    path = documents;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    path = std::string(home) + "/Documents";
  } else {
    return 0;
  }
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (!std::filesystem::is_directory(path, error)) return 0;
  folder = jovhost::Utf8ToWide(path);
  return 1;
}

int CreateFolderPath(const std::wstring& folder) {
  std::error_code error;
  std::filesystem::create_directories(FileSystemPath(folder), error);
  if (error) {
    // The error code reports failure without throwing, so it is copied to errno, where a caller
    // can still find the reason.
    errno = error.value();
    return 0;
  }
  return std::filesystem::is_directory(FileSystemPath(folder), error) ? 1 : 0;
}

int UserDataFolderPath(std::wstring& folder) {
  std::wstring personal;
  if (!PersonalFolder(personal)) return 0;
  // Set before the folder is created, so on failure the caller can still print the path that was
  // tried.
  folder = WithSeparator(personal) + L"JOV/MOVA/" + PromptText(prompt::kRasterFolderName) + L"/" +
           PromptText(prompt::kOutputFolderName);
  return CreateFolderPath(folder);
}

int SetOutputFolderToUserFolder() {
  std::wstring folder;
  if (!UserDataFolderPath(folder)) {
    PrintLastSystemError();
    zcutPrintf(L"%s\n", folder.c_str());
    return 0;
  }
  return SetRecordOutputFolder(WithSeparator(folder)) ? 1 : 0;
}

int SetOutputFolderToDrawingFolder() {
  OutputFolderState state;
  std::wstring folder;
  return DrawingFolder(state, folder) != 0 && SetRecordOutputFolder(folder) ? 1 : 0;
}

void OutputFolderInit(OutputFolderState& state) { state.drawingFolderWritable = 0; }

void OutputFolderDone(OutputFolderState&) {}

// Answers the length of the folder, so 0 stands for both a failed read and an empty prefix. The
// returned string belongs to the caller and is freed after copying.
int DrawingFolder(OutputFolderState&, std::wstring& folder) {
  folder.clear();
  resbuf value{};
  if (zcedGetVar(L"DWGPREFIX", &value) != RTNORM) return 0;
  if (value.restype != RTSTR) return 0;
  if (value.resval.rstring != nullptr) folder = value.resval.rstring;
  std::free(value.resval.rstring);
  return static_cast<int>(folder.size());
}

int UserOutputFolder(OutputFolderState&, std::wstring& folder) {
  if (!IsFileReadWrite(CurrentImageRecord->outputFolder)) SetOutputFolderToUserFolder();
  folder = CurrentImageRecord->outputFolder;
  return static_cast<int>(folder.size());
}

int ProbeFolderWritable(OutputFolderState&, const std::wstring& folder) {
  // A unique name of our own: an existing file of the user's is never taken for the probe.
  std::string probe = FileSystemPath(WithSeparator(folder)) + "gxytest.XXXXXX";
  // mkstemp replaces the six X characters in the buffer itself, so the removal below uses the name
  // actually created.
  const int descriptor = mkstemp(probe.data());
  if (descriptor < 0) return 0;
  close(descriptor);
  std::remove(probe.c_str());
  return 1;
}

// The drawing folder is probed until one probe succeeds; from then on the flag in the state skips
// the test. A failed probe clears the folder, which leads to the user folder below, and is
// repeated at the next call.
int ChooseOutputFolder(OutputFolderState& state, std::wstring& folder, bool userFolderOnly) {
  folder.clear();
  if (!userFolderOnly && DrawingFolder(state, folder) != 0 && !state.drawingFolderWritable) {
    if (ProbeFolderWritable(state, folder)) {
      state.drawingFolderWritable = 1;
    } else {
      folder.clear();
    }
  }
  if (folder.empty()) UserOutputFolder(state, folder);
  return static_cast<int>(folder.size());
}

int OutputPathExists(OutputFolderState&, const std::wstring& path) { return FileExists(path); }

int MakeUniqueOutputPath(OutputFolderState& state, const std::wstring& name,
                         const std::wstring& extension, std::wstring& path, bool userFolderOnly) {
  std::wstring folder;
  if (ChooseOutputFolder(state, folder, userFolderOnly) == 0) return 0;
  folder = WithSeparator(folder);
  // Tries the plain name first, then numbers 1 to 99: "scan.tif", "scan1.tif", up to "scan99.tif".
  // The extension is passed without its dot. If all 100 names are taken, the answer is 0 and the
  // path is left untouched.
  for (int i = 0; i < kOutputNameLimit; ++i) {
    const std::wstring number = i == 0 ? L"" : std::to_wstring(i);
    const std::wstring candidate = folder + name + number + L"." + extension;
    if (!OutputPathExists(state, candidate)) {
      path = candidate;
      return 1;
    }
  }
  return 0;
}
