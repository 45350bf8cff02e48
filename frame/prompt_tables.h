// The two prompt tables of the plug-in, "mova.pmt" (main texts) and "movadlg.pmt" (dialog
// texts), loaded at start and kept until the process ends.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "frame/prompt_format.h"
#include "frame/prompt_table.h"

enum class PromptFile { kMain, kDialog };

// Main prompt n and dialog prompt n (fixed texts before loading and outside the table).
const wchar_t* PromptText(int n);
const wchar_t* DialogPromptText(int n);

const PromptTable* MainPromptTable();
const PromptTable* DialogPromptTable();
// Takes over a table as the main or dialog table and checks its texts used as formats; answers
// the numbers whose texts do not carry their callers' conversions (those are shown as plain text).
std::vector<int> InstallPromptTable(PromptFile file, std::unique_ptr<PromptTable> table);

// Finds, reads and installs the tables; the main table's load then fills the keyword and command
// tables and reads the configuration. 1 when loaded, else 0 after a report.
int LoadDialogPromptTable();
int LoadMainPromptTable();

// A prompt text used as a format, every conversion filled from its value. A text whose
// conversions differ from the values (refused when the table was installed) is answered as it
// stands, never used as a format.
std::wstring FormatPrompt(int n, std::initializer_list<PromptArg> args);
std::wstring FormatDialogPrompt(int n, std::initializer_list<PromptArg> args);

// Every prompt text that the code uses as a format, with the conversions its caller passes
// ('d' integer, 'f' floating point, 's' text, in order).
struct PromptFormatUse {
  PromptFile file;
  int number;
  const char* conversions;
};
const std::vector<PromptFormatUse>& PromptFormatUses();
