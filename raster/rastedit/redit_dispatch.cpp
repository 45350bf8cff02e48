/*
 * Turns an engine command code into the function that carries it out. The table is filled on first
 * use; ReditHandlerFor reads it and ReditSwapHandler exchanges single entries in that same table.
 * A handler receives the command's record as an untyped pointer, casts it to the type its code
 * implies, and answers an engine status. A null entry means that the code has no handler, which
 * differs from reditHandlerNotBuilt, a real handler with an answer of its own.
 */
#include "raster/rastedit/redit_dispatch.h"

#include <array>

#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_automatic_steps.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_conversion_calls.h"
#include "raster/rastedit/redit_cut_paste.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_drawing.h"
#include "raster/rastedit/redit_engine_steps.h"
#include "raster/rastedit/redit_geometric_codes.h"
#include "raster/rastedit/redit_layers.h"
#include "raster/rastedit/redit_recognition_calls.h"
#include "raster/rastedit/redit_rows.h"
#include "raster/rastedit/redit_selection.h"
#include "raster/rastedit/redit_snaps.h"
#include "raster/rastedit/redit_transforms.h"

// Handlers whose backend entry is null call this as well, so a command answers the same whether
// its place in the table or its backend is unfilled.
int reditHandlerNotBuilt(void*) { return kReditNotBuilt; }

