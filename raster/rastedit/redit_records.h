// Handle records that callers pass to RasterEdit with a command code, and their accessors.
//
// Coordinates and sizes are doubles in image pixels (x the column, y the row, origin at the
// top-left pixel), angles doubles in radians, resolutions doubles in dots per inch. File names
// are zero-terminated narrow texts of at most 255 characters at the start of their record.
// Fields marked "out" are written by the engine; the caller owns every record, and the engine
// keeps no pointer into one after the call except the callbacks and buffers that the display
// function, colour and zoomed-selection commands install.
//
// Every field is also reached through an accessor named REDIT_<command>_<field> (and the
// geometry sub-records through G_<field>): the names under which the call trace prints them.
#pragma once

#include <cstdint>

#include "raster/picture/display_scaler.h"
#include "raster/picture/geometry/geo_records.h"
#include "raster/rio/rcb.h"

// Defines accessor NAME of RECORD's MEMBER for mutable and const records.
#define REDIT_ACCESSOR(NAME, RECORD, MEMBER)                   \
  inline auto& NAME(RECORD* record) { return record->MEMBER; } \
  inline const auto& NAME(const RECORD* record) { return record->MEMBER; }

// Geometry sub-records: a point is a geoPoint, extents a geoBox (the engine orders the corners
// itself where it needs xmin <= xmax), a line a geoLine, a circle a geoCircle, an arc a geoArc,
// a polygon or polyline a geoPolyline (its box is not read by the engine; flags 1 closed polygon,
// 0 open polyline or fence).
REDIT_ACCESSOR(G_XPOINT, geoPoint, x)
REDIT_ACCESSOR(G_YPOINT, geoPoint, y)
REDIT_ACCESSOR(G_EXTENTS_XMIN, geoBox, xmin)
REDIT_ACCESSOR(G_EXTENTS_YMIN, geoBox, ymin)
REDIT_ACCESSOR(G_EXTENTS_XMAX, geoBox, xmax)
REDIT_ACCESSOR(G_EXTENTS_YMAX, geoBox, ymax)
REDIT_ACCESSOR(G_LINE_X1, geoLine, x1)
REDIT_ACCESSOR(G_LINE_Y1, geoLine, y1)
REDIT_ACCESSOR(G_LINE_X2, geoLine, x2)
REDIT_ACCESSOR(G_LINE_Y2, geoLine, y2)
REDIT_ACCESSOR(G_CIRC_XCENTER, geoCircle, cx)
REDIT_ACCESSOR(G_CIRC_YCENTER, geoCircle, cy)
REDIT_ACCESSOR(G_CIRC_RADIUS, geoCircle, radius)
REDIT_ACCESSOR(G_ARC_XCENTER, geoArc, cx)
REDIT_ACCESSOR(G_ARC_YCENTER, geoArc, cy)
REDIT_ACCESSOR(G_ARC_RADIUS, geoArc, radius)
REDIT_ACCESSOR(G_ARC_STANGLE, geoArc, startAngle)
REDIT_ACCESSOR(G_ARC_ENDANGLE, geoArc, endAngle)
REDIT_ACCESSOR(G_PGON_VERTCNT, geoPolyline, count)
REDIT_ACCESSOR(G_PGON_VERTLST, geoPolyline, vertices)
REDIT_ACCESSOR(G_PLINE_VERTCNT, geoPolyline, count)
REDIT_ACCESSOR(G_PLINE_VERTLST, geoPolyline, vertices)

constexpr int kReditFileNameSize = 256;

// Callbacks the records carry.
// The display start: (context, canvas row offset, canvas column offset, canvas rows, canvas
// columns) -> 0 cancels the display. The display end: (context) -> 0 fails the display.
using ReditDisplayStart = int (*)(void* context, int rowOffset, int columnOffset, int rows,
                                  int columns);
using ReditDisplayEnd = int (*)(void* context);
// The colour callback: (colour of the image's black pixels, foreground colour).
using ReditColorCallback = void (*)(std::int32_t color, std::int32_t foreground);
// A primitive of a raster-to-vector run: (kind, the primitive's data); the answer is ignored.
using ReditEntityCallback = int (*)(int kind, void* data);
// The text recognition's callbacks (string receiver, character and word verifiers): the
// recognition casts them to their own signatures.
using ReditTextCallback = void (*)();

// 2 REDIT_LOAD
struct reditLoad {
  char FN[kReditFileNameSize];
  double ANGLE;      // rotation applied after loading, 0 none
  std::int32_t FMT;  // format id, 0 detect
  double ROW_DPI;    // with COLUMN_DPI non-zero too: the file is read scaled to them
  double COLUMN_DPI;
  RioInputPageCallback CALLBACK;  // page choice of multi-page files, or null
};
REDIT_ACCESSOR(REDIT_LOAD_FN, reditLoad, FN)
REDIT_ACCESSOR(REDIT_LOAD_ANGLE, reditLoad, ANGLE)
REDIT_ACCESSOR(REDIT_LOAD_FMT, reditLoad, FMT)
REDIT_ACCESSOR(REDIT_LOAD_ROW_DPI, reditLoad, ROW_DPI)
REDIT_ACCESSOR(REDIT_LOAD_COLUMN_DPI, reditLoad, COLUMN_DPI)
REDIT_ACCESSOR(REDIT_LOAD_CALLBACK, reditLoad, CALLBACK)

