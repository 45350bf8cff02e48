// The outcome of the last command-line input that records one, and the text buffer the inputs
// share. Both live for the whole process.
#pragma once

#include <cstdint>

// 100 cancelled, 101 empty input, 102 any other failure (keyword text that cannot be fetched),
// otherwise the keyword table's value for the word
// typed. The length-or-measure input stores 3 for a typed number and 0 for a measured one. A
// successful input does not touch it.
inline constexpr std::int32_t kInputCancelled = 100;
inline constexpr std::int32_t kInputEmpty = 101;
inline constexpr std::int32_t kInputFailed = 102;
extern std::int32_t InputStatus;

// The text of a keyword or of arbitrary input, or a formatted prompt; valid until the next input.
inline constexpr int kInputTextCapacity = 1024;
extern wchar_t InputTextBuffer[kInputTextCapacity];

void SetInputStatus(std::int32_t code);
// Answers InputStatus and writes it to `out` when given.
std::int32_t LastInputStatus(std::int32_t* out);
// Copies a text into InputTextBuffer, cut to its capacity.
void CopyToInputText(const wchar_t* text);
