#include "fuzz/registry_file_input.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/host/editor/registry.h"
#include "platform/state/state_folder.h"

namespace {

// The value's text, nothing when the key or the value is missing.
std::optional<std::wstring> Query(const wchar_t* keyName, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD size = 0;
  DWORD type = 0;
  std::optional<std::wstring> text;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      size % sizeof(wchar_t) == 0) {
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) ==
        ERROR_SUCCESS) {
      while (!value.empty() && value.back() == L'\0') value.pop_back();
      text = value;
    }
  }
  RegCloseKey(key);
  return text;
}

bool Set(const wchar_t* keyName, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const bool set = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

}  // namespace

int ReadRegistryFileInput(const std::uint8_t* data, std::size_t size) {
  const std::string folder = StateFolderPath();
  if (folder.empty()) return 0;
  {
    std::ofstream file(folder + "/registry.txt", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  // A value the file may or may not hold, read before and after a rewrite of the file.
  const wchar_t* kKey = L"Software\\Jov\\Fuzz";
  const std::optional<std::wstring> before = Query(kKey, L"Kept");
  const std::wstring probe = L"probe\tvalue\\with\nescapes";
  if (!Set(kKey, L"Probe", probe)) return 0;  // a folder that cannot be written refuses
  if (Query(kKey, L"Probe") != probe) return 1;
  if (Query(kKey, L"Kept") != before) return 1;
  return 0;
}
