#include "frame/prompt_table.h"

#include <cstring>

namespace {

constexpr int kStoredSelf = 0xE5;

int Complement(int byte) { return 255 - byte; }

// Inside an entry a stored 0xE5 is the text byte 0xE5; every other byte is complemented.
int DecodeEntryByte(int byte) { return byte == kStoredSelf ? byte : Complement(byte); }

enum class EntryResult { kEntry, kEnd };

// Reads the next entry into `entry`. The end of the file ends the reading and drops an entry
// that was not closed; so does an entry that grows past its limit, after the report.
EntryResult ReadPromptEntry(std::FILE* file, const CodePageInfo& codePage, std::string& entry) {
  const bool multiByte = codePage.maxCharSize > 1;
  for (;;) {
    int byte;
    do {
      byte = std::fgetc(file);
      if (byte == EOF) return EntryResult::kEnd;
    } while (Complement(byte) != '|');
    entry.clear();
    for (;;) {
      byte = std::fgetc(file);
      if (byte == EOF) break;  // back to the search, which meets the end of the file
      const int decoded = DecodeEntryByte(byte);
      const bool lead = multiByte && IsLeadByteOf(codePage, decoded);
      const std::size_t needed = lead ? 2 : 1;
      if (entry.size() > static_cast<std::size_t>(kPromptEntryMaxBytes) ||
          (lead && entry.size() + needed > kPromptEntryMaxBytes + 1u)) {
        std::fputs("Prompt error, prompt too many characters\n", stderr);
        return EntryResult::kEnd;
      }
      if (lead) {
        entry.push_back(static_cast<char>(decoded));
        const int trail = std::fgetc(file);
        if (trail == EOF) return EntryResult::kEnd;
        entry.push_back(static_cast<char>(DecodeEntryByte(trail)));
        continue;
      }
      if (decoded == '|') return EntryResult::kEntry;
      entry.push_back(static_cast<char>(decoded));
    }
  }
}

}  // namespace

const wchar_t* PromptTableText(const PromptTable* table, int n) {
  if (table == nullptr) return L"Prompt Table non-existent!";
  if (n < 0 || n >= table->count()) return L"Prompt out of range of table!";
  return table->texts[static_cast<std::size_t>(n)].c_str();
}

std::unique_ptr<PromptTable> ReadPromptTable(std::FILE* file, const CodePageInfo& codePage) {
  int byte = std::fgetc(file);
  if (byte == EOF || Complement(byte) != '$') return nullptr;
  std::ungetc(byte, file);

  // Header lines begin with '$' and run to the newline.
  for (;;) {
    byte = std::fgetc(file);
    if (byte == EOF || Complement(byte) != '$') break;
    do {
      byte = std::fgetc(file);
    } while (byte != EOF && Complement(byte) != '\n');
  }
  if (byte != EOF) std::ungetc(byte, file);

  auto table = std::make_unique<PromptTable>();
  std::string entry;
  while (ReadPromptEntry(file, codePage, entry) == EntryResult::kEntry) {
    // The text ends at its first zero byte, as a zero-terminated text would.
    table->texts.push_back(AnsiToWide(std::string_view(entry.c_str())));
  }
  return table;
}

std::unique_ptr<PromptTable> ReadPromptTableFile(std::FILE* file) {
  return ReadPromptTable(file, ActiveCodePageInfo());
}

wchar_t* ExpandNewlineEscapes(wchar_t* text) {
  for (wchar_t* at = text; at != nullptr && at[0] != 0; ++at) {
    if (at[0] == L'\\' && at[1] == L'n') {
      at[0] = L'\n';
      at[1] = L' ';
      ++at;
    }
  }
  return text;
}
