// The host finds names without regard to case (commands, system variables, Lisp functions,
// dictionary keys, selection modes and wildcards): it compares them in capitals, as the user's
// locale makes them.
#pragma once

#include <cwctype>
#include <string>

namespace jovhost {

inline wchar_t Upper(wchar_t c) { return static_cast<wchar_t>(std::towupper(wint_t(c))); }

inline std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = Upper(c);
  return text;
}

}  // namespace jovhost
