// Whether commands ask in dialogs or on the command line, and the message boxes of the plug-in.
#pragma once

#include <cstdint>

// The value of DialogModeFlags() that a caller stored last; the output functions read it.
extern std::int32_t DialogSwitches;

// Bit 0 set when the host variable named by dialog prompt 18 is non-zero (dialogs for
// parameters), bit 1 when the one named by dialog prompt 19 is (file dialogs). Asked afresh at
// every call; a variable the host cannot answer counts as 0.
std::int32_t DialogModeFlags();
// Bit 0 of DialogModeFlags().
int UseDialogs();
// 1 when the host variable EXPERT is 2 or more: an existing file is replaced without the
// question whether to overwrite it, as the host's own saves do then.
int OverwriteWithoutAsking();

// A message box with the given text and style, captioned with main prompt 663; answers the
// button pressed. The owner is not used.
int AppMessageBox(void* owner, const wchar_t* text, unsigned int style);
// A warning with an OK button; answers 1.
int WarningBox(const wchar_t* text);
// A warning with OK and Cancel: OK writes 1, Cancel 0, anything else leaves the answer; answers 1.
int AskOkCancel(const wchar_t* text, int* answer);
// A question with Yes, No and Cancel, captioned with dialog prompt 181: Yes writes 1 and answers
// 1, No writes 0 and answers 1, Cancel or a closed box writes 0 and answers 0.
int AskYesNoCancel(const wchar_t* text, int* answer);