// 5 REDIT_SAVE
struct reditSave {
  char FN[kReditFileNameSize];
  double ANGLE;  // rotation applied for writing only
  std::int32_t FMT;
  // Asked with (0, name buffer) for the name of the file the image came from, and handed to the
  // write as its callback; or null.
  RioOutputPageCallback CALLBACK;
};
REDIT_ACCESSOR(REDIT_SAVE_FN, reditSave, FN)
REDIT_ACCESSOR(REDIT_SAVE_ANGLE, reditSave, ANGLE)
REDIT_ACCESSOR(REDIT_SAVE_FMT, reditSave, FMT)
REDIT_ACCESSOR(REDIT_SAVE_CALLBACK, reditSave, CALLBACK)

// 3 REDIT_WINDOW, 110 REDIT_OUTSIDE_WINDOW
struct reditWindow {
  geoBox EXTENTS;
};
REDIT_ACCESSOR(REDIT_WINDOW_EXTENTS, reditWindow, EXTENTS)

// 6 REDIT_POLYGON, 97 REDIT_FONT
struct reditPolygon {
  geoPolyline POLY;
};
REDIT_ACCESSOR(REDIT_POLYGON_POLY, reditPolygon, POLY)

// 7 REDIT_MOVE
struct reditMove {
  geoPoint POINT1;        // from
  geoPoint POINT2;        // to
  std::int32_t PRESERVE;  // 1 leaves the source pixels in place
};
REDIT_ACCESSOR(REDIT_MOVE_POINT1, reditMove, POINT1)
REDIT_ACCESSOR(REDIT_MOVE_POINT2, reditMove, POINT2)
REDIT_ACCESSOR(REDIT_MOVE_PRESERVE, reditMove, PRESERVE)

// The paste buffer's name in the paste and cut records.
constexpr const char* kReditPasteBufferName = "PasteBuffer";

// 8 REDIT_PASTE
struct reditPaste {
  char FN[kReditFileNameSize];  // a raster file or kReditPasteBufferName
  geoPoint INSERT;
  std::int32_t FMT;
  double ROW_DPI;  // with COLUMN_DPI non-zero too: scaled to them
  double COLUMN_DPI;
};
REDIT_ACCESSOR(REDIT_PASTE_FN, reditPaste, FN)
REDIT_ACCESSOR(REDIT_PASTE_INSERT, reditPaste, INSERT)
REDIT_ACCESSOR(REDIT_PASTE_FMT, reditPaste, FMT)
REDIT_ACCESSOR(REDIT_PASTE_ROW_DPI, reditPaste, ROW_DPI)
REDIT_ACCESSOR(REDIT_PASTE_COLUMN_DPI, reditPaste, COLUMN_DPI)

// 9 REDIT_LINE
struct reditLine {
  geoLine SOURCE;
  geoLine RESULT;      // out: the fitted line in selection mode
  std::int32_t WIDTH;  // in: drawing WIDTH; out: measured width in selection mode
};
REDIT_ACCESSOR(REDIT_LINE_SOURCE, reditLine, SOURCE)
REDIT_ACCESSOR(REDIT_LINE_RESULT, reditLine, RESULT)
REDIT_ACCESSOR(REDIT_LINE_WIDTH, reditLine, WIDTH)

// 10 REDIT_COPY
struct reditCopy {
  geoPoint POINT1;  // from
  geoPoint POINT2;  // to
};
REDIT_ACCESSOR(REDIT_COPY_POINT1, reditCopy, POINT1)
REDIT_ACCESSOR(REDIT_COPY_POINT2, reditCopy, POINT2)

// 11 REDIT_CUT
struct reditCut {
  char FN[kReditFileNameSize];  // a raster file or kReditPasteBufferName
  geoBox WINDOW;
  std::int32_t FMT;
};
REDIT_ACCESSOR(REDIT_CUT_FN, reditCut, FN)
REDIT_ACCESSOR(REDIT_CUT_WINDOW, reditCut, WINDOW)
REDIT_ACCESSOR(REDIT_CUT_FMT, reditCut, FMT)

// 12 REDIT_ARC
struct reditArc {
  geoArc SOURCE;
  geoArc RESULT;       // out
  std::int32_t WIDTH;  // in/out as for the line
};
REDIT_ACCESSOR(REDIT_ARC_SOURCE, reditArc, SOURCE)
REDIT_ACCESSOR(REDIT_ARC_RESULT, reditArc, RESULT)
REDIT_ACCESSOR(REDIT_ARC_WIDTH, reditArc, WIDTH)

// 13 REDIT_ROTATE
struct reditRotate {
  double ANGLE;
  geoPoint POINT;  // centre
  std::int32_t PRESERVE;
};
REDIT_ACCESSOR(REDIT_ROTATE_ANGLE, reditRotate, ANGLE)
REDIT_ACCESSOR(REDIT_ROTATE_POINT, reditRotate, POINT)
REDIT_ACCESSOR(REDIT_ROTATE_PRESERVE, reditRotate, PRESERVE)

