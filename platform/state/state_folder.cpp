#include "platform/state/state_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Creates the folder and its parents (private to the user where it makes them); true when it is
// a directory afterwards.
bool EnsureFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

// A folder of the user's own in the shared temporary directory: it must be a real directory (not
// a link someone planted) that belongs to this user.
std::string TemporaryFolder() {
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return {};
  std::filesystem::path folder = temp / ("jovrast-" + std::to_string(getuid()));
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
    return {};
  return folder.string();
}

}  // namespace

std::string StateFolderPath() {
  std::filesystem::path folder;
  if (std::string chosen = Environment("JOV_STATE_DIR"); !chosen.empty()) {
    folder = chosen;
  } else if (std::string xdg = Environment("XDG_STATE_HOME");
             !xdg.empty() && std::filesystem::path(xdg).is_absolute()) {
    folder = std::filesystem::path(xdg) / "jovrast";
  } else if (std::string home = Environment("HOME"); !home.empty()) {
    folder = std::filesystem::path(home) / ".local" / "state" / "jovrast";
  }
  if (EnsureFolder(folder)) return folder.string();
  return TemporaryFolder();
}

std::FILE* OpenStateFile(const char* name, const char* mode) {
  std::string folder = StateFolderPath();
  if (folder.empty()) return nullptr;
  return std::fopen((std::filesystem::path(folder) / name).c_str(), mode);
}
