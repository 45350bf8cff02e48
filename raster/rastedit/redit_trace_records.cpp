#include "raster/rastedit/redit_trace_records.h"

#include <string>

#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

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

template <typename Record>
const Record& As(const void* handle) {
  return *static_cast<const Record*>(handle);
}

// The value text of a callback: its fixed name when set, else the given text for none.
std::string Named(bool set, const char* name, const char* none = "0") { return set ? name : none; }

void Load(TraceWriter& w, const reditLoad& r) {
  const char* v = "aHandleLoad";
  w.FileName(Field("REDIT_LOAD_FN", v), r.FN);
  w.Angle(Field("REDIT_LOAD_ANGLE", v), r.ANGLE);
  w.Int(Field("REDIT_LOAD_FMT", v), r.FMT);
  w.Real(Field("REDIT_LOAD_COLUMN_DPI", v), r.COLUMN_DPI);
  w.Real(Field("REDIT_LOAD_ROW_DPI", v), r.ROW_DPI);
  w.Assign(Field("REDIT_LOAD_CALLBACK", v), Named(r.CALLBACK != nullptr, "setLoadFunc"));
}

void Save(TraceWriter& w, const reditSave& r) {
  const char* v = "aHandleSave";
  w.FileName(Field("REDIT_SAVE_FN", v), r.FN);
  w.Angle(Field("REDIT_SAVE_ANGLE", v), r.ANGLE);
  w.Int(Field("REDIT_SAVE_FMT", v), r.FMT);
  w.Assign(Field("REDIT_SAVE_CALLBACK", v), Named(r.CALLBACK != nullptr, "setSaveFunc"));
}

void Move(TraceWriter& w, const reditMove& r) {
  const char* v = "aHandleMove";
  w.Point(Field("REDIT_MOVE_POINT1", v), r.POINT1);
  w.Point(Field("REDIT_MOVE_POINT2", v), r.POINT2);
  w.Int(Field("REDIT_MOVE_PRESERVE", v), r.PRESERVE);
}

void Paste(TraceWriter& w, const reditPaste& r) {
  const char* v = "aHandlePaste";
  w.FileName(Field("REDIT_PASTE_FN", v), r.FN);
  w.Point(Field("REDIT_PASTE_INSERT", v), r.INSERT);
  w.Int(Field("REDIT_PASTE_FMT", v), r.FMT);
  w.Real(Field("REDIT_PASTE_COLUMN_DPI", v), r.COLUMN_DPI);
  w.Real(Field("REDIT_PASTE_ROW_DPI", v), r.ROW_DPI);
}

void Line(TraceWriter& w, const reditLine& r) {
  std::string source = Field("REDIT_LINE_SOURCE", "aHandleLine");
  w.Real("G_LINE_X1(&" + source + ")", r.SOURCE.x1);
  w.Real("G_LINE_Y1(&" + source + ")", r.SOURCE.y1);
  w.Real("G_LINE_X2(&" + source + ")", r.SOURCE.x2);
  w.Real("G_LINE_Y2(&" + source + ")", r.SOURCE.y2);
  w.Int(Field("REDIT_LINE_WIDTH", "aHandleLine"), r.WIDTH);
}

void Cut(TraceWriter& w, const reditCut& r) {
  const char* v = "aHandleCut";
  w.FileName(Field("REDIT_CUT_FN", v), r.FN);
  w.Extents(Field("REDIT_CUT_WINDOW", v), r.WINDOW);
  w.Int(Field("REDIT_CUT_FMT", v), r.FMT);
}

void Arc(TraceWriter& w, const reditArc& r) {
  std::string source = "&" + Field("REDIT_ARC_SOURCE", "aHandleArc") + ")";
  w.Real("G_ARC_XCENTER(" + source, r.SOURCE.cx);
  w.Real("G_ARC_YCENTER(" + source, r.SOURCE.cy);
  w.Angle("G_ARC_STANGLE(" + source, r.SOURCE.startAngle);
  w.Angle("G_ARC_ENDANGLE(" + source, r.SOURCE.endAngle);
  w.Real("G_ARC_RADIUS(" + source, r.SOURCE.radius);
  w.Int(Field("REDIT_ARC_WIDTH", "aHandleArc"), r.WIDTH);
}