// 14 REDIT_CIRCLE
struct reditCircle {
  geoCircle SOURCE;
  geoCircle RESULT;    // out
  std::int32_t WIDTH;  // in/out as for the line
};
REDIT_ACCESSOR(REDIT_CIRCLE_SOURCE, reditCircle, SOURCE)
REDIT_ACCESSOR(REDIT_CIRCLE_RESULT, reditCircle, RESULT)
REDIT_ACCESSOR(REDIT_CIRCLE_WIDTH, reditCircle, WIDTH)

// 15 REDIT_SPECKLE
struct reditSpeckle {
  double HEIGHT;  // largest speckle in pixels
  double WIDTH;
  std::int32_t MODE;  // 1 black speckles, 0 white speckles
};
REDIT_ACCESSOR(REDIT_SPECKLE_HEIGHT, reditSpeckle, HEIGHT)
REDIT_ACCESSOR(REDIT_SPECKLE_WIDTH, reditSpeckle, WIDTH)
REDIT_ACCESSOR(REDIT_SPECKLE_MODE, reditSpeckle, MODE)

// 19 REDIT_OBJECT (seed point), 70 REDIT_POINT, 85 REDIT_CONTOURIOP, 95 REDIT_WIDTH,
// 96 REDIT_SPECKLE_SIZE, 109 REDIT_CENTER
struct reditPoint {
  geoPoint SOURCE;
  std::int32_t WIDTH;  // in: dot width of 70; out: measured width of 95, size of 96
};
REDIT_ACCESSOR(REDIT_POINT_SOURCE, reditPoint, SOURCE)
REDIT_ACCESSOR(REDIT_POINT_WIDTH, reditPoint, WIDTH)
REDIT_ACCESSOR(REDIT_CENTER_POINT, reditPoint, SOURCE)

// 21 REDIT_SCALE
struct reditScale {
  double SCANLINE;  // vertical factor, across the scan lines
  double PIXEL;     // horizontal factor, along a scan line
  geoPoint POINT;
  std::int32_t PRESERVE;
};
REDIT_ACCESSOR(REDIT_SCALE_SCANLINE, reditScale, SCANLINE)
REDIT_ACCESSOR(REDIT_SCALE_PIXEL, reditScale, PIXEL)
REDIT_ACCESSOR(REDIT_SCALE_POINT, reditScale, POINT)
REDIT_ACCESSOR(REDIT_SCALE_PRESERVE, reditScale, PRESERVE)

// 22 REDIT_CROP
struct reditCrop {
  geoBox WINDOW;
};
REDIT_ACCESSOR(REDIT_CROP_WINDOW, reditCrop, WINDOW)

// 23 REDIT_FLIP
struct reditFlip {
  std::int32_t TYPE;  // 1 mirror about the horizontal axis, 2 about the vertical axis
};
REDIT_ACCESSOR(REDIT_FLIP_TYPE, reditFlip, TYPE)

// 24 REDIT_CANVAS
struct reditCanvas {
  double WIDTH;
  double HEIGHT;
};
REDIT_ACCESSOR(REDIT_CANVAS_WIDTH, reditCanvas, WIDTH)
REDIT_ACCESSOR(REDIT_CANVAS_HEIGHT, reditCanvas, HEIGHT)

// 29 REDIT_STATUS, all out; all zero without a working image.
struct reditStatus {
  double WIDTH;   // columns
  double HEIGHT;  // rows
  double ROW_DPI;
  double COLUMN_DPI;
  std::int32_t FORMAT;  // format id of the file last loaded
};
REDIT_ACCESSOR(REDIT_STATUS_WIDTH, reditStatus, WIDTH)
REDIT_ACCESSOR(REDIT_STATUS_HEIGHT, reditStatus, HEIGHT)
REDIT_ACCESSOR(REDIT_STATUS_ROW_DPI, reditStatus, ROW_DPI)
REDIT_ACCESSOR(REDIT_STATUS_COLUMN_DPI, reditStatus, COLUMN_DPI)
REDIT_ACCESSOR(REDIT_STATUS_FORMAT, reditStatus, FORMAT)

// 30 REDIT_FUNCTION: the display callbacks, stored without checks.
struct reditFunction {
  LineDrawCallback ADDRESS;  // when set, images are shown as line draws through it alone
  ReditDisplayStart INIT_ADDRESS;
  ReditDisplayEnd TERM_ADDRESS;
  SlineRowCallback SLINE_ADDRESS;
  BitmapRowCallback BITMAP_ADDRESS;
  std::int32_t* SLINE_BUFFER;    // required with SLINE_ADDRESS
  std::uint32_t* BITMAP_BUFFER;  // required with BITMAP_ADDRESS
  void* CONTEXT;                 // handed to the start, end and row callbacks
};
REDIT_ACCESSOR(REDIT_FUNCTION_ADDRESS, reditFunction, ADDRESS)
REDIT_ACCESSOR(REDIT_FUNCTION_INIT_ADDRESS, reditFunction, INIT_ADDRESS)
REDIT_ACCESSOR(REDIT_FUNCTION_TERM_ADDRESS, reditFunction, TERM_ADDRESS)
REDIT_ACCESSOR(REDIT_FUNCTION_SLINE_ADDRESS, reditFunction, SLINE_ADDRESS)
REDIT_ACCESSOR(REDIT_FUNCTION_BITMAP_ADDRESS, reditFunction, BITMAP_ADDRESS)
REDIT_ACCESSOR(REDIT_FUNCTION_SLINE_BUFFER, reditFunction, SLINE_BUFFER)
REDIT_ACCESSOR(REDIT_FUNCTION_BITMAP_BUFFER, reditFunction, BITMAP_BUFFER)
REDIT_ACCESSOR(REDIT_FUNCTION_CONTEXT, reditFunction, CONTEXT)

