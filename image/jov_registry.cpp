#include "image/jov_registry.h"

#include <iterator>
#include <string>

namespace {

// The longest text the builder's reader takes, in characters.
constexpr std::size_t kMaxValueText = 1039;
// The reader's buffer: 780 bytes of two-byte characters where the hand-off comes from, that is
// 389 characters and the terminator.
constexpr std::size_t kReadCharacters = 780 / 2;

std::wstring ImageValueName(int n) { return L"Image" + std::to_wstring(n); }

}  // namespace

CJovRegistryKey::~CJovRegistryKey() { close(); }

int CJovRegistryKey::open() {
  if (key_ != nullptr) return 1;
  try {
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path_, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) !=
        ERROR_SUCCESS) {
      key_ = nullptr;
      if (create_) {
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path_, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &key_, &disposition) != ERROR_SUCCESS) {
          key_ = nullptr;
        }
      }
    }
  } catch (...) {
    key_ = nullptr;
  }
  return key_ != nullptr ? 1 : 0;
}

int CJovRegistryKey::readValue(const wchar_t* name, std::wstring& text) {
  if (!open()) return 0;
  try {
    wchar_t buffer[kReadCharacters] = {};
    DWORD type = 0, size = sizeof buffer;
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS) {
      return 0;
    }
    // The stored text may lack its terminator: it ends at the buffer's end at the latest.
    std::size_t length = 0;
    while (length < std::size(buffer) && length < size / sizeof(wchar_t) && buffer[length] != 0)
      ++length;
    text.assign(buffer, length);
    return 1;
  } catch (...) {
    return 0;
  }
}

int CJovRegistryKey::deleteValue(const wchar_t* name) {
  if (!open()) return 0;
  try {
    return RegDeleteValueW(key_, name) == ERROR_SUCCESS ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void CJovRegistryKey::close() {
  if (key_ != nullptr) RegCloseKey(key_);
  key_ = nullptr;
}

CJovRegistryFileViewer::CJovRegistryFileViewer()
    : CJovRegistryKey(L"Software\\JOV\\JOVFileViewer\\Images", false) {}

int CJovRegistryFileViewer::takeImage(int n, std::wstring& text) {
  const std::wstring name = ImageValueName(n);
  const int read = readValue(name.c_str(), text);
  deleteValue(name.c_str());
  return read;
}

CJovRegistryImageDoc::CJovRegistryImageDoc() : CJovRegistryKey(L"SOFTWARE\\JOV\\JOVImageDoc", true) {}

int CJovRegistryImageDoc::writeValue(const wchar_t* name, const std::wstring& text) {
  if (text.size() > kMaxValueText || !open()) return 0;
  try {
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          bytes) == ERROR_SUCCESS
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}

int CJovRegistryImageDoc::writeImage(int n, const std::wstring& text) {
  return writeValue(ImageValueName(n).c_str(), text);
}

int CJovRegistryImageDoc::deleteImage(int n) { return deleteValue(ImageValueName(n).c_str()); }

int CJovRegistryImageDoc::writeAuthorAndPdf(const std::wstring& author, const std::wstring& path) {
  writeValue(L"Author", author);
  return writeValue(L"PDF", path);
}

void CJovRegistryImageDoc::deleteAuthorAndPdf() {
  deleteValue(L"Author");
  deleteValue(L"PDF");
}