namespace {

// Gives the shut-down the signature the table needs; the record is ignored.
int ReditShutDown(void*) { return ShutDownEngine(); }

using HandlerTable = std::array<ReditHandler, kReditLastCode + 1>;

// To plug in a handler, include its header above and put it in place of reditHandlerNotBuilt on
// its code's line; a code that must do nothing stays out of the table (its entry stays null).
// Holes and codes kept only for the trace: 1, 18, 20, 24 REDIT_CANVAS, 40, 43, 44 REDIT_REPLACE,
// 60 REDIT_ROTATE_ALL, 65, 83.
HandlerTable MakeHandlerTable() {
  // Value-initialised, so a code without a line below stays null. The index is not checked by the
  // array: a new code must not exceed kReditLastCode. If a code is assigned twice, the later line
  // wins.
  HandlerTable table{};
  // Raster layers and files.
  table[REDIT_LOAD] = ReditLoad;
  table[REDIT_SAVE] = ReditSave;
  table[REDIT_STATUS] = ReditStatus;
  table[REDIT_CREATE] = ReditCreate;
  table[REDIT_CLOSE] = ReditClose;
  table[REDIT_GET_DEFAULTS] = ReditGetDefaults;
  table[REDIT_SET_DEFAULTS] = ReditSetDefaults;
  table[REDIT_SET_CUR_RAST_LAYER] = ReditSetCurrentLayer;
  table[REDIT_SET_LAYER_VISIBLE] = ReditSetLayerVisible;
  table[REDIT_SET_COLOR_BY_LAYER] = ReditSetLayerColor;
  table[REDIT_SET_INSERT_BY_LAYER] = ReditSetLayerInsert;
  table[REDIT_LAYER_STATUS] = ReditLayerStatus;
  table[REDIT_RESET_DPI] = ReditResetDpi;

  // Selection: pick codes, modes, selection commands, speckles, unpick, previous, all, bounds. The
  // geometric codes 6, 9, 12, 14, 38, 70 and 97 draw instead outside selection mode.
  table[REDIT_PICK_SELECT] = ReditPickSelect;
  table[REDIT_PICK_CUT] = ReditPickCut;
  table[REDIT_PICK_ENT] = ReditPickEntity;
  table[REDIT_PICK_SHOW_ENT] = ReditPickShowEntity;
  table[REDIT_ADD] = ReditAdd;
  table[REDIT_REMOVE] = ReditRemove;
  // These codes keep one entry for selecting and drawing alike; the choice is made inside the
  // handler at call time, not by changing the table.
  table[REDIT_WINDOW] = ReditWindowCode;
  table[REDIT_POLYGON] = ReditPolygonCode;
  table[REDIT_LINE] = ReditLineCode;
  table[REDIT_ARC] = ReditArcCode;
  table[REDIT_CIRCLE] = ReditCircleCode;
  table[REDIT_OBJECT] = ReditObjectCode;
  table[REDIT_PLINE] = ReditPlineCode;
  table[REDIT_VIEW] = ReditViewCode;
  table[REDIT_POINT] = ReditPointCode;
  table[REDIT_CROSSING] = ReditCrossingCode;
  table[REDIT_PCROSSING] = ReditPCrossingCode;
  table[REDIT_INSIDE] = ReditInsideCode;
  table[REDIT_PINSIDE] = ReditPInsideCode;
  table[REDIT_CONTOURIOP] = ReditContourIopCode;
  table[REDIT_FONT] = ReditFontCode;
  table[REDIT_OUTSIDE_WINDOW] = ReditOutsideWindowCode;
  table[REDIT_SPECKLE] = ReditSpeckle;
  table[REDIT_SPECK_END] = ReditSpeckEnd;
  table[REDIT_PREVIOUS] = ReditPrevious;
  table[REDIT_ALL] = ReditAll;
  table[REDIT_UNPICK] = ReditUnpick;
  table[REDIT_CLEAR] = ReditClear;
  table[REDIT_CANCEL] = ReditCancel;
  table[REDIT_APPLY] = ReditApply;
  table[REDIT_MERGE] = ReditMerge;
  table[REDIT_BOUNDS] = ReditBounds;

  // Cut, copy, paste and transforms.
  table[REDIT_ERASE] = ReditErase;
  table[REDIT_MOVE] = ReditMove;
  // Pasting from the buffer depends on an earlier REDIT_CUT having filled it; without a buffer the
  // handler answers kReditNothingToWorkOn.
  table[REDIT_PASTE] = ReditPaste;
  table[REDIT_COPY] = ReditCopy;
  // Also serves as copying to the buffer or a file: unless cutMode is 1, the handler commits the
  // selection back instead of erasing it.
  table[REDIT_CUT] = ReditCut;
  table[REDIT_ROTATE] = ReditRotate;
  table[REDIT_SCALE] = ReditScale;
  table[REDIT_CROP] = ReditCrop;
  table[REDIT_FLIP] = ReditFlip;
  table[REDIT_UNDO] = ReditUndo;
  table[REDIT_DESKEW] = ReditDeskew;
  table[REDIT_INVERT] = ReditInvert;
  table[REDIT_RESIZE] = ReditResize;
  table[REDIT_TURN] = ReditTurn;
  table[REDIT_MIRROR] = ReditMirror;
  table[REDIT_RECT_ARRAY] = ReditRectArray;
  table[REDIT_POLAR_ARRAY] = ReditPolarArray;
  table[REDIT_CENTER] = ReditCenter;

  // Display, zoom and callbacks.
  table[REDIT_REDRAW] = ReditRedraw;
  table[REDIT_FUNCTION] = ReditFunction;
  table[REDIT_COLOR] = ReditColor;
  table[REDIT_ZOOM] = ReditZoom;
  table[REDIT_ZOOM_SELECTION] = ReditZoomSelection;
  table[REDIT_LAYER] = ReditLayer;
  table[REDIT_LAYER_ZOOM] = ReditLayerZoom;
  table[REDIT_HIGHLIGHT_REDRAW] = ReditHighlightRedraw;
  table[REDIT_FOREGROUND_REDRAW] = ReditForegroundRedraw;

  // Drawing into the working image, rows and measuring.
  table[REDIT_BEGIN_RASTERIZE] = ReditBeginRasterize;
  table[REDIT_END_RASTERIZE] = ReditEndRasterize;
  table[REDIT_SAVE_SELECTION] = ReditSaveSelection;
  table[REDIT_SCALE_SELECTION] = ReditScaleSelection;
  table[kReditReadRowWords] = ReditReadRowWords;
  table[kReditWriteRowWords] = ReditWriteRowWords;
  table[REDIT_WARP] = ReditWarp;
  table[REDIT_WIDTH] = ReditWidth;
  table[REDIT_SPECKLE_SIZE] = ReditSpeckleSize;

  // Codes whose work is done by the cleaning (106-108), conversion (61, 84, 86), snapping (71) and
  // text recognition (80-82, 89-94, 98-100, 111, 112) code.
  table[REDIT_AUTODESKEW] = ReditAutoDeskew;
  table[REDIT_AUTOCLEAN] = ReditAutoClean;
  // Unlike REDIT_AUTOCLEAN, this step works on a copy and keeps the page as it was, so that
  // cancelling the review can restore it.
  table[REDIT_AUTOCLEANIOP] = ReditAutoCleanIop;
  // This handler and ReditContour answer not built while their conversion entry is null. ReditEdge
  // does so only for modes 2 and 3, since its other modes need no conversion.
  table[REDIT_CONVERT] = ReditConvert;
  table[REDIT_CONTOUR] = ReditContour;
  table[REDIT_EDGE] = ReditEdge;
  table[REDIT_SNAP] = ReditSnap;
  table[REDIT_TEXTLINE] = ReditTextLineCode;
  table[REDIT_TEXTWINDOW] = ReditTextWindowCode;
  table[REDIT_CONVERT_TEXT] = ReditConvertText;
  table[REDIT_TRAIN_TEXT] = ReditTrainText;
  table[REDIT_TEXT_ICR_INIT] = ReditIcrInit;
  table[REDIT_TEXT_ICR_OPEN] = ReditIcrOpen;
  table[REDIT_TEXT_ICR_TRAIN] = ReditIcrTrain;
  table[REDIT_TEXT_ICR_SAVE] = ReditIcrSave;
  table[REDIT_TEXT_ICR_CLOSE] = ReditIcrClose;
  table[REDIT_TEXT_WORD_INIT] = ReditWordInit;
  table[REDIT_TEXT_WORD_SAVE] = ReditWordSave;
  table[REDIT_TEXT_TOUCH_INIT] = ReditTouchInit;
  table[REDIT_TEXTIOP] = ReditTextIopCode;
  // Runs through the cleaning's despeckle entry with mode 16, not through a text recognition
  // entry, so it depends on the cleaning being installed.
  table[REDIT_TEXT_EXTRACT] = ReditTextExtract;

  // The engine's own shut-down.
  table[kReditShutDown] = ReditShutDown;
  return table;
}

// The static is built once, on the first call. Returning a reference lets ReditSwapHandler's
// changes last for later lookups.
HandlerTable& Table() {
  static HandlerTable table = MakeHandlerTable();
  return table;
}

// Must be asked before the table is indexed: it turns away negative codes as well as those past
// the end.
bool InTable(int code) { return code >= kReditFirstCode && code <= kReditLastCode; }

}  // namespace

// Null stands both for a code out of range and for a hole in the table, so the caller has to test
// the answer before calling it.
ReditHandler ReditHandlerFor(int code) { return InTable(code) ? Table()[code] : nullptr; }

// Answers the handler that was there, so that the caller can put it back later. A null handler
// turns the code into a hole. A null answer may mean that the place was empty or that the code is
// out of range, in which case nothing was changed.
ReditHandler ReditSwapHandler(int code, ReditHandler handler) {
  if (!InTable(code)) return nullptr;
  ReditHandler previous = Table()[code];
  Table()[code] = handler;
  return previous;
}
