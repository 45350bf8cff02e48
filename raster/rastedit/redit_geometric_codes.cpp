/*
 * Sends a geometric command either to the selection engine or to the drawing code, reading the
 * engine's selecting flag at the moment of the call. Codes that can draw a figure go through
 * SelectOrDraw, the others through SelectOnly. The codes for a text line, a text window and the
 * text of the image first look for the back end they depend on, since its entry may be empty.
 */
#include "raster/rastedit/redit_geometric_codes.h"

#include "raster/rastedit/redit_backends.h"
#include "raster/rastedit/redit_dispatch.h"
#include "raster/rastedit/redit_drawing.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_selection.h"

namespace {

int SelectOrDraw(int code, void* handle) {
  if (Engine().selecting == 1) return RunSelectionCommand(code, handle);
  return DrawFigure(code, handle);
}

// Outside selection mode the handle is not read and 0 is answered, so a caller cannot tell from
// the answer that nothing was selected.
int SelectOnly(int code, void* handle) {
  RasterEditState& e = Engine();
  if (e.selecting == 1) return RunSelectionCommand(code, handle);
  rastUndoDisableImage(e.selectImage);
  return 0;
}

}  // namespace

int ReditWindowCode(void* handle) { return SelectOnly(REDIT_WINDOW, handle); }
int ReditPolygonCode(void* handle) { return SelectOrDraw(REDIT_POLYGON, handle); }
int ReditLineCode(void* handle) { return SelectOrDraw(REDIT_LINE, handle); }
int ReditArcCode(void* handle) { return SelectOrDraw(REDIT_ARC, handle); }
int ReditCircleCode(void* handle) { return SelectOrDraw(REDIT_CIRCLE, handle); }
int ReditObjectCode(void* handle) { return SelectOnly(REDIT_OBJECT, handle); }
int ReditPlineCode(void* handle) { return SelectOrDraw(REDIT_PLINE, handle); }
int ReditViewCode(void* handle) { return SelectOnly(REDIT_VIEW, handle); }
int ReditPointCode(void* handle) { return SelectOrDraw(REDIT_POINT, handle); }
int ReditCrossingCode(void* handle) { return SelectOnly(REDIT_CROSSING, handle); }
int ReditPCrossingCode(void* handle) { return SelectOnly(REDIT_PCROSSING, handle); }
int ReditInsideCode(void* handle) { return SelectOnly(REDIT_INSIDE, handle); }
int ReditPInsideCode(void* handle) { return SelectOnly(REDIT_PINSIDE, handle); }
int ReditTextLineCode(void* handle) {
  // SelectTextNearFigure calls this entry without a null test, so it has to be tested before a
  // selection starts. Outside selection mode the entry is not needed, and a missing one does not
  // change the answer 0.
  if (Engine().selecting == 1 && ReditBackends().textSelectLine == nullptr) {
    return reditHandlerNotBuilt(handle);
  }
  return SelectOnly(REDIT_TEXTLINE, handle);
}
int ReditTextWindowCode(void* handle) {
  if (Engine().selecting == 1 && ReditBackends().textSelectWindow == nullptr) {
    return reditHandlerNotBuilt(handle);
  }
  return SelectOnly(REDIT_TEXTWINDOW, handle);
}
int ReditContourIopCode(void* handle) { return SelectOnly(REDIT_CONTOURIOP, handle); }
int ReditFontCode(void* handle) { return SelectOrDraw(REDIT_FONT, handle); }
int ReditOutsideWindowCode(void* handle) { return SelectOnly(REDIT_OUTSIDE_WINDOW, handle); }
int ReditTextIopCode(void* handle) {
  // SelectTextOfImage works through the despeckling entry, so that is the one tested here and not
  // one of the text entries.
  if (Engine().selecting == 1 && ReditBackends().despeckle == nullptr) {
    return reditHandlerNotBuilt(handle);
  }
  return SelectOnly(REDIT_TEXTIOP, handle);
}