// 33 REDIT_COLOR: -1 leaves a colour unchanged, a null callback leaves the callback.
struct reditColor {
  std::int32_t FG;
  std::int32_t BG;
  std::int32_t HL;
  ReditColorCallback FN;
};
REDIT_ACCESSOR(REDIT_COLOR_FG, reditColor, FG)
REDIT_ACCESSOR(REDIT_COLOR_BG, reditColor, BG)
REDIT_ACCESSOR(REDIT_COLOR_HL, reditColor, HL)
REDIT_ACCESSOR(REDIT_COLOR_FN, reditColor, FN)

// 35 REDIT_ZOOM
struct reditZoom {
  geoBox VIEWPORT;
  std::int32_t CANVAS_NROWS;
  std::int32_t CANVAS_NCOLS;
  std::int32_t CANVAS_OFFSX;
  std::int32_t CANVAS_OFFSY;
};
REDIT_ACCESSOR(REDIT_ZOOM_VIEWPORT, reditZoom, VIEWPORT)
REDIT_ACCESSOR(REDIT_ZOOM_CANVAS_NROWS, reditZoom, CANVAS_NROWS)
REDIT_ACCESSOR(REDIT_ZOOM_CANVAS_NCOLS, reditZoom, CANVAS_NCOLS)
REDIT_ACCESSOR(REDIT_ZOOM_CANVAS_OFFSX, reditZoom, CANVAS_OFFSX)
REDIT_ACCESSOR(REDIT_ZOOM_CANVAS_OFFSY, reditZoom, CANVAS_OFFSY)

// 38 REDIT_PLINE
struct reditPLine {
  geoPolyline SOURCE;
  std::int32_t WIDTH;
};
REDIT_ACCESSOR(REDIT_PLINE_SOURCE, reditPLine, SOURCE)
REDIT_ACCESSOR(REDIT_PLINE_WIDTH, reditPLine, WIDTH)

// 41 REDIT_CREATE
struct reditCreate {
  double WIDTH;   // columns
  double HEIGHT;  // rows
  double ROW_DPI;
  double COL_DPI;
};
REDIT_ACCESSOR(REDIT_CREATE_WIDTH, reditCreate, WIDTH)
REDIT_ACCESSOR(REDIT_CREATE_HEIGHT, reditCreate, HEIGHT)
REDIT_ACCESSOR(REDIT_CREATE_ROW_DPI, reditCreate, ROW_DPI)
REDIT_ACCESSOR(REDIT_CREATE_COL_DPI, reditCreate, COL_DPI)

// 46 REDIT_DESKEW
struct reditDeskew {
  double ANGLE;    // the measured skew
  geoPoint POINT;  // centre
};
REDIT_ACCESSOR(REDIT_DESKEW_ANGLE, reditDeskew, ANGLE)
REDIT_ACCESSOR(REDIT_DESKEW_POINT, reditDeskew, POINT)

// 48 REDIT_SAVE_SELECTION
struct reditSaveSelection {
  char FN[kReditFileNameSize];
  std::int32_t FMT;
};
REDIT_ACCESSOR(REDIT_SAVE_SELECTION_FN, reditSaveSelection, FN)
REDIT_ACCESSOR(REDIT_SAVE_SELECTION_FMT, reditSaveSelection, FMT)

// 49 REDIT_SCALE_SELECTION
struct reditScaleSelection {
  geoBox WINDOW;
  double SCANLINE;  // vertical factor
  double PIXEL;     // horizontal factor
  double ROWDPI;
  double COLDPI;
  std::int32_t NROWS;
  std::int32_t NCOLS;
  std::int32_t FIT;
  double ANGLE;
};
REDIT_ACCESSOR(REDIT_SCALE_SELECTION_WINDOW, reditScaleSelection, WINDOW)
REDIT_ACCESSOR(REDIT_SCALE_SELECTION_SCANLINE, reditScaleSelection, SCANLINE)
REDIT_ACCESSOR(REDIT_SCALE_SELECTION_PIXEL, reditScaleSelection, PIXEL)
REDIT_ACCESSOR(REDIT_SCALE_SELECTION_ROWDPI, reditScaleSelection, ROWDPI)
REDIT_ACCESSOR(REDIT_SCALE_SELECTION_COLDPI, reditScaleSelection, COLDPI)
REDIT_ACCESSOR(REDIT_SCALE_SELECTION_NROWS, reditScaleSelection, NROWS)
REDIT_ACCESSOR(REDIT_SCALE_SELECTION_NCOLS, reditScaleSelection, NCOLS)
REDIT_ACCESSOR(REDIT_SCALE_SELECTION_FIT, reditScaleSelection, FIT)
REDIT_ACCESSOR(REDIT_SCALE_SELECTION_ANGLE, reditScaleSelection, ANGLE)

