// The host's main frame window, as far as modules talk to it: text sent with WM_COPYDATA (data
// kind 1) is typed into the command line. A message of a blank alone is Enter: the text typed so
// far becomes one line of input, recorded as "[typed: TEXT]" on the command line and read by the
// next prompt (or, between commands, as the next command) before the script's next line.
#pragma once

#include <cstdint>

#include "platform/host/editor/message_box.h"

typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;

enum : unsigned int { WM_COPYDATA = 0x004A };

struct COPYDATASTRUCT {
  std::uintptr_t dwData;  // the kind of data: 1 is text for the command line
  unsigned long cbData;   // bytes, terminator included
  void* lpData;
};

// The host's main frame window.
HWND zcedGetMainWindow();

// What SendMessageW does for the main window in a desktop host (the headless SendMessageW serves
// the file dialogs). WM_COPYDATA of kind 1 with terminated wide text to the main window: typed,
// and 1 (TRUE). Anything else answers 0.
LRESULT SendMainWindowMessage(HWND window, unsigned int message, WPARAM wParam, LPARAM lParam);
