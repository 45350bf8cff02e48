#include "frame/output_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "frame/image_record.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/sysvars.h"

namespace {

constexpr std::size_t kExtensionMax = 10;
constexpr std::size_t kFolderFieldMax = 1024;

bool IsSeparator(wchar_t character) { return character == L'/' || character == L'\\'; }

std::wstring WithSeparator(std::wstring folder) {
  if (!folder.empty() && !IsSeparator(folder.back())) folder.push_back(L'/');
  return folder;
}

bool SetRecordOutputFolder(const std::wstring& folder) {
  if (folder.empty() || folder.size() >= kFolderFieldMax) return false;
  CopyField(CurrentImageRecord->outputFolder, folder.c_str());
  return true;
}

}  // namespace

std::string FileSystemPath(const std::wstring& path) { return jovhost::WideToUtf8(path); }

PathParts SplitPath(const std::wstring& path) {
  PathParts parts;
  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) nameStart = i + 1;
  }
  parts.folder = path.substr(0, nameStart);
  std::wstring last = path.substr(nameStart);
  const std::size_t dot = last.rfind(L'.');
  if (dot != std::wstring::npos) {
    parts.extension = last.substr(dot, kExtensionMax);
    last.resize(dot);
  }
  parts.name = last;
  return parts;
}

int FolderExists(const std::wstring& drive, const std::wstring& folder) {
  std::wstring joined = drive + folder;
  if (joined.empty()) return 1;
  while (joined.size() > 1 && IsSeparator(joined.back())) joined.pop_back();
  std::error_code error;
  return std::filesystem::is_directory(FileSystemPath(joined), error) ? 1 : 0;
}

int IsFileReadWrite(const wchar_t* path) {
  if (path == nullptr || path[0] == 0) return 0;
  return access(FileSystemPath(path).c_str(), R_OK | W_OK) == 0 ? 1 : 0;
}

int IsFileReadable(const wchar_t* path) {
  if (path == nullptr || path[0] == 0) return 0;
  return access(FileSystemPath(path).c_str(), R_OK) == 0 ? 1 : 0;
}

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

int SetOutputFolderToUserFolder() {
  std::wstring folder;
  if (!PersonalFolder(folder)) return 0;
  folder = WithSeparator(folder) + L"JOV/MOVA/" + PromptText(568) + L"/" + PromptText(1200);
  std::error_code error;
  std::filesystem::create_directories(FileSystemPath(folder), error);
  if (error) {
    zcutPrintf(L"%hs\n", error.message().c_str());
    zcutPrintf(L"%s\n", folder.c_str());
    return 0;
  }
  return SetRecordOutputFolder(WithSeparator(folder)) ? 1 : 0;
}

int SetOutputFolderToDrawingFolder() {
  resbuf value{};
  if (zcedGetVar(L"DWGPREFIX", &value) != RTNORM || value.restype != RTSTR) return 0;
  std::wstring folder = value.resval.rstring != nullptr ? value.resval.rstring : L"";
  std::free(value.resval.rstring);
  return SetRecordOutputFolder(folder) ? 1 : 0;
}