// 50 REDIT_ZOOM_SELECTION
struct reditZoomSelection {
  double ZOOM_SELECT_ROW_DPI;
  double ZOOM_SELECT_COLUMN_DPI;
  LineDrawCallback ZOOM_SELECT_FUNCTION;  // receives the rendered runs
};
REDIT_ACCESSOR(REDIT_ZOOM_SELECT_ROW_DPI, reditZoomSelection, ZOOM_SELECT_ROW_DPI)
REDIT_ACCESSOR(REDIT_ZOOM_SELECT_COLUMN_DPI, reditZoomSelection, ZOOM_SELECT_COLUMN_DPI)
REDIT_ACCESSOR(REDIT_ZOOM_SELECT_FUNCTION, reditZoomSelection, ZOOM_SELECT_FUNCTION)

// 51 REDIT_BEGIN_RASTERIZE (the record is optional)
struct reditRasterizeColor {
  std::int32_t COLOR;  // non-zero black, 0 white
};
REDIT_ACCESSOR(REDIT_BEGIN_RASTERIZE_COLOR, reditRasterizeColor, COLOR)

// 54 REDIT_GET_DEFAULTS (out), 55 REDIT_SET_DEFAULTS
struct reditDefaults {
  double DEFAULT_ROW_DPI;
  double DEFAULT_COLUMN_DPI;
};
REDIT_ACCESSOR(REDIT_DEFAULT_ROW_DPI, reditDefaults, DEFAULT_ROW_DPI)
REDIT_ACCESSOR(REDIT_DEFAULT_COLUMN_DPI, reditDefaults, DEFAULT_COLUMN_DPI)

// 56 REDIT_SET_CUR_RAST_LAYER
struct reditCurRastLayer {
  std::int32_t CUR_RASTER_LAYER;
};
REDIT_ACCESSOR(REDIT_CUR_RASTER_LAYER, reditCurRastLayer, CUR_RASTER_LAYER)

// 57 REDIT_SET_LAYER_VISIBLE
struct reditLayerVisible {
  std::int32_t VALUE;  // 0 hidden
  std::int32_t LAYER;
};
REDIT_ACCESSOR(REDIT_LAYER_VISIBLE_VALUE, reditLayerVisible, VALUE)
REDIT_ACCESSOR(REDIT_LAYER_VISIBLE_LAYER, reditLayerVisible, LAYER)

// 58 REDIT_SET_COLOR_BY_LAYER
struct reditLayerColor {
  std::int32_t COLOR_VALUE;
  std::int32_t HILITE_VALUE;
  std::int32_t COLOR_LAYER;
};
REDIT_ACCESSOR(REDIT_LAYER_COLOR_VALUE, reditLayerColor, COLOR_VALUE)
REDIT_ACCESSOR(REDIT_LAYER_HILITE_VALUE, reditLayerColor, HILITE_VALUE)
REDIT_ACCESSOR(REDIT_LAYER_COLOR_LAYER, reditLayerColor, COLOR_LAYER)

// 59 REDIT_SET_INSERT_BY_LAYER
struct reditLayerInsert {
  std::int32_t INSERT_LAYER;
  double INSERT_UNITS;     // inches per user unit
  geoPoint INSERT_ORIGIN;  // world insertion point
};
REDIT_ACCESSOR(REDIT_LAYER_INSERT_LAYER, reditLayerInsert, INSERT_LAYER)
REDIT_ACCESSOR(REDIT_LAYER_INSERT_UNITS, reditLayerInsert, INSERT_UNITS)
REDIT_ACCESSOR(REDIT_LAYER_INSERT_ORIGIN, reditLayerInsert, INSERT_ORIGIN)

// 60 REDIT_ROTATE_ALL
struct reditRotateAll {
  double ANGLE;
  geoPoint POINT;
};
REDIT_ACCESSOR(REDIT_ROTATE_ALL_ANGLE, reditRotateAll, ANGLE)
REDIT_ACCESSOR(REDIT_ROTATE_ALL_POINT, reditRotateAll, POINT)

// 61 REDIT_CONVERT
struct reditConvert {
  double ORTHO_TOLERANCE;
  std::int32_t ORTHO_USE_WIDTH;
  double GRID_TOLERANCE;
  std::int32_t GRID_USE_WIDTH;
  std::int32_t COMPOSED_SEGMENTS;
  ReditEntityCallback FUNCTION;
  std::int32_t PROMOTE_ALIGNMENTS;
  std::int32_t POST_PASS;
  std::int32_t PROMOTE_OPTION;
  std::int32_t SNAP_OPTION;
  std::int32_t ERASE;
  std::int32_t PROMOTE_LIMIT;
  geoPolyline RECTIFY_INFO;  // direction pairs
};
REDIT_ACCESSOR(REDIT_CONVERT_ORTHO_TOLERANCE, reditConvert, ORTHO_TOLERANCE)
REDIT_ACCESSOR(REDIT_CONVERT_ORTHO_USE_WIDTH, reditConvert, ORTHO_USE_WIDTH)
REDIT_ACCESSOR(REDIT_CONVERT_GRID_TOLERANCE, reditConvert, GRID_TOLERANCE)
REDIT_ACCESSOR(REDIT_CONVERT_GRID_USE_WIDTH, reditConvert, GRID_USE_WIDTH)
REDIT_ACCESSOR(REDIT_CONVERT_COMPOSED_SEGMENTS, reditConvert, COMPOSED_SEGMENTS)
REDIT_ACCESSOR(REDIT_CONVERT_FUNCTION, reditConvert, FUNCTION)
REDIT_ACCESSOR(REDIT_CONVERT_PROMOTE_ALIGNMENTS, reditConvert, PROMOTE_ALIGNMENTS)
REDIT_ACCESSOR(REDIT_CONVERT_POST_PASS, reditConvert, POST_PASS)
REDIT_ACCESSOR(REDIT_CONVERT_PROMOTE_OPTION, reditConvert, PROMOTE_OPTION)
REDIT_ACCESSOR(REDIT_CONVERT_SNAP_OPTION, reditConvert, SNAP_OPTION)
REDIT_ACCESSOR(REDIT_CONVERT_ERASE, reditConvert, ERASE)
REDIT_ACCESSOR(REDIT_CONVERT_PROMOTE_LIMIT, reditConvert, PROMOTE_LIMIT)
REDIT_ACCESSOR(REDIT_CONVERT_RECTIFY_INFO, reditConvert, RECTIFY_INFO)

