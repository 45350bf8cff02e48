#include "platform/host/editor/file_search.h"

#include <cwchar>
#include <filesystem>

#include "platform/host/editor/command_line.h"

namespace jovhost {
namespace {
std::vector<std::string>& Folders() {
  static std::vector<std::string> folders;
  return folders;
}
}  // namespace

void SetSupportPath(const std::vector<std::string>& folders) { Folders() = folders; }
void AddSupportFolder(const std::string& folder) { Folders().push_back(folder); }
const std::vector<std::string>& SupportPath() { return Folders(); }
}  // namespace jovhost

int zcedFindFile(const ZCHAR* name, ZCHAR* result, std::size_t bufferLength) {
  namespace fs = std::filesystem;
  if (name == nullptr || *name == 0 || result == nullptr || bufferLength == 0) return RTERROR;
  fs::path wanted(jovhost::WideToPathBytes(name));
  std::vector<fs::path> candidates;
  if (wanted.has_parent_path()) {
    candidates.push_back(wanted);
  } else {
    for (const std::string& folder : jovhost::SupportPath())
      candidates.push_back(fs::path(folder) / wanted);
  }
  std::error_code ec;
  for (const fs::path& candidate : candidates) {
    if (!fs::is_regular_file(candidate, ec)) continue;
    std::wstring found =
        jovhost::Utf8ToWide(fs::absolute(candidate, ec).lexically_normal().string());
    if (found.size() + 1 > bufferLength) return RTERROR;
    std::wmemcpy(result, found.c_str(), found.size() + 1);
    return RTNORM;
  }
  return RTERROR;
}
