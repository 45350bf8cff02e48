// The shell's program start. The headless host never starts a program: a start it would make is
// recorded on the command line as "[start: FILE]" and reported as done.
#pragma once

#include "platform/host/editor/message_box.h"

enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1 };

struct SHELLEXECUTEINFOW {
  unsigned long cbSize;  // sizeof(SHELLEXECUTEINFOW)
  unsigned long fMask;
  HWND hwnd;
  const ZCHAR* lpVerb;        // null: the default verb
  const ZCHAR* lpFile;        // the document or program
  const ZCHAR* lpParameters;  // null: none
  const ZCHAR* lpDirectory;   // null: the current folder
  int nShow;
  void* hInstApp;             // set to a value above 32 on success
};

// 1 (TRUE) when the start was recorded; 0 with errno set for a malformed request (EINVAL) or a
// file that does not exist (ENOENT).
int ShellExecuteExW(SHELLEXECUTEINFOW* info);
