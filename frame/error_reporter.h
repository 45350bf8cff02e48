// The shared reporter that turns an engine or application status into a message, and the
// system's text for the last failed system call.
#pragma once

// Shows main prompt `code` (ShowMessage); codes 1 (out of memory) and 21 (image dropped after
// memory ran out) error-lock the current image record; code 25 (file unreadable) is followed by
// why the file could not be read; a system error noted on entry is then printed with its text.
void ReportEditError(int code);
// The system's text of the error number on a line; nothing for 0.
void PrintSystemError(int error);
// PrintSystemError of the last failed system call (errno).
void PrintLastSystemError();

// A text that could not be converted between narrow and wide characters: main prompt 1130 (a
// text) or 1131 (a name) filled with it, then the system's error.
void ReportConversionError(const wchar_t* text);
void ReportNamedConversionError(const wchar_t* name);
