// The failure log of the recognition and cleaning libraries: one record per error of level 2 or
// more appended to "kez.err" in the per-user state folder, and, from level 4 on, the code kept as
// the last error and the installed handler called. The recognition runs install a handler that
// ends the run; outside a run the default handler does nothing and the caller goes on with its
// own failure value.
#pragma once

#include <ctime>

// Levels and their names in the log: 0 "debug" to 6 "fatal error"; anything above 6, compared as
// unsigned, is named "fatal error".
constexpr int kErrDebug = 0;
constexpr int kErrInfo = 1;
constexpr int kErrAdvisory = 2;
constexpr int kErrWarning = 3;
constexpr int kErrSevereWarning = 4;
constexpr int kErrError = 5;
constexpr int kErrFatal = 6;

// Codes passed with a record.
constexpr int kErrCodeBadRaster = 2;
constexpr int kErrCodeNoMemory = 6;
constexpr int kErrCodeInternal = 7;

// The log file's name inside the state folder, and the name it moves to when it grows past
// kErrLogRotateBytes.
constexpr const char* kErrLogName = "kez.err";
constexpr const char* kErrLogOldName = "kez.err.1";
constexpr long kErrLogRotateBytes = 1L << 20;

using ErrHandler = void (*)(int level, const char* message, const void* dump, int length);

// Appends a record (level 2 and above) and, from level 4 on, stores the code and calls the error
// handler with (level, message, dump, length). Dumps are printed as 32-bit words, eight to a
// line, at most 4096 bytes of them; a last partial word is padded with zero bytes.
void Err_Log(const char* file, int line, int level, int code, const char* message,
             const void* dump, int length);
// Install a handler and answer the previous one; null installs the default that does nothing.
ErrHandler Err_Set_handler(ErrHandler handler);
ErrHandler Err_Set_abort_handler(ErrHandler handler);
// Logs "<text> : Internal Error <code as unsigned 16-bit>" at level 6 with code 7. Inside a run
// the handler does not come back; outside one it does, and the caller ends the operation with
// its own failure value.
void Err_Rtn(const char* text, unsigned code);
// Err_Rtn with number 57.
void Err_Rtn_text(const char* text);

// The code of the last record logged at level 4 or above; the runs clear it when they start.
int Err_Last_code();
void Err_Clear_last_code();

// Where the time stamp of a record comes from; null restores the system clock. Lets tests pin
// the record text.
using ErrClock = std::time_t (*)();
void Err_Set_clock(ErrClock clock);
// Forgets that opening the log failed, so the next failure is reported again.
void Err_Reset_open_failure();
