// Message boxes: shown on the command line and answered from the script ("@msgbox ANSWER" queues
// the answer for the next box). Without a queued answer a box answers as if closed: OK for an
// OK-only box, No for a Yes/No box, Cancel otherwise.
#pragma once

#include <cstdint>

#include "platform/host/database/resbuf.h"

typedef void* HWND;

enum : unsigned int {
  MB_OK = 0x00000000,
  MB_OKCANCEL = 0x00000001,
  MB_ABORTRETRYIGNORE = 0x00000002,
  MB_YESNOCANCEL = 0x00000003,
  MB_YESNO = 0x00000004,
  MB_RETRYCANCEL = 0x00000005,
  MB_ICONERROR = 0x00000010,
  MB_ICONHAND = 0x00000010,
  MB_ICONQUESTION = 0x00000020,
  MB_ICONWARNING = 0x00000030,
  MB_ICONEXCLAMATION = 0x00000030,
  MB_ICONINFORMATION = 0x00000040,
  MB_DEFBUTTON2 = 0x00000100,
  MB_APPLMODAL = 0x00000000,
  MB_TASKMODAL = 0x00002000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Records "[message box CAPTION] TEXT -> ANSWER" on the command line and answers the button.
int MessageBoxW(HWND owner, const ZCHAR* text, const ZCHAR* caption, unsigned int style);
// The active window of the host (there is none headless; null).
HWND GetActiveWindow();