// 63 REDIT_RESIZE
struct reditResize {
  double WIDTH;     // new columns
  double HEIGHT;    // new rows
  geoPoint ORIGIN;  // shift of the contents
};
REDIT_ACCESSOR(REDIT_RESIZE_WIDTH, reditResize, WIDTH)
REDIT_ACCESSOR(REDIT_RESIZE_HEIGHT, reditResize, HEIGHT)
REDIT_ACCESSOR(REDIT_RESIZE_ORIGIN, reditResize, ORIGIN)

// 64 REDIT_TURN
struct reditTurn {
  double ANGLE;
};
REDIT_ACCESSOR(REDIT_TURN_ANGLE, reditTurn, ANGLE)

// 66 REDIT_MIRROR
struct reditMirror {
  double ANGLE;    // direction of the mirror line
  geoPoint POINT;  // a point on it
  std::int32_t PRESERVE;
};
REDIT_ACCESSOR(REDIT_MIRROR_ANGLE, reditMirror, ANGLE)
REDIT_ACCESSOR(REDIT_MIRROR_POINT, reditMirror, POINT)
REDIT_ACCESSOR(REDIT_MIRROR_PRESERVE, reditMirror, PRESERVE)

// 71 REDIT_SNAP
struct reditSnap {
  geoPoint SOURCE;
  std::int32_t MODE;  // bits 1 line ends, 2 junctions, 4 nearest on lines and arcs, 8 black pixel
  double APERTURE;    // pixels
  double TOLERANCE;
  geoPoint RESULT;    // out: offset from source to the snap point
  std::int32_t TYPE;  // out: the kind found, 1, 2, 4 or 8
};
REDIT_ACCESSOR(REDIT_SNAP_SOURCE, reditSnap, SOURCE)
REDIT_ACCESSOR(REDIT_SNAP_MODE, reditSnap, MODE)
REDIT_ACCESSOR(REDIT_SNAP_APERTURE, reditSnap, APERTURE)
REDIT_ACCESSOR(REDIT_SNAP_TOLERANCE, reditSnap, TOLERANCE)
REDIT_ACCESSOR(REDIT_SNAP_RESULT, reditSnap, RESULT)
REDIT_ACCESSOR(REDIT_SNAP_TYPE, reditSnap, TYPE)

// 72 REDIT_BOUNDS, all out.
struct reditBounds {
  geoBox FIRST;   // bounds of the unselected pixels
  geoBox SECOND;  // bounds of the selected pixels
};
REDIT_ACCESSOR(REDIT_BOUNDS_FIRST, reditBounds, FIRST)
REDIT_ACCESSOR(REDIT_BOUNDS_SECOND, reditBounds, SECOND)

// 73 REDIT_RECT_ARRAY
struct reditRectArray {
  std::int32_t NCOLS;
  std::int32_t NROWS;
  double XTRAN;
  double YTRAN;
};
REDIT_ACCESSOR(REDIT_RECT_ARRAY_NCOLS, reditRectArray, NCOLS)
REDIT_ACCESSOR(REDIT_RECT_ARRAY_NROWS, reditRectArray, NROWS)
REDIT_ACCESSOR(REDIT_RECT_ARRAY_XTRAN, reditRectArray, XTRAN)
REDIT_ACCESSOR(REDIT_RECT_ARRAY_YTRAN, reditRectArray, YTRAN)

// 74 REDIT_POLAR_ARRAY
struct reditPolarArray {
  std::int32_t NITEMS;
  geoPoint BASE_POINT;  // centre
  geoPoint DATA_POINT;  // reference point of the selection
  double ANGLE;         // step between items
  std::int32_t ROTATE;  // 1 rotates the items
};
REDIT_ACCESSOR(REDIT_POLAR_ARRAY_NITEMS, reditPolarArray, NITEMS)
REDIT_ACCESSOR(REDIT_POLAR_ARRAY_BASE_POINT, reditPolarArray, BASE_POINT)
REDIT_ACCESSOR(REDIT_POLAR_ARRAY_DATA_POINT, reditPolarArray, DATA_POINT)
REDIT_ACCESSOR(REDIT_POLAR_ARRAY_ANGLE, reditPolarArray, ANGLE)
REDIT_ACCESSOR(REDIT_POLAR_ARRAY_ROTATE, reditPolarArray, ROTATE)

