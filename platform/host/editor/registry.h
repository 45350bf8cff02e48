// The user's part of the system registry, kept as a key/value file: "registry.txt" in the per-user
// state folder, one value a line ("KEY<TAB>NAME<TAB>TEXT", UTF-8, with \t, \n and \\ escaped).
// Keys and value names compare without regard to ASCII case, as the registry's do; values are
// wide texts (REG_SZ). Every change rewrites the file through a temporary one, so a reader never
// sees half a file. Scripts fill it with "@registry KEY NAME TEXT" and show a key with
// "@dump registry KEY".
#pragma once

#include <cstdint>

typedef struct RegistryKey* HKEY;
typedef unsigned long DWORD;
typedef unsigned long REGSAM;
typedef long LSTATUS;
typedef unsigned char BYTE;

// The one root key the stand-in keeps.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))

enum : long {
  ERROR_SUCCESS = 0,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_MORE_DATA = 234,
};
enum : unsigned long {
  KEY_QUERY_VALUE = 0x0001,
  KEY_SET_VALUE = 0x0002,
  KEY_WRITE = 0x20006,
  REG_OPTION_NON_VOLATILE = 0,
  REG_SZ = 1,
  REG_CREATED_NEW_KEY = 1,
  REG_OPENED_EXISTING_KEY = 2,
};

// Opens a key that holds at least one value or was created before; ERROR_FILE_NOT_FOUND else.
LSTATUS RegOpenKeyExW(HKEY root, const wchar_t* subKey, DWORD options, REGSAM access, HKEY* key);
// Opens the key, making it when missing (the disposition tells which).
LSTATUS RegCreateKeyExW(HKEY root, const wchar_t* subKey, DWORD reserved, wchar_t* keyClass,
                        DWORD options, REGSAM access, void* security, HKEY* key,
                        DWORD* disposition);
// The value's bytes (wide characters with their terminating NUL) into the buffer of *size bytes;
// *size becomes the bytes needed; ERROR_MORE_DATA when they do not fit.
LSTATUS RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size);
// Stores a REG_SZ value from its bytes (wide characters; a terminating NUL is dropped).
LSTATUS RegSetValueExW(HKEY key, const wchar_t* name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
LSTATUS RegDeleteValueW(HKEY key, const wchar_t* name);
LSTATUS RegCloseKey(HKEY key);
