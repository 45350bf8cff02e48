#include "frame/support_file.h"

#include "frame/ansi_text.h"
#include "frame/output_folder.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/shell_execute.h"

namespace {
constexpr std::size_t kPathCapacity = 1025;
}  // namespace

int jov_FindFile(const char* name, std::string& path) {
  wchar_t found[kPathCapacity] = {};
  const int status = zcedFindFile(AnsiToWide(name).c_str(), found, kPathCapacity);
  if (status == RTNORM) path = FileSystemPath(found);
  return status;
}

int ShellOpenFile(const wchar_t* path) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.lpFile = path;
  info.nShow = SW_HIDE;
  return ShellExecuteExW(&info);
}
