#pragma once
// Numbers in the configuration file, dialogs and typed answers always have a decimal point,
// whatever locale the host process runs in: a decimal comma locale must not read "0.01" as 0.
#include <cwchar>

// wcstod in the C locale: the same syntax, `end` (if given) set the same way.
double ReadDecimal(const wchar_t* text, wchar_t** end = nullptr);
