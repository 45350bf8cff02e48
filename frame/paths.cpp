/*
 * Finds, tests, joins and makes file paths for image files and a diagnostic log. Wide paths pass
 * through FileSystemPath just before a system call, and names the system gives come back through
 * Utf8ToWide. MakeTempImagePath and MakeUniqueTifName claim a name by creating the file, while
 * MakeUniqueNumberedPath only looks, so its name is not reserved until the caller creates the
 * file. The one value kept in memory between calls is the counter of temporary names.
 */
#include "frame/paths.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "platform/numbers/classic_numbers.h"
#include "frame/output_folder.h"
#include "platform/host/database/utf8_text.h"
#include "platform/host/editor/command_line.h"
#include "platform/state/state_folder.h"

namespace {

constexpr int kTempNameLimit = 9999;
constexpr int kNumberedNameLimit = 9998;

// The process-wide counter of temporary image names.
int TempImageCounter = 1;

// Index of the first character after the last separator of either kind, 0 when there is none: 4
// for "a/b\c.tif".
std::size_t NameStart(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? 0 : separator + 1;
}

// Creates the file only when it does not exist; true when this call made it.
bool CreateNewFile(const std::wstring& path) {
  // O_EXCL makes the test and the creation one step, so two processes cannot both claim the same
  // name; errno then tells MakeUniqueTifName why it failed.
  const int descriptor = open(FileSystemPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (descriptor < 0) return false;
  close(descriptor);
  return true;
}

}  // namespace

std::wstring PluginFolder() {
  Dl_info info{};
  // The address of this very function lets dladdr name the module that contains it, whichever
  // program loaded it.
  if (dladdr(reinterpret_cast<void*>(&PluginFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  // A module loaded through a relative path reports that path; the host's file search answers
  // absolute, normal ones, so the folder is given in that form too.
  std::error_code error;
  const std::filesystem::path module = std::filesystem::absolute(info.dli_fname, error).lexically_normal();
  if (error) return {};
  return Utf8ToWide(module.parent_path().string());
}

// Asks for existence only, not for access rights to the file; a path whose folders cannot be
// searched also counts as missing.
int FileExists(const std::wstring& path) {
  if (path.empty()) return 0;
  return access(FileSystemPath(path).c_str(), F_OK) == 0 ? 1 : 0;
}

int RemoveFileIfExists(const std::wstring& path) {
  if (!FileExists(path)) return 1;
  return std::remove(FileSystemPath(path).c_str()) == 0 ? 1 : 0;
}

std::wstring JoinPath(const std::wstring& drive, const std::wstring& folder,
                      const std::wstring& name, const std::wstring& extension) {
  return drive + folder + name + extension;
}

std::wstring TruncateToFolder(const std::wstring& path) {
  std::size_t cut = path.rfind(L'\\');
  if (cut == std::wstring::npos) cut = path.rfind(L'/');
  return cut == std::wstring::npos ? path : path.substr(0, cut + 1);
}

int MakeTempImagePath(std::wstring& path, const std::wstring& extension,
                      const std::wstring& defaultFolder) {
  if (TempImageCounter >= kTempNameLimit) return 0;
  std::string folder = StateFolderPath();
  if (folder.empty()) folder = FileSystemPath(defaultFolder);
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  const std::string suffix = "." + FileSystemPath(extension);
  std::string name =
      folder + "imagei" + std::to_string(TempImageCounter) + "_XXXXXX" + suffix;
  // mkstemps replaces the six X in place and needs the suffix length to find them before the
  // extension; the counter moves on only after a file was made.
  const int descriptor = mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (descriptor < 0) return 0;
  close(descriptor);
  ++TempImageCounter;
  path = jovhost::Utf8ToWide(name);
  return 1;
}

int MakeUniqueTifName(std::wstring& prefix) {
  for (int n = 1; n <= kNumberedNameLimit; ++n) {
    const std::wstring candidate = prefix + L"jov" + std::to_wstring(n) + L".tif";
    if (CreateNewFile(candidate)) {
      prefix = candidate;
      return 1;
    }
    // Only a taken name is worth another number; a missing folder or a refused write would fail
    // the same way again.
    if (errno != EEXIST) return 0;
  }
  return 0;
}

void MakeUniqueNumberedPath(std::wstring& path, const std::wstring& extension) {
  if (!FileExists(path)) return;
  const std::size_t dot = path.rfind(L'.');
  // A dot before the name belongs to a folder: "a.b/scan" with "tif" keeps its whole stem and
  // becomes "a.b/scan1.tif".
  const std::size_t stemEnd = dot != std::wstring::npos && dot >= NameStart(path) ? dot : path.size();
  const std::wstring stem = path.substr(0, stemEnd);
  for (int n = 1; n <= kNumberedNameLimit; ++n) {
    path = stem + std::to_wstring(n) + L"." + extension;
    if (!FileExists(path)) return;
  }
}

int ParsePositivePair(double& first, double& second, const wchar_t* text,
                      const wchar_t* separators) {
  if (text == nullptr || separators == nullptr) return 0;
  const wchar_t* separator = std::wcspbrk(text, separators);
  if (separator == nullptr) return 0;
  const double a = ReadDecimal(text);
  const double b = ReadDecimal(separator + 1);
  if (!std::isfinite(a) || !std::isfinite(b) || !(a > 0) || !(b > 0)) return 0;
  first = a;
  second = b;
  return 1;
}

int DebugLog(const wchar_t* a, const wchar_t* b) {
  std::FILE* file = OpenStateFile("debugJovARX.txt", "a");
  if (file == nullptr) return 0;
  const std::string line = jovhost::WideToUtf8(a != nullptr ? a : L"") + " : " +
                           jovhost::WideToUtf8(b != nullptr ? b : L"") + "\n";
  std::fputs(line.c_str(), file);
  std::fclose(file);
  return 1;
}