// 75 REDIT_CROSSING, 77 REDIT_INSIDE
struct reditCrossing {
  geoBox EXTENTS;
};
using reditInside = reditCrossing;
REDIT_ACCESSOR(REDIT_CROSSING_EXTENTS, reditCrossing, EXTENTS)
REDIT_ACCESSOR(REDIT_INSIDE_EXTENTS, reditInside, EXTENTS)

// 76 REDIT_PCROSSING, 78 REDIT_PINSIDE
struct reditPCrossing {
  geoPolyline POLY;
};
using reditPInside = reditPCrossing;
REDIT_ACCESSOR(REDIT_PCROSSING_POLY, reditPCrossing, POLY)
REDIT_ACCESSOR(REDIT_PINSIDE_POLY, reditPInside, POLY)

// 80 REDIT_TEXTLINE
struct reditTextLine {
  geoLine SourceLine;
  std::uint32_t CharSizeMin;
  std::uint32_t CharSizeMax;
};

// 81 REDIT_TEXTWINDOW
struct reditTextWindow {
  geoBox Window;
  std::uint32_t CharSizeMin;
  std::uint32_t CharSizeMax;
};

// 82 REDIT_CONVERT_TEXT
struct reditTextConvert {
  double char_alignment;
  double spacesize;
  double recogthresh;
  char** ambiguous;
  std::int32_t numAmbiguous;
  ReditTextCallback callback;  // receives the recognised strings, or null
  std::int32_t icrflag;
  std::int32_t delraster;
  std::int32_t maxSpaces;
  std::int32_t minCharSize;
  std::int32_t maxCharSize;
  ReditTextCallback ptrVerifyFunction;
  std::int32_t wordflag;
  std::int32_t wordlowsim;
  std::int32_t wordhighsim;
  ReditTextCallback ptrWordVerifyFunction;
  std::int32_t touchflag;
};

// 84 REDIT_CONTOUR
struct reditContour {
  double LINE_WIDTH_MAX;
  double* WIDTH_TABLE;  // eight line-width classes
  double SMOOTHING;
  double TEXT_OPTION;
  std::int32_t COMPOSE_SEGMENTS;
  std::int32_t LAYER_FILL;
  std::int32_t TEXT_STRING;
  ReditEntityCallback FUNCTION;
  std::int32_t ERASE;
  char UNITS;  // units letter of the map parameters
};
REDIT_ACCESSOR(REDIT_CONTOUR_LINE_WIDTH_MAX, reditContour, LINE_WIDTH_MAX)
REDIT_ACCESSOR(REDIT_CONTOUR_WIDTH_TABLE, reditContour, WIDTH_TABLE)
REDIT_ACCESSOR(REDIT_CONTOUR_SMOOTHING, reditContour, SMOOTHING)
REDIT_ACCESSOR(REDIT_CONTOUR_TEXT_OPTION, reditContour, TEXT_OPTION)
REDIT_ACCESSOR(REDIT_CONTOUR_COMPOSE_SEGMENTS, reditContour, COMPOSE_SEGMENTS)
REDIT_ACCESSOR(REDIT_CONTOUR_LAYER_FILL, reditContour, LAYER_FILL)
REDIT_ACCESSOR(REDIT_CONTOUR_TEXT_STRING, reditContour, TEXT_STRING)
REDIT_ACCESSOR(REDIT_CONTOUR_FUNCTION, reditContour, FUNCTION)
REDIT_ACCESSOR(REDIT_CONTOUR_ERASE, reditContour, ERASE)
REDIT_ACCESSOR(REDIT_CONTOUR_UNITS, reditContour, UNITS)

// 86 REDIT_EDGE
struct reditEdge {
  std::int32_t MODE;  // 1 edges only, 2 then a CAD conversion, 3 then a map conversion
  void* CONVERSION;   // the reditConvert (mode 2) or reditContour (mode 3) record
};
REDIT_ACCESSOR(REDIT_EDGE_MODE, reditEdge, MODE)
REDIT_ACCESSOR(REDIT_EDGE_CONVERSION, reditEdge, CONVERSION)

// 87 REDIT_LAYER_STATUS
struct reditLayerStatus {
  double IMAGE_WIDTH;  // out, the doubles
  double IMAGE_HEIGHT;
  double IMAGE_ROW_DPI;
  double IMAGE_COLUMN_DPI;
  double WORLDINSERTX;
  double WORLDINSERTY;
  double INCHESPERUSERUNIT;
  std::int32_t LAYERNUM;  // in/out
};
REDIT_ACCESSOR(REDIT_LAYER_STATUS_IMAGE_WIDTH, reditLayerStatus, IMAGE_WIDTH)
REDIT_ACCESSOR(REDIT_LAYER_STATUS_IMAGE_HEIGHT, reditLayerStatus, IMAGE_HEIGHT)
REDIT_ACCESSOR(REDIT_LAYER_STATUS_IMAGE_ROW_DPI, reditLayerStatus, IMAGE_ROW_DPI)
REDIT_ACCESSOR(REDIT_LAYER_STATUS_IMAGE_COLUMN_DPI, reditLayerStatus, IMAGE_COLUMN_DPI)
REDIT_ACCESSOR(REDIT_LAYER_STATUS_WORLDINSERTX, reditLayerStatus, WORLDINSERTX)
REDIT_ACCESSOR(REDIT_LAYER_STATUS_WORLDINSERTY, reditLayerStatus, WORLDINSERTY)
REDIT_ACCESSOR(REDIT_LAYER_STATUS_INCHESPERUSERUNIT, reditLayerStatus, INCHESPERUSERUNIT)
REDIT_ACCESSOR(REDIT_LAYER_STATUS_LAYERNUM, reditLayerStatus, LAYERNUM)

