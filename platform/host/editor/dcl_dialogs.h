// The host's programmable dialogs, defined in DCL files. The headless host shows nothing: a
// started dialog takes its user's actions from the script ("@dialog" answers, see jovhost --help)
// and runs the plug-in's tile callbacks for them, in order, until a callback or the answer ends it.
#pragma once

#include <cstddef>

#include "platform/host/database/resbuf.h"

struct ZdsDialog;
using zds_hdlg = ZdsDialog*;

// Why a callback runs.
inline constexpr int CBR_SELECT = 1;  // chosen, typed or released
inline constexpr int CBR_DRAG = 3;    // a slider being dragged

// Tile modes of zds_mode_tile.
inline constexpr int MODE_ENABLE = 0;
inline constexpr int MODE_DISABLE = 1;
inline constexpr int MODE_SETFOCUS = 2;
inline constexpr int MODE_SETSEL = 3;

// Operations of zds_start_list.
inline constexpr int LIST_CHANGE = 1;
inline constexpr int LIST_APPEND = 2;
inline constexpr int LIST_NEW = 3;

struct zds_callback_packet {
  zds_hdlg dialog;
  const ZCHAR* tile;   // the tile's key
  const ZCHAR* value;  // the tile's value after the action (may be empty)
  void* client_data;
  int reason;
  int x, y;  // a click in an image button
};
using CLIENTFUNC = void (*)(zds_callback_packet*);

// Loads a DCL file (found on the support path unless it names a folder). RTERROR when the file is
// missing or cannot be read as DCL.
int zds_load_dialog(const ZCHAR* file, int* dclId);
int zds_unload_dialog(int dclId);
// A dialog of a loaded file, with the callback of tiles that have none (may be null).
int zds_new_dialog(const ZCHAR* name, int dclId, CLIENTFUNC defaultAction, zds_hdlg* dialog);
// Runs the dialog until it is done; writes the status given to zds_done_dialog and frees the
// dialog.
int zds_start_dialog(zds_hdlg dialog, int* status);
int zds_done_dialog(zds_hdlg dialog, int status);

int zds_set_tile(zds_hdlg dialog, const ZCHAR* key, const ZCHAR* value);
int zds_get_tile(zds_hdlg dialog, const ZCHAR* key, ZCHAR* value, std::size_t length);
int zds_mode_tile(zds_hdlg dialog, const ZCHAR* key, int mode);
int zds_action_tile(zds_hdlg dialog, const ZCHAR* key, CLIENTFUNC action);
int zds_client_data_tile(zds_hdlg dialog, const ZCHAR* key, void* data);
// A DCL attribute of the tile as written in the file.
int zds_get_attr_string(zds_hdlg dialog, const ZCHAR* key, const ZCHAR* attribute, ZCHAR* value,
                        std::size_t length);

// List tiles: start, add texts (a change replaces the row at the index), end.
int zds_start_list(zds_hdlg dialog, const ZCHAR* key, int operation, int index);
int zds_add_list(const ZCHAR* text);
int zds_end_list();

// Image tiles: size in pixels, then drawing between start and end.
int zds_dimensions_tile(zds_hdlg dialog, const ZCHAR* key, short* width, short* height);
int zds_start_image(zds_hdlg dialog, const ZCHAR* key);
int zds_fill_image(int x, int y, int width, int height, int color);
int zds_vector_image(int x1, int y1, int x2, int y2, int color);
int zds_end_image();

// Reports a failure of the program to the user.
void zcdbFail(const ZCHAR* message);
