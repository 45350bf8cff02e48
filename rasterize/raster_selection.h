// The interactive raster selection: the user names a selection mode by keyword and gives shapes
// on the command line; each shape adds pixels to the engine's selection or takes them out of it,
// shown through the pick image, until Enter ends the selection or Escape cancels it.
//
// Every entry takes the pick-cut flag (1: the selected pixels are cut out of the picture while
// they are selected; anything else copies them), the mode store (read as the starting mode,
// written with the last mode that completed a shape when the selection ends) and the keyword
// list offered at the prompts. Each answers 1 when the selection was finished and 0 when it was
// cancelled or the pick image could not be made. The engine's selection outlives the call: the
// caller consumes it with its own engine command or drops it (IsmResetDrawing).
#pragma once

#include <cstdint>

#include "frame/main_prompts.h"
#include "raster/picture/geometry/geo_records.h"

// Selection modes: the values of SelectionModeKeywords, and the loop's own outcomes.
enum RasterSelectionMode : std::int32_t {
  kSelectWindow = 0,
  kSelectPolygon = 1,
  kSelectLine = 2,
  kSelectArc = 3,
  kSelectCircle = 4,
  kSelectPrevious = 5,
  kSelectUndo = 6,
  kSelectRemove = 7,
  kSelectAdd = 8,
  kSelectAll = 9,
  kSelectView = 10,
  kSelectObject = 11,
  kSelectCrossingWindow = 12,
  kSelectCrossingPolygon = 13,
  kSelectFence = 14,
  kSelectInsideWindow = 15,
  kSelectInsidePolygon = 16,
  kSelectEntities = 17,
  kSelectPoint = 18,
  kSelectNotFound = 19,
  kSelectTextLine = 22,
  kSelectTextWindow = 23,
  kSelectPoint2 = 24,
  kSelectCircleByCentre = 25,
  kSelectImageText = 26,
  kSelectOutsideWindow = 27,
  kSelectBoxInside = 28,
  kSelectBoxCrossing = 29,
  kSelectBox = 30,
  kSelectCancelled = 100,
  kSelectDone = 101,
  kSelectInputFailed = 102,
};

// The keyword lists the callers offer: main prompt 141 for every command but the speckle
// removal, which offers main prompt 142.

// The mode store of the speckle removal, kept for the whole process (the other commands keep
// theirs in the image's record, ImageRecord::selectionState). Starts at the window mode.
extern std::int32_t SpeckleSelectionState;

// Makes the pick image in the record's highlight colour (0 at once when it cannot), runs the
// loop from a new pick and removes the pick image afterwards when removeOverlay is 1.
int SelectRasterObjects(int pickCut, std::int32_t* modeStore, const wchar_t* keywords,
                        int removeOverlay);
// The loop itself; with begin 1 it first starts a new pick (cut or select) adding pixels.
int RunRasterSelection(int pickCut, std::int32_t* modeStore, const wchar_t* keywords, int begin);
// Goes on with a selection the caller has begun in the engine: the pick image shows what is
// selected so far, then the loop runs without a new pick.
int ContinueRasterSelection(int pickCut, std::int32_t* modeStore, const wchar_t* keywords,
                            int removeOverlay);
// First a turned box around a raster text (its corners in drawing units into `corners`), asked
// again until it holds black pixels, then the loop. The pick image is always removed.
int SelectRasterTextBox(int pickCut, std::int32_t* modeStore, const wchar_t* keywords,
                        geoPoint corners[4]);
// First the caller's box (a closed polygon in pixels), then the loop. The pick image is always
// removed.
int SelectRasterTextWindow(int pickCut, std::int32_t* modeStore, const wchar_t* keywords,
                           const geoPolyline& box);
