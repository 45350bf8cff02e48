/*
 * Turns the engine's pictures into calls on the application's display callbacks, and keeps the
 * colours, canvas and viewport those calls use. A show runs from ShowWith, which stores a colour
 * pair, through ShowImage, which adds the other visible layers, to ShowLayerImage, which loads the
 * layer's view and calls the display function. The redraw commands choose images and colours from
 * the selection state and finish with SetModeColors. The function, colour and zoom commands write
 * to the shared engine state that later shows read.
 */
#include "raster/rastedit/redit_display.h"

#include <utility>

#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_layer_table.h"

namespace {

// While this holds, the two images may not yet reflect the selection, because
// MaterialiseAllSelection moves the pixels later. The redraws therefore paint both images in one
// colour.
bool AllSelectedAndNotUnpicked() {
  const RasterEditState& e = Engine();
  return e.lastSelectCode == REDIT_ALL && e.lastUndone == 0;
}

bool SelectingWithSelection() {
  const RasterEditState& e = Engine();
  return e.selecting == 1 && e.selectCount > 0;
}

// The working and selection images as they truly are, whatever remove mode exchanged.
std::pair<TPicture*, TPicture*> RealImages() {
  const RasterEditState& e = Engine();
  if (e.selectMode == kSelectRemove) return {e.selectImage, e.workImage};
  return {e.workImage, e.selectImage};
}

}  // namespace

void LoadLayerView(int layer) {
  RasterEditState& e = Engine();
  const RasterLayer* record = FindLayer(layer);
  // A layer without a record leaves the previous view in force, and ShowLayerImage goes on with
  // that one.
  if (record == nullptr) return;
  e.canvasOffsetX = record->canvasOffsetX;
  e.canvasOffsetY = record->canvasOffsetY;
  e.canvasRows = record->canvasRows;
  e.canvasColumns = record->canvasColumns;
  e.viewport = record->viewport;
}

void ShowLayerImage(int layer, TPicture* image, int first, int second) {
  RasterEditState& e = Engine();
  LoadLayerView(layer);
  if (image == nullptr || e.displayOn == 0 || e.canvasColumns == 0 || e.canvasRows == 0) return;
  if (e.colorFunction != nullptr) e.colorFunction(first, second);
  // The display functions get the address of a copy, so the engine's own viewport stays as it is.
  geoBox window = e.viewport;
  const DisplayFunctions& f = e.displayFunctions;
  // A line draw callback takes precedence: while it is set, the scanline and bitmap callbacks are
  // not used.
  if (f.lineDraw != nullptr) {
    rastDisplayImageAsLineDraw(image, f.lineDraw, e.canvasOffsetX, e.canvasOffsetY, e.canvasColumns,
                               e.canvasRows, &window);
    return;
  }
  rastDisplayImage(image, f.context, f.init, f.term, f.slineBuffer, f.sline, f.bitmapBuffer,
                   f.bitmap, e.canvasOffsetX, e.canvasOffsetY, e.canvasColumns, e.canvasRows,
                   &window);
}

void ShowImage(TPicture* image) {
  RasterEditState& e = Engine();
  if (image == e.workImage) {
    for (int n = 0; n < e.layerCount; ++n) {
      if (n == e.currentLayerIndex) continue;
      const RasterLayer* record = FindLayer(n);
      if (record == nullptr || record->visible == 0) continue;
      // The layer's colours go straight to the colour callback and leave colorPair alone, so the
      // caller's pair is still there for the current layer below.
      ShowLayerImage(n, record->image, record->color, record->hiliteColor);
    }
  }
  if (e.currentLayer != nullptr && e.currentLayer->visible == 0) return;
  ShowLayerImage(e.currentLayerIndex, image, e.colorPair[0], e.colorPair[1]);
}

void ShowWith(TPicture* image, int first, int second) {
  SetDisplayColors(first, second);
  ShowImage(image);
}

