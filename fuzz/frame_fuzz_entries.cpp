#include "fuzz/frame_fuzz_entries.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>

#include "frame/command_table.h"
#include "frame/config_file.h"
#include "frame/image_record.h"
#include "frame/keyword_table.h"
#include "frame/prompt_table.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"

namespace {

using FileCloser = int (*)(std::FILE*);
using MemoryFile = std::unique_ptr<std::FILE, FileCloser>;

MemoryFile OpenBytes(const std::uint8_t* data, std::size_t size) {
  // fmemopen refuses an empty buffer; an empty input reads like an empty file.
  static const std::uint8_t kNothing = 0;
  std::FILE* file = size == 0 ? fmemopen(const_cast<std::uint8_t*>(&kNothing), 1, "rb")
                              : fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file != nullptr && size == 0) std::fgetc(file);
  return MemoryFile(file, &std::fclose);
}

int CheckTable(const std::unique_ptr<PromptTable>& table) {
  if (!table) return 0;
  for (const std::wstring& text : table->texts) {
    if (text.size() > static_cast<std::size_t>(kPromptEntryMaxBytes)) return 1;
  }
  if (table->count() > 0 && PromptTableText(table.get(), table->count() - 1) == nullptr) return 1;
  return 0;
}

class NullSink : public jovhost::TranscriptSink {
 public:
  void write(const std::string&) override {}
};

// The shipped main table, once per process, and a home that folders may be made in.
bool PrepareConfiguration() {
  static const bool ready = [] {
    static NullSink sink;
    jovhost::SetTranscriptSink(&sink);
    static char home[] = "/tmp/jovrast-fuzz-home-XXXXXX";
    if (mkdtemp(home) == nullptr) return false;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(home, ignored);
    });
    setenv("HOME", home, 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    std::FILE* file = std::fopen(JOV_SUPPORT_DIR "/mova.pmt", "rb");
    if (file == nullptr) return false;
    std::unique_ptr<PromptTable> table = ReadPromptTableFile(file);
    std::fclose(file);
    if (!table) return false;
    InstallPromptTable(PromptFile::kMain, std::move(table));
    FillKeywordTables();
    FillCommandTable();
    return true;
  }();
  return ready;
}

template <std::size_t N>
bool Terminated(const wchar_t (&field)[N]) {
  return wmemchr(field, L'\0', N) != nullptr;
}

}  // namespace

int FuzzPromptFile(const std::uint8_t* data, std::size_t size) {
  MemoryFile file = OpenBytes(data, size);
  if (!file) return 0;
  if (CheckTable(ReadPromptTable(file.get(), ActiveCodePageInfo())) != 0) return 1;
  CodePageInfo twoByte;
  twoByte.maxCharSize = 2;
  twoByte.leadByteRanges[0] = 0x81;
  twoByte.leadByteRanges[1] = 0xFE;
  MemoryFile again = OpenBytes(data, size);
  if (!again) return 0;
  return CheckTable(ReadPromptTable(again.get(), twoByte));
}

int FuzzConfigFile(const std::uint8_t* data, std::size_t size) {
  if (!PrepareConfiguration()) return 1;
  static ImageRecord record{};
  if (!SetConfigDefaults(&record, FormatExtensionKeywords)) return 1;
  MemoryFile file = OpenBytes(data, size);
  if (!file) return 0;
  ReadConfigLines(&record, file.get());
  if (!Terminated(record.outputFolder) || !Terminated(record.text16) ||
      !Terminated(record.text17) || !Terminated(record.outputExtension) ||
      !Terminated(record.inputExtension) || !Terminated(record.backupExtension) ||
      !Terminated(record.keyword49) || !Terminated(record.imageLayerName) ||
      !Terminated(record.recognitionFile68) || !Terminated(record.text83)) {
    return 1;
  }
  for (const PenTableEntry& pen : record.penTable) {
    if (pen.pen < 1 || pen.pen > 255 || !(pen.width > 0)) return 1;
  }
  for (wchar_t** suffix = record.fileSuffixes; suffix != nullptr && *suffix != nullptr; ++suffix) {
    if (std::wcslen(*suffix) > static_cast<std::size_t>(kSuffixMaxChars)) return 1;
  }
  SetAllCommandStates(1);
  return 0;
}