void Rotate(TraceWriter& w, const reditRotate& r) {
  const char* v = "aHandleRotate";
  w.Angle(Field("REDIT_ROTATE_ANGLE", v), r.ANGLE);
  w.Point(Field("REDIT_ROTATE_POINT", v), r.POINT);
  w.Int(Field("REDIT_ROTATE_PRESERVE", v), r.PRESERVE);
}

void Circle(TraceWriter& w, const reditCircle& r) {
  std::string source = "&" + Field("REDIT_CIRCLE_SOURCE", "aHandleCircle") + ")";
  w.Real("G_CIRC_XCENTER(" + source, r.SOURCE.cx);
  w.Real("G_CIRC_YCENTER(" + source, r.SOURCE.cy);
  w.Real("G_CIRC_RADIUS(" + source, r.SOURCE.radius);
  w.Int(Field("REDIT_CIRCLE_WIDTH", "aHandleCircle"), r.WIDTH);
}

void Speckle(TraceWriter& w, const reditSpeckle& r) {
  const char* v = "aHandleSpeckle";
  w.Real(Field("REDIT_SPECKLE_WIDTH", v), r.WIDTH);
  w.Real(Field("REDIT_SPECKLE_HEIGHT", v), r.HEIGHT);
  w.Int(Field("REDIT_SPECKLE_MODE", v), r.MODE);
}

void Scale(TraceWriter& w, const reditScale& r) {
  const char* v = "aHandleScale";
  w.Real(Field("REDIT_SCALE_SCANLINE", v), r.SCANLINE);
  w.Real(Field("REDIT_SCALE_PIXEL", v), r.PIXEL);
  w.Point(Field("REDIT_SCALE_POINT", v), r.POINT);
  w.Int(Field("REDIT_SCALE_PRESERVE", v), r.PRESERVE);
}

void Function(TraceWriter& w) {
  const char* v = "aHandleFunction";
  w.Assign(Field("REDIT_FUNCTION_ADDRESS", v), "zoomFunc");
  w.Assign(Field("REDIT_FUNCTION_INIT_ADDRESS", v), "DispInitFunc");
  w.Assign(Field("REDIT_FUNCTION_TERM_ADDRESS", v), "DispTermFunc");
  w.Assign(Field("REDIT_FUNCTION_SLINE_ADDRESS", v), "SlineFunc");
  w.Assign(Field("REDIT_FUNCTION_BITMAP_ADDRESS", v), "BitmapFunc");
  w.Assign(Field("REDIT_FUNCTION_SLINE_BUFFER", v), "SlineBuff");
  w.Assign(Field("REDIT_FUNCTION_BITMAP_BUFFER", v), "BitmapBuff");
  w.Assign(Field("REDIT_FUNCTION_CONTEXT", v), "&userContext");
}

void Color(TraceWriter& w, const reditColor& r) {
  const char* v = "aHandleColor";
  w.Int(Field("REDIT_COLOR_FG", v), r.FG);
  w.Int(Field("REDIT_COLOR_BG", v), r.BG);
  w.Int(Field("REDIT_COLOR_HL", v), r.HL);
  w.Assign(Field("REDIT_COLOR_FN", v), Named(r.FN != nullptr, "setColorFunc"));
}

// The view of REDIT_ZOOM and REDIT_LAYER_ZOOM: the viewport, then the canvas in the given order.
void Zoom(TraceWriter& w, const geoBox& viewport, const char* prefix, const char* v,
          const char* first, int firstValue, const char* second, int secondValue, int offsetX,
          int offsetY) {
  std::string p = prefix;
  w.Extents(Field((p + "_VIEWPORT").c_str(), v), viewport);
  w.Int(Field((p + first).c_str(), v), firstValue);
  w.Int(Field((p + second).c_str(), v), secondValue);
  w.Int(Field((p + "_CANVAS_OFFSX").c_str(), v), offsetX);
  w.Int(Field((p + "_CANVAS_OFFSY").c_str(), v), offsetY);
}

void Create(TraceWriter& w, const reditCreate& r) {
  const char* v = "aHandleCreate";
  w.Real(Field("REDIT_CREATE_WIDTH", v), r.WIDTH);
  w.Real(Field("REDIT_CREATE_HEIGHT", v), r.HEIGHT);
  w.Real(Field("REDIT_CREATE_ROW_DPI", v), r.ROW_DPI);
  w.Real(Field("REDIT_CREATE_COL_DPI", v), r.COL_DPI);
}