// Four cases: no selection, an entity being picked, everything selected, or a partial selection.
// The two partial redraws below split the same cases into their highlighted and foreground halves.
void Redraw() {
  RasterEditState& e = Engine();
  const int fg = e.fgColor;
  const int hl = e.hlColor;
  if (!SelectingWithSelection()) {
    ShowWith(e.workImage, fg, fg);
  } else if (e.entityPick == 1) {
    ShowWith(e.workImage, fg, fg);
    if (e.entityShow == 1) ShowWith(e.scratchImageA, hl, fg);
  } else if (AllSelectedAndNotUnpicked()) {
    // After a select-all in add mode both images appear in the highlight colour; after any other
    // mode both appear in the foreground colour.
    const int colour = e.lastSelectMode == kSelectAdd ? hl : fg;
    ShowWith(e.workImage, colour, fg);
    ShowWith(e.selectImage, colour, fg);
  } else {
    auto [work, selection] = RealImages();
    // The later image lies on top where the two overlap: the working image in cut mode, the
    // selection otherwise.
    if (e.cutMode == 1) {
      ShowWith(selection, hl, fg);
      ShowWith(work, fg, fg);
    } else {
      ShowWith(work, fg, fg);
      ShowWith(selection, hl, fg);
    }
  }
  // Each ShowWith leaves its own pair behind, so the pair that belongs to the selection mode is
  // set again.
  SetModeColors();
}

int ReditRedraw(void*) {
  Redraw();
  return 0;
}

// Shows just what Redraw would paint in the highlight colour. Without a selection it returns
// before the colours are touched.
int ReditHighlightRedraw(void*) {
  RasterEditState& e = Engine();
  if (!SelectingWithSelection()) return 0;
  const int fg = e.fgColor;
  const int hl = e.hlColor;
  if (e.entityPick == 1) {
    if (e.entityShow == 1) ShowWith(e.scratchImageA, hl, fg);
  } else if (AllSelectedAndNotUnpicked()) {
    if (e.lastSelectMode == kSelectAdd) {
      ShowWith(e.workImage, hl, fg);
      ShowWith(e.selectImage, hl, fg);
    }
  } else {
    ShowWith(RealImages().second, hl, fg);
  }
  SetModeColors();
  return 0;
}

// Shows just what Redraw would paint in the foreground colour. After a select-all in add mode that
// is nothing, and only the mode colours are set.
int ReditForegroundRedraw(void*) {
  RasterEditState& e = Engine();
  const int fg = e.fgColor;
  if (!SelectingWithSelection() || e.entityPick == 1) {
    ShowWith(e.workImage, fg, fg);
  } else if (AllSelectedAndNotUnpicked()) {
    if (e.lastSelectMode != kSelectAdd) {
      ShowWith(e.workImage, fg, fg);
      ShowWith(e.selectImage, fg, fg);
    }
  } else {
    ShowWith(RealImages().first, fg, fg);
  }
  SetModeColors();
  return 0;
}

int ReditFunction(void* handle) {
  const auto* record = static_cast<const reditFunction*>(handle);
  if (record == nullptr) return 0;
  DisplayFunctions& f = Engine().displayFunctions;
  // All eight values are replaced together, so a record with a null ADDRESS switches from line
  // drawing back to the scanline and bitmap callbacks.
  f.lineDraw = record->ADDRESS;
  f.init = record->INIT_ADDRESS;
  f.term = record->TERM_ADDRESS;
  f.sline = record->SLINE_ADDRESS;
  f.bitmap = record->BITMAP_ADDRESS;
  f.slineBuffer = record->SLINE_BUFFER;
  f.bitmapBuffer = record->BITMAP_BUFFER;
  f.context = record->CONTEXT;
  return 0;
}

