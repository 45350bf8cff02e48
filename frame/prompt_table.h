// Numbered texts read from a prompt file. Every user-visible text of the plug-in is one of them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frame/ansi_text.h"

// The texts of one prompt file, numbered from 0 in file order.
struct PromptTable {
  std::vector<std::wstring> texts;
  int count() const { return static_cast<int>(texts.size()); }
};

inline constexpr int kPromptEntryMaxBytes = 1024;

// Text n of the table; fixed texts for a missing table and for a number outside it.
const wchar_t* PromptTableText(const PromptTable* table, int n);

// Reads a prompt file opened for binary reading. The file stores every byte complemented; inside
// entries a stored 0xE5 stands for itself. The first decoded byte is '$', '$' lines form a
// header, and entries are the texts between pairs of '|'. Null when the file is not in that
// format. An entry longer than kPromptEntryMaxBytes ends the reading (reported on the console,
// standard error, as the command line is the host's standard output); the table then holds the
// entries before it.
std::unique_ptr<PromptTable> ReadPromptTable(std::FILE* file, const CodePageInfo& codePage);
std::unique_ptr<PromptTable> ReadPromptTableFile(std::FILE* file);

// Replaces, in place, every backslash followed by 'n' with a newline followed by a blank.
wchar_t* ExpandNewlineEscapes(wchar_t* text);