void ScaleSelection(TraceWriter& w, const reditScaleSelection& r) {
  const char* v = "aHandleSSelection";
  w.Extents(Field("REDIT_SCALE_SELECTION_WINDOW", v), r.WINDOW);
  w.Real(Field("REDIT_SCALE_SELECTION_COLDPI", v), r.COLDPI);
  w.Real(Field("REDIT_SCALE_SELECTION_ROWDPI", v), r.ROWDPI);
  w.Real(Field("REDIT_SCALE_SELECTION_SCANLINE", v), r.SCANLINE);
  w.Real(Field("REDIT_SCALE_SELECTION_PIXEL", v), r.PIXEL);
  w.Int(Field("REDIT_SCALE_SELECTION_NROWS", v), r.NROWS);
  w.Int(Field("REDIT_SCALE_SELECTION_NCOLS", v), r.NCOLS);
  w.Angle(Field("REDIT_SCALE_SELECTION_ANGLE", v), r.ANGLE);
  w.Int(Field("REDIT_SCALE_SELECTION_FIT", v), r.FIT);
}

void LayerInsert(TraceWriter& w, const reditLayerInsert& r) {
  const char* v = "aHandleLayerInsert";
  w.Int(Field("REDIT_LAYER_INSERT_LAYER", v), r.INSERT_LAYER);
  w.Real(Field("REDIT_LAYER_INSERT_UNITS", v), r.INSERT_UNITS);
  w.Point(Field("REDIT_LAYER_INSERT_ORIGIN", v), r.INSERT_ORIGIN);
}

void Convert(TraceWriter& w, const reditConvert& r) {
  const char* v = "aHandleConvert";
  w.Real(Field("REDIT_CONVERT_ORTHO_TOLERANCE", v), r.ORTHO_TOLERANCE);
  w.Int(Field("REDIT_CONVERT_ORTHO_USE_WIDTH", v), r.ORTHO_USE_WIDTH);
  w.Real(Field("REDIT_CONVERT_GRID_TOLERANCE", v), r.GRID_TOLERANCE);
  w.Int(Field("REDIT_CONVERT_GRID_USE_WIDTH", v), r.GRID_USE_WIDTH);
  w.Int(Field("REDIT_CONVERT_COMPOSED_SEGMENTS", v), r.COMPOSED_SEGMENTS);
  w.Int(Field("REDIT_CONVERT_PROMOTE_ALIGNMENTS", v), r.PROMOTE_ALIGNMENTS);
  w.Int(Field("REDIT_CONVERT_ERASE", v), r.ERASE);
  w.Assign(Field("REDIT_CONVERT_FUNCTION", v), "convertCallBack");
  w.Vertices(Field("REDIT_CONVERT_RECTIFY_INFO", v), r.RECTIFY_INFO, "PGON");
}

// An angle and a point: REDIT_DESKEW, REDIT_ROTATE_ALL, and REDIT_MIRROR before its flag.
void AnglePoint(TraceWriter& w, const std::string& prefix, const char* v, double angle,
                const geoPoint& point) {
  w.Angle(Field((prefix + "_ANGLE").c_str(), v), angle);
  w.Point(Field((prefix + "_POINT").c_str(), v), point);
}

void Snap(TraceWriter& w, const reditSnap& r) {
  const char* v = "aHandleSnap";
  w.Point(Field("REDIT_SNAP_SOURCE", v), r.SOURCE);
  w.Int(Field("REDIT_SNAP_MODE", v), r.MODE);
  w.Real(Field("REDIT_SNAP_APERTURE", v), r.APERTURE);
  w.Real(Field("REDIT_SNAP_TOLERANCE", v), r.TOLERANCE);
  w.Unsigned(Field("REDIT_SNAP_TYPE", v), unsigned(r.TYPE));
}

// The two array records name their handle without its address, except for the points.
void RectArray(TraceWriter& w, const reditRectArray& r) {
  w.Int("REDIT_RECT_ARRAY_NCOLS(aHandleRectArray)", r.NCOLS);
  w.Int("REDIT_RECT_ARRAY_NROWS(aHandleRectArray)", r.NROWS);
  w.Real("REDIT_RECT_ARRAY_XTRAN(aHandleRectArray)", r.XTRAN);
  w.Real("REDIT_RECT_ARRAY_YTRAN(aHandleRectArray)", r.YTRAN);
}

