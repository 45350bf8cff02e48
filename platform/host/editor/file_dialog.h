// The common file dialogs: shown on the command line and answered from the script.
// "@filedialog PATH" answers the next dialog with the path (a relative one names a file of the
// folder the host runs in, as every path of a script does), "@filedialog type=N PATH" first switches the dialog to its N-th file type, and
// "@filedialog cancel" (or no answer) cancels it. A save dialog with a default extension
// appends the chosen filter's extension to a name typed without one; a name typed with the
// extension of another of its types chooses that type, and any other name is kept as typed. An
// open dialog that must find its file takes the next answer when the path does not exist.
#pragma once

#include <cstdint>

#include "platform/host/editor/message_box.h"

typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef std::uintptr_t UINT_PTR;
typedef UINT_PTR (*LPOFNHOOKPROC)(HWND dialog, unsigned int message, WPARAM wParam, LPARAM lParam);

enum : unsigned int {
  OFN_OVERWRITEPROMPT = 0x00000002,
  OFN_HIDEREADONLY = 0x00000004,
  OFN_NOCHANGEDIR = 0x00000008,
  OFN_ENABLEHOOK = 0x00000020,
  OFN_PATHMUSTEXIST = 0x00000800,
  OFN_FILEMUSTEXIST = 0x00001000,
  OFN_EXPLORER = 0x00080000,
  OFN_ENABLESIZING = 0x00800000,
};
enum : unsigned int {
  WM_NOTIFY = 0x004E,
  WM_INITDIALOG = 0x0110,
  CDM_GETSPEC = 0x0464,
  CDM_SETCONTROLTEXT = 0x0468,
};
enum : int { CDN_FILEOK = -606, CDN_TYPECHANGE = -607 };
// The file-name box of the dialog.
enum : int { edt1 = 0x0480 };

struct OPENFILENAMEW {
  HWND hwndOwner = nullptr;
  // Pairs of description and pattern, each ended by a zero, the list by a second zero.
  const wchar_t* lpstrFilter = nullptr;
  unsigned int nFilterIndex = 1;  // 1-based; the dialog writes the type chosen
  wchar_t* lpstrFile = nullptr;   // in: the initial name; out: the path chosen
  unsigned int nMaxFile = 0;
  const wchar_t* lpstrInitialDir = nullptr;
  const wchar_t* lpstrTitle = nullptr;
  unsigned int Flags = 0;
  const wchar_t* lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  LPOFNHOOKPROC lpfnHook = nullptr;
};

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  int code;
};
struct OFNOTIFYW {
  NMHDR hdr;
  OPENFILENAMEW* lpOFN;
  wchar_t* pszFile;
};

// Nonzero with the chosen path in lpstrFile (and the type in nFilterIndex); 0 when cancelled or
// the path does not fit.
int GetOpenFileNameW(OPENFILENAMEW* dialog);
int GetSaveFileNameW(OPENFILENAMEW* dialog);
// For hooks: the explorer dialog of a hook's dialog, and the messages it answers
// (CDM_GETSPEC: the name in the file-name box into the buffer of wParam characters at lParam;
// CDM_SETCONTROLTEXT: the text at lParam into the control wParam).
HWND GetParent(HWND window);
LRESULT SendMessageW(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);
