// Loading the two prompt tables at start; the main table's load also fills the keyword and
// command tables and reads the configuration, which all take their texts from it.
#include <cstdio>
#include <memory>
#include <string>

#include "frame/command_table.h"
#include "frame/config_file.h"
#include "frame/image_record.h"
#include "frame/keyword_table.h"
#include "frame/prompt_tables.h"
#include "frame/support_file.h"
#include "platform/host/editor/command_line.h"

namespace {

using FileCloser = int (*)(std::FILE*);

int LoadPromptTable(PromptFile kind, const char* fileName) {
  std::string path;
  if (jov_FindFile(fileName, path) != RTNORM) {
    zcutPrintf(L"jov_FindFile() cannot find %hs.\n", fileName);
    return 0;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    zcutPrintf(L"ERROR: Unable to open prompts file %hs.\n", fileName);
    return 0;
  }
  std::unique_ptr<PromptTable> table = ReadPromptTableFile(file.get());
  if (!table) {
    // Also on the console: the command line is the host's standard output.
    std::fprintf(stderr, "ERROR: %s: Initialization of prompt table failed.\n", fileName);
    zcutPrintf(L"ERROR: %hs: Initialization of prompt table failed.\n", fileName);
    return 0;
  }
  file.reset();
  for (int number : InstallPromptTable(kind, std::move(table))) {
    zcutPrintf(L"Prompt %d of %hs does not carry the values its caller passes; it is shown as "
               L"it stands.\n",
               number, fileName);
  }
  return 1;
}

}  // namespace

int LoadDialogPromptTable() { return LoadPromptTable(PromptFile::kDialog, "movadlg.pmt"); }

int LoadMainPromptTable() {
  if (!LoadPromptTable(PromptFile::kMain, "mova.pmt")) return 0;
  FillKeywordTables();
  FillCommandTable();
  CurrentImageRecord->fileSuffixes = nullptr;
  ReadConfigFile(CurrentImageRecord);
  return 1;
}