void PolarArray(TraceWriter& w, const reditPolarArray& r) {
  w.Int("REDIT_POLAR_ARRAY_NITEMS(aHandlePolarArray)", r.NITEMS);
  w.Point(Field("REDIT_POLAR_ARRAY_BASE_POINT", "aHandlePolarArray"), r.BASE_POINT);
  w.Point(Field("REDIT_POLAR_ARRAY_DATA_POINT", "aHandlePolarArray"), r.DATA_POINT);
  w.Real("REDIT_POLAR_ARRAY_ANGLE(aHandlePolarArray)", r.ANGLE);
  w.Int("REDIT_POLAR_ARRAY_ROTATE(aHandlePolarArray)", r.ROTATE);
}

void TextLine(TraceWriter& w, const reditTextLine& r) {
  const char* source = "( &(aHandleTextLine->SourceLine))";
  w.Real(std::string("G_LINE_X1") + source, r.SourceLine.x1);
  w.Real(std::string("G_LINE_Y1") + source, r.SourceLine.y1);
  w.Real(std::string("G_LINE_X2") + source, r.SourceLine.x2);
  w.Real(std::string("G_LINE_Y2") + source, r.SourceLine.y2);
  w.Unsigned("aHandleTextLine->CharSizeMin", r.CharSizeMin);
  w.Unsigned("aHandleTextLine->CharSizeMax", r.CharSizeMax);
}

void TextWindow(TraceWriter& w, const reditTextWindow& r) {
  const char* window = "( &(aHandleTextWindow->Window))";
  w.Real(std::string("G_EXTENTS_XMIN") + window, r.Window.xmin);
  w.Real(std::string("G_EXTENTS_YMIN") + window, r.Window.ymin);
  w.Real(std::string("G_EXTENTS_XMAX") + window, r.Window.xmax);
  w.Real(std::string("G_EXTENTS_YMAX") + window, r.Window.ymax);
  w.Unsigned("aHandleTextWindow->CharSizeMin", r.CharSizeMin);
  w.Unsigned("aHandleTextWindow->CharSizeMax", r.CharSizeMax);
}

void Contour(TraceWriter& w, const reditContour& r) {
  const char* v = "aHandleContour";
  w.Real(Field("REDIT_CONTOUR_LINE_WIDTH_MAX", v), r.LINE_WIDTH_MAX);
  w.Real(Field("REDIT_CONTOUR_SMOOTHING", v), r.SMOOTHING);
  w.Int(Field("REDIT_CONTOUR_COMPOSE_SEGMENTS", v), r.COMPOSE_SEGMENTS);
  w.Int(Field("REDIT_CONTOUR_LAYER_FILL", v), r.LAYER_FILL);
  w.Int(Field("REDIT_CONTOUR_TEXT_STRING", v), r.TEXT_STRING);
  w.Real(Field("REDIT_CONTOUR_TEXT_OPTION", v), r.TEXT_OPTION);
  w.Int(Field("REDIT_CONTOUR_ERASE", v), r.ERASE);
  w.Assign(Field("REDIT_CONTOUR_FUNCTION", v), "contourCallBack");
}

void LayerStatus(TraceWriter& w, const reditLayerStatus& r) {
  const char* v = "aHandleLayerStatus";
  w.Real(Field("REDIT_LAYER_STATUS_IMAGE_WIDTH", v), r.IMAGE_WIDTH);
  w.Real(Field("REDIT_LAYER_STATUS_IMAGE_HEIGHT", v), r.IMAGE_HEIGHT);
  w.Real(Field("REDIT_LAYER_STATUS_IMAGE_ROW_DPI", v), r.IMAGE_ROW_DPI);
  w.Real(Field("REDIT_LAYER_STATUS_IMAGE_COLUMN_DPI", v), r.IMAGE_COLUMN_DPI);
  w.Real(Field("REDIT_LAYER_STATUS_WORLDINSERTX", v), r.WORLDINSERTX);
  w.Real(Field("REDIT_LAYER_STATUS_WORLDINSERTY", v), r.WORLDINSERTY);
  w.Real(Field("REDIT_LAYER_STATUS_INCHESPERUSERUNIT", v), r.INCHESPERUSERUNIT);
  w.Int(Field("REDIT_LAYER_STATUS_LAYERNUM", v), r.LAYERNUM);
}

