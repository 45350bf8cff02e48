// The conversions of frame/ansi_text.h into blocks of their own size, for texts of any length.
#pragma once

#include <memory>

// Null for a null text, and when the block cannot be had (reported as out of memory).
std::unique_ptr<wchar_t[]> AnsiToWideAlloc(const char* text);
std::unique_ptr<char[]> WideToAnsiAlloc(const wchar_t* text);
