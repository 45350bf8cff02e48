// Tile helpers that the dialog drivers share.
#pragma once

#include <cstddef>

#include "platform/host/editor/dcl_dialogs.h"

// The one buffer that numbers shown in tiles are formatted into.
inline constexpr std::size_t kDialogTextChars = 256;
extern wchar_t DialogText[kDialogTextChars];

// A callback's value text is there and not empty.
bool HasValue(const zds_callback_packet* packet);
void SetTileText(zds_hdlg dialog, const wchar_t* key, const wchar_t* format, double value);
void SetTileInteger(zds_hdlg dialog, const wchar_t* key, int value);
void SetTileSwitch(zds_hdlg dialog, const wchar_t* key, int on);
void EnableTile(zds_hdlg dialog, const wchar_t* key, bool enabled);
// "accept" ends the dialog with 1, "cancel" with 0.
void SetOkCancel(zds_hdlg dialog);
// A dialog of the loaded file; null after a report when it cannot be opened.
zds_hdlg OpenDialog(const wchar_t* name);
// Starts the dialog and answers the code it ended with (0 when it could not run).
int RunDialog(zds_hdlg dialog);