// 88 REDIT_LAYER_ZOOM
struct reditLayerZoom {
  geoBox VIEWPORT;
  std::int32_t CANVAS_NROWS;
  std::int32_t CANVAS_NCOLS;
  std::int32_t CANVAS_OFFSX;
  std::int32_t CANVAS_OFFSY;
  std::int32_t LAYERNUM;
};
REDIT_ACCESSOR(REDIT_LAYER_ZOOM_VIEWPORT, reditLayerZoom, VIEWPORT)
REDIT_ACCESSOR(REDIT_LAYER_ZOOM_CANVAS_NROWS, reditLayerZoom, CANVAS_NROWS)
REDIT_ACCESSOR(REDIT_LAYER_ZOOM_CANVAS_NCOLS, reditLayerZoom, CANVAS_NCOLS)
REDIT_ACCESSOR(REDIT_LAYER_ZOOM_CANVAS_OFFSX, reditLayerZoom, CANVAS_OFFSX)
REDIT_ACCESSOR(REDIT_LAYER_ZOOM_CANVAS_OFFSY, reditLayerZoom, CANVAS_OFFSY)
REDIT_ACCESSOR(REDIT_LAYER_ZOOM_LAYERNUM, reditLayerZoom, LAYERNUM)

// 89 REDIT_TRAIN_TEXT
struct reditTextTrain {
  std::int32_t numOrients;
  std::int16_t* SearchOrientations;
  std::int32_t numChars;
  char** SearchChars;
  ReditTextCallback ptrVerifyFunction;
};

// 90 REDIT_TEXT_ICR_INIT
struct reditICRInit {
  std::int16_t* orientations;
  std::int32_t numOfOrients;
};

// 91 REDIT_TEXT_ICR_OPEN
struct reditICROpen {
  std::int32_t loadAnyFile;
  char* fileName;
  std::int32_t fileID;       // out
  std::int32_t numOfChars;   // out
  std::int32_t errorDetail;  // out: 16, 32 or 64
};

// 92 REDIT_TEXT_ICR_TRAIN
struct reditICRTrain {
  std::int32_t fileID;
  std::int32_t trainOn;
};

// 93 REDIT_TEXT_ICR_SAVE
struct reditICRSave {
  char* fileName;
  std::int32_t fileID;
  std::int32_t numOfChars;  // out
};

// 94 REDIT_TEXT_ICR_CLOSE
struct reditICRClose {
  std::int32_t fileID;  // in/out: -1 after closing
};

// 98 REDIT_TEXT_WORD_INIT
struct reditTextWordInit {
  std::int32_t dictCount;
  char** dictNameList;
  std::int32_t* errorFlagList;  // out: 1 for a dictionary that cannot be opened
  std::int32_t trainIndex;      // -1 none
  char* simFileName;            // or null
};

// 99 REDIT_TEXT_WORD_SAVE
struct reditTextWordSave {
  std::int32_t numOfWords;  // out
};

// 100 REDIT_TEXT_TOUCH_INIT
struct reditTextTouchInit {
  char* cfgFileName;
  char* refFileName;
};

// 101 and 102: one row of the working image as packed 32-bit words, one per tile column.
struct reditRowWords {
  std::int32_t row;
  std::uint32_t* words;
};

// 103, the control-point warp. The caller owns the point arrays; the warp divides their values
// in place by the working image's width and height.
struct reditWarp {
  std::int32_t method;  // 1 forward mapping with gap filling, 2 forward mapping only
  std::int32_t numberOfPoints;
  geoPoint* sourcePoints;
  geoPoint* destPoints;
};
REDIT_ACCESSOR(REDIT_WARP_NUMBER_OF_POINTS, reditWarp, numberOfPoints)
inline geoPoint* REDIT_WARP_SOURCE_POINT(const reditWarp* record, int i) {
  return &record->sourcePoints[i];
}
inline geoPoint* REDIT_WARP_DEST_POINT(const reditWarp* record, int i) {
  return &record->destPoints[i];
}

// 107 REDIT_AUTOCLEAN, 108 REDIT_AUTOCLEANIOP
struct reditClean {
  std::int32_t MODE;  // the cleaning's mode bits
};
REDIT_ACCESSOR(REDIT_CLEAN_MODE, reditClean, MODE)

// 113 REDIT_RESET_DPI
struct reditResetDPI {
  double ROW_DPI;
  double COLUMN_DPI;
};
REDIT_ACCESSOR(REDIT_RESETDPI_ROW_DPI, reditResetDPI, ROW_DPI)
REDIT_ACCESSOR(REDIT_RESETDPI_COLUMN_DPI, reditResetDPI, COLUMN_DPI)

#undef REDIT_ACCESSOR
