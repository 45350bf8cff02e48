// Wide text to UTF-8 and back, for file names, drawing files and the transcript. Code points
// that UTF-8 cannot carry, and invalid or overlong sequences, become U+FFFD.
#pragma once

#include <string>

std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
