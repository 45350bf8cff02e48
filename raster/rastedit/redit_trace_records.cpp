#include "raster/rastedit/redit_trace_records.h"

#include <string>

#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "raster/rastedit/redit_trace_fields.h"

namespace {

// The REDIT_ names of the codes, by code; null for the codes without one.
constexpr const char* kCodeNames[] = {
    nullptr,
    nullptr,
    "REDIT_LOAD",
    "REDIT_WINDOW",
    "REDIT_ERASE",
    "REDIT_SAVE",
    "REDIT_POLYGON",
    "REDIT_MOVE",
    "REDIT_PASTE",
    "REDIT_LINE",
    "REDIT_COPY",
    "REDIT_CUT",
    "REDIT_ARC",
    "REDIT_ROTATE",
    "REDIT_CIRCLE",
    "REDIT_SPECKLE",
    "REDIT_PREVIOUS",
    "REDIT_ALL",
    nullptr,
    "REDIT_OBJECT",
    nullptr,
    "REDIT_SCALE",
    "REDIT_CROP",
    "REDIT_FLIP",
    "REDIT_CANVAS",
    "REDIT_ADD",
    "REDIT_UNDO",
    "REDIT_REDRAW",
    "REDIT_UNPICK",
    "REDIT_STATUS",
    "REDIT_FUNCTION",
    "REDIT_REMOVE",
    "REDIT_CLEAR",
    "REDIT_COLOR",
    "REDIT_CANCEL",
    "REDIT_ZOOM",
    "REDIT_PICK_SELECT",
    "REDIT_PICK_CUT",
    "REDIT_PLINE",
    "REDIT_APPLY",
    nullptr,
    "REDIT_CREATE",
    "REDIT_MERGE",
    nullptr,
    "REDIT_REPLACE",
    "REDIT_SPECK_END",
    "REDIT_DESKEW",
    "REDIT_CLOSE",
    "REDIT_SAVE_SELECTION",
    "REDIT_SCALE_SELECTION",
    "REDIT_ZOOM_SELECTION",
    "REDIT_BEGIN_RASTERIZE",
    "REDIT_END_RASTERIZE",
    nullptr,
    "REDIT_GET_DEFAULTS",
    "REDIT_SET_DEFAULTS",
    "REDIT_SET_CUR_RAST_LAYER",
    "REDIT_SET_LAYER_VISIBLE",
    "REDIT_SET_COLOR_BY_LAYER",
    "REDIT_SET_INSERT_BY_LAYER",
    "REDIT_ROTATE_ALL",
    "REDIT_CONVERT",
    "REDIT_INVERT",
    "REDIT_RESIZE",
    "REDIT_TURN",
    nullptr,
    "REDIT_MIRROR",
    "REDIT_PICK_ENT",
    "REDIT_PICK_SHOW_ENT",
    "REDIT_VIEW",
    "REDIT_POINT",
    "REDIT_SNAP",
    "REDIT_BOUNDS",
    "REDIT_RECT_ARRAY",
    "REDIT_POLAR_ARRAY",
    "REDIT_CROSSING",
    "REDIT_PCROSSING",
    "REDIT_INSIDE",
    "REDIT_PINSIDE",
    "REDIT_LAYER",
    "REDIT_TEXTLINE",
    "REDIT_TEXTWINDOW",
    "REDIT_CONVERT_TEXT",
    nullptr,
    "REDIT_CONTOUR",
    "REDIT_CONTOURIOP",
    "REDIT_EDGE",
    "REDIT_LAYER_STATUS",
    "REDIT_LAYER_ZOOM",
    "REDIT_TRAIN_TEXT",
    "REDIT_TEXT_ICR_INIT",
    "REDIT_TEXT_ICR_OPEN",
    "REDIT_TEXT_ICR_TRAIN",
    "REDIT_TEXT_ICR_SAVE",
    "REDIT_TEXT_ICR_CLOSE",
    "REDIT_WIDTH",
    "REDIT_SPECKLE_SIZE",
    "REDIT_FONT",
    "REDIT_TEXT_WORD_INIT",
    "REDIT_TEXT_WORD_SAVE",
    "REDIT_TEXT_TOUCH_INIT",
    nullptr,
    nullptr,
    nullptr,
    "REDIT_HIGHLIGHT_REDRAW",
    "REDIT_FOREGROUND_REDRAW",
    "REDIT_AUTODESKEW",
    "REDIT_AUTOCLEAN",
    "REDIT_AUTOCLEANIOP",
    "REDIT_CENTER",
    "REDIT_OUTSIDE_WINDOW",
    "REDIT_TEXTIOP",
    "REDIT_TEXT_EXTRACT",
    "REDIT_RESET_DPI",
};

using namespace trace_fields;

// The field lines of each record and view of the list, in the order of their places; each
// answers the handle variable of the closing line.
#define TRACE_FUNCTION(name, record, variable, handle)               \
  inline const char* Trace_##name(TraceWriter& w, const void* h) {   \
    const auto& r = *static_cast<const record*>(h);                  \
    const char* v = variable;                                        \
    const std::string text = handle;                                 \
    for (int place = 1; place <= kMostPlaces; ++place) {
#define REDIT_RECORD(record, variable, handle) TRACE_FUNCTION(record, record, variable, handle)
#define REDIT_NAMES(view, record, variable, handle) TRACE_FUNCTION(view, record, variable, handle)
#define REDIT_FIELD(record, type, member, accessor, trace, place_in_trace)          \
  static_assert(place_in_trace <= kMostPlaces);                                     \
  if (place == place_in_trace)                                                      \
    trace(w, TraceField{#accessor "(" + text + ")", "&" #accessor "(&" + std::string(v) + ")"}, \
          r.member, r);
#define REDIT_NAMES_FIELD(view, record, member, accessor, trace, place_in_trace) \
  REDIT_FIELD(record, , member, accessor, trace, place_in_trace)
#define REDIT_PLAIN(record, type, member, trace, place_in_trace) \
  static_assert(place_in_trace <= kMostPlaces);                  \
  if (place == place_in_trace)                                   \
    trace(w, TraceField{text + #member, " &(" + text + #member + ")"}, r.member, r);
#define REDIT_END(record) \
  }                       \
  return v;               \
  }
#define REDIT_NAMES_END(view) REDIT_END(view)
#include "raster/rastedit/redit_records.def"
#undef TRACE_FUNCTION

// The record (or another command's names for it) that each code's field lines come from.
struct TracedCode {
  int code;
  const char* (*fields)(TraceWriter& w, const void* handle);
};
constexpr TracedCode kTracedCodes[] = {
    {REDIT_LOAD, Trace_reditLoad},
    {REDIT_WINDOW, Trace_reditWindow},
    {REDIT_OUTSIDE_WINDOW, Trace_reditWindow},
    {REDIT_SAVE, Trace_reditSave},
    {REDIT_POLYGON, Trace_reditPolygon},
    {REDIT_FONT, Trace_reditPolygon},
    {REDIT_MOVE, Trace_reditMove},
    {REDIT_PASTE, Trace_reditPaste},
    {REDIT_LINE, Trace_reditLine},
    {REDIT_COPY, Trace_reditCopy},
    {REDIT_CUT, Trace_reditCut},
    {REDIT_ARC, Trace_reditArc},
    {REDIT_ROTATE, Trace_reditRotate},
    {REDIT_CIRCLE, Trace_reditCircle},
    {REDIT_SPECKLE, Trace_reditSpeckle},
    {REDIT_SCALE, Trace_reditScale},
    {REDIT_CROP, Trace_reditCrop},
    {REDIT_FLIP, Trace_reditFlip},
    {REDIT_CANVAS, Trace_reditCanvas},
    {REDIT_COLOR, Trace_reditColor},
    {REDIT_ZOOM, Trace_reditZoom},
    {REDIT_PLINE, Trace_reditPLine},
    {REDIT_CREATE, Trace_reditCreate},
    {REDIT_DESKEW, Trace_reditDeskew},
    {REDIT_SAVE_SELECTION, Trace_reditSaveSelection},
    {REDIT_SCALE_SELECTION, Trace_reditScaleSelection},
    {REDIT_ZOOM_SELECTION, Trace_reditZoomSelection},
    {REDIT_SET_DEFAULTS, Trace_reditDefaults},
    {REDIT_SET_CUR_RAST_LAYER, Trace_reditCurRastLayer},
    {REDIT_SET_LAYER_VISIBLE, Trace_reditLayerVisible},
    {REDIT_SET_COLOR_BY_LAYER, Trace_reditLayerColor},
    {REDIT_SET_INSERT_BY_LAYER, Trace_reditLayerInsert},
    {REDIT_ROTATE_ALL, Trace_reditRotateAll},
    {REDIT_CONVERT, Trace_reditConvert},
    {REDIT_RESIZE, Trace_reditResize},
    {REDIT_TURN, Trace_reditTurn},
    {REDIT_MIRROR, Trace_reditMirror},
    {REDIT_POINT, Trace_reditPoint},
    {REDIT_CONTOURIOP, Trace_reditPoint},
    {REDIT_WIDTH, Trace_reditPoint},
    {REDIT_SPECKLE_SIZE, Trace_reditPoint},
    {REDIT_SNAP, Trace_reditSnap},
    {REDIT_RECT_ARRAY, Trace_reditRectArray},
    {REDIT_POLAR_ARRAY, Trace_reditPolarArray},
    {REDIT_CROSSING, Trace_reditCrossing},
    {REDIT_PCROSSING, Trace_reditPCrossing},
    {REDIT_INSIDE, Trace_Inside},
    {REDIT_PINSIDE, Trace_PInside},
    {REDIT_TEXTLINE, Trace_reditTextLine},
    {REDIT_TEXTWINDOW, Trace_reditTextWindow},
    {REDIT_CONVERT_TEXT, Trace_reditTextConvert},
    {REDIT_CONTOUR, Trace_reditContour},
    {REDIT_EDGE, Trace_reditEdge},
    {REDIT_LAYER_STATUS, Trace_reditLayerStatus},
    {REDIT_LAYER_ZOOM, Trace_reditLayerZoom},
    {REDIT_TRAIN_TEXT, Trace_reditTextTrain},
    {REDIT_TEXT_ICR_INIT, Trace_reditICRInit},
    {REDIT_TEXT_ICR_OPEN, Trace_reditICROpen},
    {REDIT_TEXT_ICR_TRAIN, Trace_reditICRTrain},
    {REDIT_TEXT_ICR_SAVE, Trace_reditICRSave},
    {REDIT_TEXT_ICR_CLOSE, Trace_reditICRClose},
    {REDIT_TEXT_WORD_INIT, Trace_reditTextWordInit},
    {REDIT_TEXT_WORD_SAVE, Trace_reditTextWordSave},
    {REDIT_TEXT_TOUCH_INIT, Trace_reditTextTouchInit},
    {REDIT_AUTOCLEAN, Trace_reditClean},
    {REDIT_AUTOCLEANIOP, Trace_reditClean},
    {REDIT_CENTER, Trace_Center},
    {REDIT_RESET_DPI, Trace_reditResetDPI},
};

// Writes the field lines of code's record and answers the handle variable of its closing line
// (null when the closing line passes NULL).
const char* WriteFields(TraceWriter& w, int code, const void* h) {
  for (const TracedCode& traced : kTracedCodes)
    if (traced.code == code) return traced.fields(w, h);
  return nullptr;
}

// The closing variable of the codes whose record the trace does not read.
const char* UnreadHandleVariable(int code) {
  switch (code) {
    case REDIT_STATUS:
      return "aHandleStatus";
    case REDIT_GET_DEFAULTS:
      return "aHandleDefaultsPacket";
    case REDIT_BOUNDS:
      return "aHandleBounds";
    default:
      return nullptr;
  }
}

bool TakesNoRecord(int code) {
  switch (code) {
    case REDIT_ERASE:
    case REDIT_PREVIOUS:
    case REDIT_ALL:
    case REDIT_OBJECT:
    case REDIT_ADD:
    case REDIT_UNDO:
    case REDIT_REDRAW:
    case REDIT_UNPICK:
    case REDIT_REMOVE:
    case REDIT_CLEAR:
    case REDIT_CANCEL:
    case REDIT_PICK_SELECT:
    case REDIT_PICK_CUT:
    case REDIT_APPLY:
    case REDIT_MERGE:
    case REDIT_REPLACE:
    case REDIT_SPECK_END:
    case REDIT_CLOSE:
    case REDIT_BEGIN_RASTERIZE:
    case REDIT_END_RASTERIZE:
    case REDIT_INVERT:
    case REDIT_PICK_ENT:
    case REDIT_PICK_SHOW_ENT:
    case REDIT_VIEW:
    case REDIT_LAYER:
    case REDIT_HIGHLIGHT_REDRAW:
    case REDIT_FOREGROUND_REDRAW:
    case REDIT_TEXTIOP:
    case REDIT_TEXT_EXTRACT:
      return true;
    default:
      return false;
  }
}

}  // namespace

const char* ReditCodeName(int code) {
  return code >= 0 && code <= kReditLastCode ? kCodeNames[code] : nullptr;
}

void WriteTraceRecord(TraceWriter& w, int code, const void* handle) {
  if (code == kReditReadRowWords || code == kReditWriteRowWords) return;
  if (code == REDIT_WARP) {
    if (handle != nullptr) Trace_reditWarp(w, handle);
    return;
  }
  if (code == REDIT_AUTODESKEW) {
    w.Line("    RasterEdit(REDIT_AUTODESKEW);\n");
    return;
  }
  const char* name = ReditCodeName(code);
  if (name == nullptr) {
    w.Line("    Unknown command = " + std::to_string(code) + ";\n");
    return;
  }
  if (TakesNoRecord(code)) {
    w.Close(name, nullptr);
    return;
  }
  if (code == REDIT_FUNCTION) {
    // Fixed names only: the record is not read, and may be missing.
    static const reditFunction unread{};
    w.Close(name, Trace_reditFunction(w, &unread));
    return;
  }
  if (const char* variable = UnreadHandleVariable(code)) {
    w.Close(name, variable);
    return;
  }
  // A code that needs its record and got none: the call alone, as the engine receives it.
  w.Close(name, handle != nullptr ? WriteFields(w, code, handle) : nullptr);
}
