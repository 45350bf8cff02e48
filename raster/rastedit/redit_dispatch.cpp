#include "raster/rastedit/redit_dispatch.h"

#include <array>

#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_engine_steps.h"

int reditHandlerNotBuilt(void*) { return 10; }

namespace {

int ReditShutDown(void*) { return ShutDownEngine(); }

using HandlerTable = std::array<ReditHandler, kReditLastCode + 1>;

// To plug in a handler, include its header above and put it in place of reditHandlerNotBuilt on
// its code's line; a code that must do nothing stays out of the table (its entry stays null).
// Holes and codes kept only for the trace: 1, 18, 20, 24 REDIT_CANVAS, 40, 43, 44 REDIT_REPLACE,
// 60 REDIT_ROTATE_ALL, 65, 83.
HandlerTable MakeHandlerTable() {
  HandlerTable table{};
  // Raster layers and files.
  table[REDIT_LOAD] = reditHandlerNotBuilt;
  table[REDIT_SAVE] = reditHandlerNotBuilt;
  table[REDIT_STATUS] = reditHandlerNotBuilt;
  table[REDIT_CREATE] = reditHandlerNotBuilt;
  table[REDIT_CLOSE] = reditHandlerNotBuilt;
  table[REDIT_GET_DEFAULTS] = reditHandlerNotBuilt;
  table[REDIT_SET_DEFAULTS] = reditHandlerNotBuilt;
  table[REDIT_SET_CUR_RAST_LAYER] = reditHandlerNotBuilt;
  table[REDIT_SET_LAYER_VISIBLE] = reditHandlerNotBuilt;
  table[REDIT_SET_COLOR_BY_LAYER] = reditHandlerNotBuilt;
  table[REDIT_SET_INSERT_BY_LAYER] = reditHandlerNotBuilt;
  table[REDIT_LAYER_STATUS] = reditHandlerNotBuilt;
  table[REDIT_RESET_DPI] = reditHandlerNotBuilt;

  // Selection: pick codes, modes, selection commands, speckles, unpick, previous, all, bounds. The
  // geometric codes 6, 9, 12, 14, 38, 70 and 97 draw instead outside selection mode.
  table[REDIT_PICK_SELECT] = reditHandlerNotBuilt;
  table[REDIT_PICK_CUT] = reditHandlerNotBuilt;
  table[REDIT_PICK_ENT] = reditHandlerNotBuilt;
  table[REDIT_PICK_SHOW_ENT] = reditHandlerNotBuilt;
  table[REDIT_ADD] = reditHandlerNotBuilt;
  table[REDIT_REMOVE] = reditHandlerNotBuilt;
  table[REDIT_WINDOW] = reditHandlerNotBuilt;
  table[REDIT_POLYGON] = reditHandlerNotBuilt;
  table[REDIT_LINE] = reditHandlerNotBuilt;
  table[REDIT_ARC] = reditHandlerNotBuilt;
  table[REDIT_CIRCLE] = reditHandlerNotBuilt;
  table[REDIT_OBJECT] = reditHandlerNotBuilt;
  table[REDIT_PLINE] = reditHandlerNotBuilt;
  table[REDIT_VIEW] = reditHandlerNotBuilt;
  table[REDIT_POINT] = reditHandlerNotBuilt;
  table[REDIT_CROSSING] = reditHandlerNotBuilt;
  table[REDIT_PCROSSING] = reditHandlerNotBuilt;
  table[REDIT_INSIDE] = reditHandlerNotBuilt;
  table[REDIT_PINSIDE] = reditHandlerNotBuilt;
  table[REDIT_CONTOURIOP] = reditHandlerNotBuilt;
  table[REDIT_FONT] = reditHandlerNotBuilt;
  table[REDIT_OUTSIDE_WINDOW] = reditHandlerNotBuilt;
  table[REDIT_SPECKLE] = reditHandlerNotBuilt;
  table[REDIT_SPECK_END] = reditHandlerNotBuilt;
  table[REDIT_PREVIOUS] = reditHandlerNotBuilt;
  table[REDIT_ALL] = reditHandlerNotBuilt;
  table[REDIT_UNPICK] = reditHandlerNotBuilt;
  table[REDIT_CLEAR] = reditHandlerNotBuilt;
  table[REDIT_CANCEL] = reditHandlerNotBuilt;
  table[REDIT_APPLY] = reditHandlerNotBuilt;
  table[REDIT_MERGE] = reditHandlerNotBuilt;
  table[REDIT_BOUNDS] = reditHandlerNotBuilt;

  // Cut, copy, paste and transforms.
  table[REDIT_ERASE] = reditHandlerNotBuilt;
  table[REDIT_MOVE] = reditHandlerNotBuilt;
  table[REDIT_PASTE] = reditHandlerNotBuilt;
  table[REDIT_COPY] = reditHandlerNotBuilt;
  table[REDIT_CUT] = reditHandlerNotBuilt;
  table[REDIT_ROTATE] = reditHandlerNotBuilt;
  table[REDIT_SCALE] = reditHandlerNotBuilt;
  table[REDIT_CROP] = reditHandlerNotBuilt;
  table[REDIT_FLIP] = reditHandlerNotBuilt;
  table[REDIT_UNDO] = reditHandlerNotBuilt;
  table[REDIT_DESKEW] = reditHandlerNotBuilt;
  table[REDIT_INVERT] = reditHandlerNotBuilt;
  table[REDIT_RESIZE] = reditHandlerNotBuilt;
  table[REDIT_TURN] = reditHandlerNotBuilt;
  table[REDIT_MIRROR] = reditHandlerNotBuilt;
  table[REDIT_RECT_ARRAY] = reditHandlerNotBuilt;
  table[REDIT_POLAR_ARRAY] = reditHandlerNotBuilt;
  table[REDIT_CENTER] = reditHandlerNotBuilt;

  // Display, zoom and callbacks.
  table[REDIT_REDRAW] = reditHandlerNotBuilt;
  table[REDIT_FUNCTION] = reditHandlerNotBuilt;
  table[REDIT_COLOR] = reditHandlerNotBuilt;
  table[REDIT_ZOOM] = reditHandlerNotBuilt;
  table[REDIT_ZOOM_SELECTION] = reditHandlerNotBuilt;
  table[REDIT_LAYER] = reditHandlerNotBuilt;
  table[REDIT_LAYER_ZOOM] = reditHandlerNotBuilt;
  table[REDIT_HIGHLIGHT_REDRAW] = reditHandlerNotBuilt;
  table[REDIT_FOREGROUND_REDRAW] = reditHandlerNotBuilt;

  // Drawing into the working image, rows and measuring.
  table[REDIT_BEGIN_RASTERIZE] = reditHandlerNotBuilt;
  table[REDIT_END_RASTERIZE] = reditHandlerNotBuilt;
  table[REDIT_SAVE_SELECTION] = reditHandlerNotBuilt;
  table[REDIT_SCALE_SELECTION] = reditHandlerNotBuilt;
  table[kReditReadRowWords] = reditHandlerNotBuilt;
  table[kReditWriteRowWords] = reditHandlerNotBuilt;
  table[REDIT_WARP] = reditHandlerNotBuilt;
  table[REDIT_WIDTH] = reditHandlerNotBuilt;
  table[REDIT_SPECKLE_SIZE] = reditHandlerNotBuilt;

  // Codes whose work is done by the cleaning (106-108), conversion (61, 84, 86), snapping (71) and
  // text recognition (80-82, 89-94, 98-100, 111, 112) code.
  table[REDIT_AUTODESKEW] = reditHandlerNotBuilt;
  table[REDIT_AUTOCLEAN] = reditHandlerNotBuilt;
  table[REDIT_AUTOCLEANIOP] = reditHandlerNotBuilt;
  table[REDIT_CONVERT] = reditHandlerNotBuilt;
  table[REDIT_CONTOUR] = reditHandlerNotBuilt;
  table[REDIT_EDGE] = reditHandlerNotBuilt;
  table[REDIT_SNAP] = reditHandlerNotBuilt;
  table[REDIT_TEXTLINE] = reditHandlerNotBuilt;
  table[REDIT_TEXTWINDOW] = reditHandlerNotBuilt;
  table[REDIT_CONVERT_TEXT] = reditHandlerNotBuilt;
  table[REDIT_TRAIN_TEXT] = reditHandlerNotBuilt;
  table[REDIT_TEXT_ICR_INIT] = reditHandlerNotBuilt;
  table[REDIT_TEXT_ICR_OPEN] = reditHandlerNotBuilt;
  table[REDIT_TEXT_ICR_TRAIN] = reditHandlerNotBuilt;
  table[REDIT_TEXT_ICR_SAVE] = reditHandlerNotBuilt;
  table[REDIT_TEXT_ICR_CLOSE] = reditHandlerNotBuilt;
  table[REDIT_TEXT_WORD_INIT] = reditHandlerNotBuilt;
  table[REDIT_TEXT_WORD_SAVE] = reditHandlerNotBuilt;
  table[REDIT_TEXT_TOUCH_INIT] = reditHandlerNotBuilt;
  table[REDIT_TEXTIOP] = reditHandlerNotBuilt;
  table[REDIT_TEXT_EXTRACT] = reditHandlerNotBuilt;

  // The engine's own shut-down.
  table[kReditShutDown] = ReditShutDown;
  return table;
}

HandlerTable& Table() {
  static HandlerTable table = MakeHandlerTable();
  return table;
}

bool InTable(int code) { return code >= kReditFirstCode && code <= kReditLastCode; }

}  // namespace

ReditHandler ReditHandlerFor(int code) { return InTable(code) ? Table()[code] : nullptr; }

ReditHandler ReditSwapHandler(int code, ReditHandler handler) {
  if (!InTable(code)) return nullptr;
  ReditHandler previous = Table()[code];
  Table()[code] = handler;
  return previous;
}
