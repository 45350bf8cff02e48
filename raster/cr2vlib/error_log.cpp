/*
 * Appends error records to a log in the state folder and passes the graver ones on to an installed
 * handler. Err_Log filters by level, has the record written, then stores the code and calls the
 * handler; Err_Rtn builds an internal-error text and goes through the same path. The handlers,
 * last code, clock and open-failure flag are shared by the whole process.
 */
#include "raster/cr2vlib/error_log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/state/state_folder.h"

namespace {

void IgnoreError(int, const char*, const void*, int) {}

// Not null at any time: the setter replaces null with IgnoreError, so Err_Log calls it without a
// check.
ErrHandler errorHandler = IgnoreError;
ErrHandler abortHandler = IgnoreError;
int lastCode = 0;
bool openFailed = false;
ErrClock clockSource = nullptr;

constexpr const char* kProgramTag = "KEZ";
constexpr int kDumpLimit = 4096;
constexpr int kWordsPerLine = 8;

const char* LevelName(int level) {
  static const char* const names[] = {"debug",          "info",  "advisory",   "warning",
                                      "severe warning", "error", "fatal error"};
  // A negative level becomes a huge unsigned number and so is named like level 6.
  unsigned index = static_cast<unsigned>(level);
  return index <= 6 ? names[index] : names[6];
}

// Moves a log that has grown past the limit aside, so the file never grows without bound.
void RotateWhenFull(const std::string& folder) {
  std::string path = folder + "/" + kErrLogName;
  struct stat info;
  // A log that does not exist yet fails stat and needs no move.
  if (stat(path.c_str(), &info) != 0 || info.st_size < kErrLogRotateBytes) return;
  std::string old = folder + "/" + kErrLogOldName;
  std::rename(path.c_str(), old.c_str());
}

std::FILE* OpenLog() {
  std::string folder = StateFolderPath();
  if (folder.empty()) return nullptr;
  RotateWhenFull(folder);
  return OpenStateFile(kErrLogName, "a");
}

void WriteDump(std::FILE* log, const void* dump, int length) {
  int bytes = length < 0 ? 0 : (length < kDumpLimit ? length : kDumpLimit);
  const unsigned char* data = static_cast<const unsigned char*>(dump);
  int words = (bytes + 3) / 4;
  for (int w = 0; w < words; ++w) {
    std::uint32_t word = 0;
    int available = bytes - w * 4;
    // The word starts at zero and takes at most the bytes left: a 10-byte dump prints three words,
    // the last holding 2 bytes of data. Words appear in the machine's own byte order.
    std::memcpy(&word, data + w * 4, available < 4 ? available : 4);
    if (w % kWordsPerLine == 0) std::fputs("     ", log);
    std::fprintf(log, "%08lx ", static_cast<unsigned long>(word));
    if (w % kWordsPerLine == kWordsPerLine - 1 || w == words - 1) std::fputc('\n', log);
  }
}

void WriteRecord(const char* file, int line, int level, const char* message, const void* dump,
                 int length) {
  std::time_t now = clockSource ? clockSource() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  if (!asctime_r(&local, stamp)) stamp[0] = '\0';
  std::FILE* log = OpenLog();
  if (!log) {
    if (!openFailed) {
      openFailed = true;
      std::fprintf(stderr, "%serror: Error log file %s cannot be opened.\n", kProgramTag,
                   kErrLogName);
    }
    return;
  }
  // The precision 24 cuts off the newline that asctime_r puts at the end of its text.
  std::fprintf(log, "%.24s in %s, line %ld (%s level)\n", stamp, file ? file : "",
               static_cast<long>(line), LevelName(level));
  std::fprintf(log, "     %s\n", message ? message : "Unspecified error");
  if (dump) WriteDump(log, dump, length);
  std::fclose(log);
}

}  // namespace

void Err_Log(const char* file, int line, int level, int code, const char* message,
             const void* dump, int length) {
  unsigned rank = static_cast<unsigned>(level);
  if (rank < kErrAdvisory) return;
  // The record is written and its file closed before the handler runs, because a handler may not
  // return. The code is stored first for the same reason.
  WriteRecord(file, line, level, message, dump, length);
  if (rank >= kErrSevereWarning) {
    lastCode = code;
    errorHandler(level, message, dump, length);
  }
}

ErrHandler Err_Set_handler(ErrHandler handler) {
  ErrHandler previous = errorHandler;
  errorHandler = handler ? handler : IgnoreError;
  return previous;
}

ErrHandler Err_Set_abort_handler(ErrHandler handler) {
  ErrHandler previous = abortHandler;
  abortHandler = handler ? handler : IgnoreError;
  return previous;
}

void Err_Rtn(const char* text, unsigned code) {
  char message[512];
  // The code is cut to 16 bits, so 65593 prints as 57; a text too long for the buffer is
  // truncated.
  std::snprintf(message, sizeof message, "%s : Internal Error %d", text ? text : "",
                static_cast<int>(static_cast<std::uint16_t>(code)));
  Err_Log("cr2vlib\\source\\vrerrrtn", 51, kErrFatal, kErrCodeInternal, message, nullptr, 0);
}

void Err_Rtn_text(const char* text) { Err_Rtn(text, 57); }

int Err_Last_code() { return lastCode; }
void Err_Clear_last_code() { lastCode = 0; }
void Err_Set_clock(ErrClock clock) { clockSource = clock; }
void Err_Reset_open_failure() { openFailed = false; }