// Writes the field lines of code's record and answers the handle variable of its closing line
// (null when the closing line passes NULL).
const char* WriteFields(TraceWriter& w, int code, const void* h) {
  switch (code) {
    case REDIT_LOAD:
      Load(w, As<reditLoad>(h));
      return "aHandleLoad";
    case REDIT_WINDOW:
    case REDIT_OUTSIDE_WINDOW:
      w.Extents(Field("REDIT_WINDOW_EXTENTS", "aHandleWindow"), As<reditWindow>(h).EXTENTS);
      return "aHandleWindow";
    case REDIT_SAVE:
      Save(w, As<reditSave>(h));
      return "aHandleSave";
    case REDIT_POLYGON:
    case REDIT_FONT:
      w.Vertices(Field("REDIT_POLYGON_POLY", "aHandlePolygon"), As<reditPolygon>(h).POLY, "PGON");
      return "aHandlePolygon";
    case REDIT_MOVE:
      Move(w, As<reditMove>(h));
      return "aHandleMove";
    case REDIT_PASTE:
      Paste(w, As<reditPaste>(h));
      return "aHandlePaste";
    case REDIT_LINE:
      Line(w, As<reditLine>(h));
      return "aHandleLine";
    case REDIT_COPY:
      w.Point(Field("REDIT_COPY_POINT1", "aHandleCopy"), As<reditCopy>(h).POINT1);
      w.Point(Field("REDIT_COPY_POINT2", "aHandleCopy"), As<reditCopy>(h).POINT2);
      return "aHandleCopy";
    case REDIT_CUT:
      Cut(w, As<reditCut>(h));
      return "aHandleCut";
    case REDIT_ARC:
      Arc(w, As<reditArc>(h));
      return "aHandleArc";
    case REDIT_ROTATE:
      Rotate(w, As<reditRotate>(h));
      return "aHandleRotate";
    case REDIT_CIRCLE:
      Circle(w, As<reditCircle>(h));
      return "aHandleCircle";
    case REDIT_SPECKLE:
      Speckle(w, As<reditSpeckle>(h));
      return "aHandleSpeckle";
    case REDIT_SCALE:
      Scale(w, As<reditScale>(h));
      return "aHandleScale";
    case REDIT_CROP:
      w.Extents(Field("REDIT_CROP_WINDOW", "aHandleCrop"), As<reditCrop>(h).WINDOW);
      return "aHandleCrop";
    case REDIT_FLIP:
      w.Int(Field("REDIT_FLIP_TYPE", "aHandleFlip"), As<reditFlip>(h).TYPE);
      return "aHandleFlip";
    case REDIT_CANVAS:
      w.Real(Field("REDIT_CANVAS_WIDTH", "aHandleCanvas"), As<reditCanvas>(h).WIDTH);
      w.Real(Field("REDIT_CANVAS_HEIGHT", "aHandleCanvas"), As<reditCanvas>(h).HEIGHT);
      return "aHandleCanvas";
    case REDIT_COLOR:
      Color(w, As<reditColor>(h));
      return "aHandleColor";
    case REDIT_ZOOM: {
      const reditZoom& r = As<reditZoom>(h);
      Zoom(w, r.VIEWPORT, "REDIT_ZOOM", "aHandleZoom", "_CANVAS_NROWS", r.CANVAS_NROWS,
           "_CANVAS_NCOLS", r.CANVAS_NCOLS, r.CANVAS_OFFSX, r.CANVAS_OFFSY);
      return "aHandleZoom";
    }
    case REDIT_PLINE:
      w.Vertices(Field("REDIT_PLINE_SOURCE", "aHandlePLine"), As<reditPLine>(h).SOURCE, "PLINE");
      w.Int(Field("REDIT_PLINE_WIDTH", "aHandlePLine"), As<reditPLine>(h).WIDTH);
      return "aHandlePLine";
    case REDIT_CREATE:
      Create(w, As<reditCreate>(h));
      return "aHandleCreate";
    case REDIT_DESKEW:
      AnglePoint(w, "REDIT_DESKEW", "aHandleDeskew", As<reditDeskew>(h).ANGLE,
                 As<reditDeskew>(h).POINT);
      return "aHandleDeskew";
    case REDIT_SAVE_SELECTION: {
      const char* v = "aHandleSaveSelection";
      w.FileName(Field("REDIT_SAVE_SELECTION_FN", v), As<reditSaveSelection>(h).FN);
      w.Int(Field("REDIT_SAVE_SELECTION_FMT", v), As<reditSaveSelection>(h).FMT);
      return v;
    }
    case REDIT_SCALE_SELECTION:
      ScaleSelection(w, As<reditScaleSelection>(h));
      return "aHandleSSelection";
    case REDIT_ZOOM_SELECTION: {
      const char* v = "aHandleZoomSelection";
      w.Real(Field("REDIT_ZOOM_SELECT_ROW_DPI", v), As<reditZoomSelection>(h).ZOOM_SELECT_ROW_DPI);
      w.Real(Field("REDIT_ZOOM_SELECT_COLUMN_DPI", v),
             As<reditZoomSelection>(h).ZOOM_SELECT_COLUMN_DPI);
      w.Assign(Field("REDIT_ZOOM_SELECT_FUNCTION", v), "zoomFunc");
      return v;
    }
    case REDIT_SET_DEFAULTS: {
      const char* v = "aHandlereditDefaults";
      w.Real(Field("REDIT_DEFAULT_ROW_DPI", v), As<reditDefaults>(h).DEFAULT_ROW_DPI);
      w.Real(Field("REDIT_DEFAULT_COLUMN_DPI", v), As<reditDefaults>(h).DEFAULT_COLUMN_DPI);
      return v;
    }
    case REDIT_SET_CUR_RAST_LAYER:
      w.Int(Field("REDIT_CUR_RASTER_LAYER", "aHandleCurRastLayer"),
            As<reditCurRastLayer>(h).CUR_RASTER_LAYER);
      return "aHandleCurRastLayer";
    case REDIT_SET_LAYER_VISIBLE: {
      const char* v = "aHandleLayerVisible";
      w.Int(Field("REDIT_LAYER_VISIBLE_VALUE", v), As<reditLayerVisible>(h).VALUE);
      w.Int(Field("REDIT_LAYER_VISIBLE_LAYER", v), As<reditLayerVisible>(h).LAYER);
      return v;
    }
    case REDIT_SET_COLOR_BY_LAYER: {
      const char* v = "aHandleLayerColor";
      w.Int(Field("REDIT_LAYER_COLOR_VALUE", v), As<reditLayerColor>(h).COLOR_VALUE);
      w.Int(Field("REDIT_LAYER_HILITE_VALUE", v), As<reditLayerColor>(h).HILITE_VALUE);
      w.Int(Field("REDIT_LAYER_COLOR_LAYER", v), As<reditLayerColor>(h).COLOR_LAYER);
      return v;
    }
    case REDIT_SET_INSERT_BY_LAYER:
      LayerInsert(w, As<reditLayerInsert>(h));
      return "aHandleLayerInsert";
    case REDIT_ROTATE_ALL:
      AnglePoint(w, "REDIT_ROTATE_ALL", "aHandleRotateAll", As<reditRotateAll>(h).ANGLE,
                 As<reditRotateAll>(h).POINT);
      return "aHandleRotateAll";
    case REDIT_CONVERT:
      Convert(w, As<reditConvert>(h));
      return "aHandleConvert";
    case REDIT_RESIZE: {
      const char* v = "aHandleResize";
      w.Real(Field("REDIT_RESIZE_WIDTH", v), As<reditResize>(h).WIDTH);
      w.Real(Field("REDIT_RESIZE_HEIGHT", v), As<reditResize>(h).HEIGHT);
      w.Point(Field("REDIT_RESIZE_ORIGIN", v), As<reditResize>(h).ORIGIN);
      return v;
    }
    case REDIT_TURN:
      w.Angle(Field("REDIT_TURN_ANGLE", "aHandleTurn"), As<reditTurn>(h).ANGLE);
      return "aHandleTurn";
    case REDIT_MIRROR:
      AnglePoint(w, "REDIT_MIRROR", "aHandleMirror", As<reditMirror>(h).ANGLE,
                 As<reditMirror>(h).POINT);
      w.Int(Field("REDIT_MIRROR_PRESERVE", "aHandleMirror"), As<reditMirror>(h).PRESERVE);
      return "aHandleMirror";
    case REDIT_POINT:
    case REDIT_CONTOURIOP:
    case REDIT_WIDTH:
    case REDIT_SPECKLE_SIZE:
      w.Point(Field("REDIT_POINT_SOURCE", "aHandlePoint"), As<reditPoint>(h).SOURCE);
      w.Int(Field("REDIT_POINT_WIDTH", "aHandlePoint"), As<reditPoint>(h).WIDTH);
      return "aHandlePoint";
    case REDIT_SNAP:
      Snap(w, As<reditSnap>(h));
      return "aHandleSnap";
    case REDIT_RECT_ARRAY:
      RectArray(w, As<reditRectArray>(h));
      return "aHandleRectArray";
    case REDIT_POLAR_ARRAY:
      PolarArray(w, As<reditPolarArray>(h));
      return "aHandlePolarArray";
    case REDIT_CROSSING:
      w.Extents(Field("REDIT_CROSSING_EXTENTS", "aHandleCrossing"), As<reditCrossing>(h).EXTENTS);
      return "aHandleCrossing";
    case REDIT_PCROSSING:
      w.Vertices(Field("REDIT_PCROSSING_POLY", "aHandlePCrossing"), As<reditPCrossing>(h).POLY,
                 "PGON");
      return "aHandlePCrossing";
    case REDIT_INSIDE:
      w.Extents(Field("REDIT_INSIDE_EXTENTS", "aHandleInside"), As<reditInside>(h).EXTENTS);
      return "aHandleInside";
    case REDIT_PINSIDE:
      w.Vertices(Field("REDIT_PINSIDE_POLY", "aHandlePInside"), As<reditPInside>(h).POLY, "PGON");
      return "aHandlePInside";
    case REDIT_TEXTLINE:
      TextLine(w, As<reditTextLine>(h));
      return "aHandleTextLine";
    case REDIT_TEXTWINDOW:
      TextWindow(w, As<reditTextWindow>(h));
      return "aHandleTextWindow";
    case REDIT_CONTOUR:
      Contour(w, As<reditContour>(h));
      return "aHandleContour";
    case REDIT_EDGE:
      w.Line(" \tREDIT_EDGE_MODE(aHandleEdge) = " + std::to_string(As<reditEdge>(h).MODE) + "\n");
      return "aHandleEdge";
    case REDIT_LAYER_STATUS:
      LayerStatus(w, As<reditLayerStatus>(h));
      return "aHandleLayerStatus";
    case REDIT_LAYER_ZOOM: {
      const reditLayerZoom& r = As<reditLayerZoom>(h);
      Zoom(w, r.VIEWPORT, "REDIT_LAYER_ZOOM", "aHandleLayerZoom", "_CANVAS_NCOLS", r.CANVAS_NCOLS,
           "_CANVAS_NROWS", r.CANVAS_NROWS, r.CANVAS_OFFSX, r.CANVAS_OFFSY);
      w.Int(Field("REDIT_LAYER_ZOOM_LAYERNUM", "aHandleLayerZoom"), r.LAYERNUM);
      return "aHandleLayerZoom";
    }
    case REDIT_AUTOCLEAN:
    case REDIT_AUTOCLEANIOP:
      w.Int("REDIT_CLEAN_MODE((reditClean *)&aHandleClean)", As<reditClean>(h).MODE);
      return "aHandleClean";
    case REDIT_CENTER:
      w.Point(Field("REDIT_CENTER_POINT", "aHandlePoint"), As<reditPoint>(h).SOURCE);
      return "aHandlePoint";
    case REDIT_RESET_DPI: {
      const char* v = "aHandleResetDPI";
      w.Real(Field("REDIT_RESETDPI_COLUMN_DPI", v), As<reditResetDPI>(h).COLUMN_DPI);
      w.Real(Field("REDIT_RESETDPI_ROW_DPI", v), As<reditResetDPI>(h).ROW_DPI);
      return v;
    }
    default:
      return WriteRecognitionFields(w, code, h);
  }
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
    if (handle != nullptr) WriteWarpFields(w, As<reditWarp>(handle));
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
    Function(w);
    w.Close(name, "aHandleFunction");
    return;
  }
  if (const char* variable = UnreadHandleVariable(code)) {
    w.Close(name, variable);
    return;
  }
  // A code that needs its record and got none: the call alone, as the engine receives it.
  w.Close(name, handle != nullptr ? WriteFields(w, code, handle) : nullptr);
}
