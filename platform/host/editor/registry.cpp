/*
 * Answers registry calls from a text file in the state folder, with nothing cached between calls.
 * Each query or change loads the file into a list of entries, looks through it, and for a change
 * writes the whole list back. Opening or creating a key hands out a heap-allocated handle that
 * holds only the key's path; the set of open handles tells later calls whether an HKEY can be
 * used. One mutex covers the file and that set: the public calls and the script handlers take it,
 * and the helpers below them expect it to be held.
 */
#include "platform/host/editor/registry.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/file_replacement.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "platform/state/state_folder.h"

struct RegistryKey {
  std::wstring path;
};

namespace {

struct Entry {
  std::wstring key;
  std::wstring name;  // empty with `isKey`: the line only says that the key exists
  std::wstring value;
  bool isKey = false;
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<RegistryKey*>& OpenKeys() {
  static std::set<RegistryKey*> keys;
  return keys;
}

// Folds only A to Z, so letters outside ASCII must match exactly.
bool SameText(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x += 32;
    if (y >= L'A' && y <= L'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// Without a state folder the path is empty: Load() then finds no entries and Store() fails.
std::string RegistryFile() {
  const std::string folder = StateFolderPath();
  return folder.empty() ? std::string() : folder + "/registry.txt";
}

// Works on UTF-8 bytes, where the bytes of a multi-byte character are never a backslash, tab or
// newline. A raw tab in the file is therefore a separator, and a raw newline ends an entry.
std::string Escape(const std::wstring& text) {
  std::string out;
  for (char c : jovhost::WideToUtf8(text)) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// Any other escaped character stands for itself, which covers the doubled backslash; a lone
// backslash at the end of the text is kept.
std::wstring Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      out += text[i];
    }
  }
  return jovhost::Utf8ToWide(out);
}

std::vector<Entry> Load() {
  std::vector<Entry> entries;
  std::ifstream in(RegistryFile(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const auto first = line.find('\t');
    Entry entry;
    // A line without a tab only records a key; otherwise the first two tabs split it into key,
    // name and text.
    if (first == std::string::npos) {
      entry.key = Unescape(line);
      entry.isKey = true;
    } else {
      const auto second = line.find('\t', first + 1);
      if (second == std::string::npos) continue;  // not a line this file writes
      entry.key = Unescape(line.substr(0, first));
      entry.name = Unescape(line.substr(first + 1, second - first - 1));
      entry.value = Unescape(line.substr(second + 1));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool Store(const std::vector<Entry>& entries) {
  const std::string file = RegistryFile();
  if (file.empty()) return false;
  std::string text;
  for (const Entry& entry : entries) {
    text += Escape(entry.key);
    if (!entry.isKey) text += "\t" + Escape(entry.name) + "\t" + Escape(entry.value);
    text += "\n";
  }
  std::string error;
  return ReplaceFileWithBytes(file, text, "", error);
}

// True for a key marker as well as for a value under the key, so a key exists as soon as a value
// is stored in it.
bool KeyExists(const std::vector<Entry>& entries, const std::wstring& key) {
  for (const Entry& entry : entries) {
    if (SameText(entry.key, key)) return true;
  }
  return false;
}

// Skips key markers, whose empty name would otherwise match a query for the unnamed value. The
// pointer leads into `entries` and is good only until that vector grows or goes away.
Entry* FindValue(std::vector<Entry>& entries, const std::wstring& key, const std::wstring& name) {
  for (Entry& entry : entries) {
    if (!entry.isKey && SameText(entry.key, key) && SameText(entry.name, name)) return &entry;
  }
  return nullptr;
}

// Looks the pointer up among the open handles without reading through it, so a value that is not
// one of them gives null.
RegistryKey* OpenHandle(HKEY key) {
  if (key == nullptr) return nullptr;
  auto* handle = reinterpret_cast<RegistryKey*>(key);
  return OpenKeys().count(handle) != 0 ? handle : nullptr;
}

bool ValidRoot(HKEY root, const wchar_t* subKey) {
  return root == HKEY_CURRENT_USER && subKey != nullptr && subKey[0] != 0;
}

// The caller owns the handle and gives it back with RegCloseKey(); opening the same key twice
// makes two independent handles.
HKEY NewHandle(const std::wstring& path) {
  auto* handle = new RegistryKey{path};
  OpenKeys().insert(handle);
  return reinterpret_cast<HKEY>(handle);
}

// Does not lock, because its callers already hold the mutex and std::mutex must not be taken twice
// by one thread.
LSTATUS SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& value) {
  std::vector<Entry> entries = Load();
  if (Entry* entry = FindValue(entries, key, name)) {
    entry->value = value;
  } else {
    entries.push_back(Entry{key, name, value, false});
  }
  return Store(entries) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

bool RegistryDirective(const std::vector<std::wstring>& words, std::string& error) {
  if (!jovhost::CheckArgumentCount(words, 3, 3, "@registry KEY NAME TEXT", error)) return false;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  if (SetValue(words[0], words[1], words[2]) != ERROR_SUCCESS) {
    error = "the registry file cannot be written";
    return false;
  }
  return true;
}

bool DumpRegistry(const std::vector<std::wstring>& words, std::string& error) {
  if (!jovhost::CheckArgumentCount(words, 1, 1, "@dump registry KEY", error)) return false;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  std::vector<const Entry*> values;
  const std::vector<Entry> entries = Load();
  for (const Entry& entry : entries) {
    if (!entry.isKey && SameText(entry.key, words[0])) values.push_back(&entry);
  }
  jovhost::TranscriptNote(L"\n= registry " + words[0] + L": " + std::to_wstring(values.size()) +
                          L" values");
  for (const Entry* entry : values) jovhost::TranscriptNote(L"\n= " + entry->name + L" = " + entry->value);
  return true;
}

[[maybe_unused]] const bool kRegistered =
    (jovhost::RegisterScriptDirective("registry", {RegistryDirective, false, "@registry KEY NAME TEXT"}),
     jovhost::RegisterDumpTopic("registry", DumpRegistry), true);

}  // namespace

LSTATUS RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD, REGSAM, HKEY* key) {
  if (key == nullptr || !ValidRoot(root, subKey)) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  if (!KeyExists(Load(), subKey)) return ERROR_FILE_NOT_FOUND;
  *key = NewHandle(subKey);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY root, const wchar_t* subKey, DWORD, wchar_t*, DWORD, REGSAM, void*,
                        HKEY* key, DWORD* disposition) {
  if (key == nullptr || !ValidRoot(root, subKey)) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  std::vector<Entry> entries = Load();
  const bool existed = KeyExists(entries, subKey);
  if (!existed) {
    // The marker is written at once, so that a key without values can be opened later.
    entries.push_back(Entry{subKey, L"", L"", true});
    if (!Store(entries)) return ERROR_ACCESS_DENIED;
  }
  if (disposition != nullptr) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *key = NewHandle(subKey);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, const wchar_t* name, DWORD*, DWORD* type, BYTE* data,
                         DWORD* size) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const RegistryKey* handle = OpenHandle(key);
  if (handle == nullptr) return ERROR_INVALID_HANDLE;
  std::vector<Entry> entries = Load();
  const Entry* entry = FindValue(entries, handle->path, name != nullptr ? name : L"");
  if (entry == nullptr) return ERROR_FILE_NOT_FOUND;
  if (type != nullptr) *type = REG_SZ;
  // Counts bytes including the terminating NUL: a three-letter text with four-byte wide characters
  // needs (3 + 1) * 4 = 16.
  const DWORD needed = static_cast<DWORD>((entry->value.size() + 1) * sizeof(wchar_t));
  // Without a size only the value's existence can be asked; a buffer of unknown capacity is
  // refused.
  if (size == nullptr) return data == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  const DWORD capacity = *size;
  *size = needed;
  if (data == nullptr) return ERROR_SUCCESS;
  // The needed size has already been handed back, so the caller can enlarge the buffer and ask
  // again; nothing is copied.
  if (capacity < needed) return ERROR_MORE_DATA;
  std::memcpy(data, entry->value.c_str(), needed);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, const wchar_t* name, DWORD, DWORD type, const BYTE* data,
                       DWORD size) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const RegistryKey* handle = OpenHandle(key);
  if (handle == nullptr) return ERROR_INVALID_HANDLE;
  if (type != REG_SZ || (data == nullptr && size != 0)) return ERROR_INVALID_PARAMETER;
  // Takes whole wide characters only: with four-byte characters, 10 bytes give two and the last 2
  // bytes are dropped.
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!value.empty()) std::memcpy(value.data(), data, value.size() * sizeof(wchar_t));
  // The text ends at its first NUL, as a REG_SZ reader takes it.
  value.resize(std::wcslen(value.c_str()));
  return SetValue(handle->path, name != nullptr ? name : L"", value);
}

LSTATUS RegDeleteValueW(HKEY key, const wchar_t* name) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const RegistryKey* handle = OpenHandle(key);
  if (handle == nullptr) return ERROR_INVALID_HANDLE;
  std::vector<Entry> entries = Load();
  Entry* entry = FindValue(entries, handle->path, name != nullptr ? name : L"");
  if (entry == nullptr) return ERROR_FILE_NOT_FOUND;
  // The key stays when its last value goes.
  *entry = Entry{handle->path, L"", L"", true};
  return Store(entries) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  RegistryKey* handle = OpenHandle(key);
  if (handle == nullptr) return ERROR_INVALID_HANDLE;
  // Leaves the set before it is deleted, so the set never holds a freed pointer.
  OpenKeys().erase(handle);
  delete handle;
  return ERROR_SUCCESS;
}