int ReditColor(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditColor*>(handle);
  if (record == nullptr) return 0;
  // A colour of -1 means "keep the present one".
  if (record->FG != -1) {
    e.fgColor = record->FG;
    if (e.currentLayer != nullptr) e.currentLayer->color = record->FG;
  }
  if (record->BG != -1) e.bgColor = record->BG;
  if (record->HL != -1) e.hlColor = record->HL;
  if (e.currentLayer != nullptr) e.currentLayer->hiliteColor = e.hlColor;
  if (record->FN != nullptr) e.colorFunction = record->FN;
  // Done last, so that a callback installed by this same record already receives the new
  // foreground colour.
  SetDisplayColors(e.fgColor, e.fgColor);
  return 0;
}

namespace {

void SetEngineView(const geoBox& viewport, int rows, int columns, int offsetX, int offsetY) {
  RasterEditState& e = Engine();
  e.viewport = viewport;
  e.canvasRows = rows;
  e.canvasColumns = columns;
  e.canvasOffsetX = offsetX;
  e.canvasOffsetY = offsetY;
}

}  // namespace

int ReditZoom(void* handle) {
  const auto* record = static_cast<const reditZoom*>(handle);
  if (record == nullptr) return 0;
  // The layer's record is not written. ShowLayerImage reloads the view from that record whenever
  // the layer has one.
  SetEngineView(record->VIEWPORT, record->CANVAS_NROWS, record->CANVAS_NCOLS, record->CANVAS_OFFSX,
                record->CANVAS_OFFSY);
  return 0;
}

int ReditLayerZoom(void* handle) {
  const auto* record = static_cast<const reditLayerZoom*>(handle);
  if (record == nullptr) return 0;
  SetEngineView(record->VIEWPORT, record->CANVAS_NROWS, record->CANVAS_NCOLS, record->CANVAS_OFFSX,
                record->CANVAS_OFFSY);
  // The engine's view has changed by now even if LAYERNUM is unknown; the record is updated as
  // well so that later shows of the layer keep this zoom.
  RasterLayer* layer = FindLayer(record->LAYERNUM);
  if (layer != nullptr) {
    layer->viewport = record->VIEWPORT;
    layer->canvasRows = record->CANVAS_NROWS;
    layer->canvasColumns = record->CANVAS_NCOLS;
    layer->canvasOffsetX = record->CANVAS_OFFSX;
    layer->canvasOffsetY = record->CANVAS_OFFSY;
  }
  return 0;
}

// Toggles the display. ShowLayerImage does nothing while displayOn is 0, so hiding paints in the
// background colour before clearing the flag, and showing sets the flag before painting.
int ReditLayer(void*) {
  RasterEditState& e = Engine();
  if (e.displayOn == 1) {
    ShowWith(e.workImage, e.bgColor, e.fgColor);
    e.displayOn = 0;
  } else {
    e.displayOn = 1;
    ShowWith(e.workImage, e.fgColor, e.fgColor);
  }
  return 0;
}

int ReditZoomSelection(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditZoomSelection*>(handle);
  if (!BeginSelectionEdit() || record == nullptr) return 0;
  TPicture* s = e.selectImage;
  if (s == nullptr) return 0;
  ShowWith(s, e.fgColor, e.fgColor);
  const double columnDpi = rastGetImageColumnDPI(s);
  const double rowDpi = rastGetImageRowDPI(s);
  // The size follows the ratio of resolutions: 800 columns at 200 DPI, zoomed to 100 DPI, give
  // 400. An image without a resolution is not drawn zoomed, which also avoids dividing by zero.
  if (columnDpi > 0.0 && rowDpi > 0.0) {
    const int columns = int(double(s->columns) * record->ZOOM_SELECT_COLUMN_DPI / columnDpi);
    const int rows = int(double(s->rows) * record->ZOOM_SELECT_ROW_DPI / rowDpi);
    geoBox window{0.0, 0.0, double(s->columns), double(s->rows)};
    rastDisplayImageAsLineDraw(s, record->ZOOM_SELECT_FUNCTION, 0, 0, columns, rows, &window);
  }
  // The selection goes back into the picture even when the zoomed drawing was skipped.
  return CommitSelection();
}
