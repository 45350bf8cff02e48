/*
 * Carries out the picture work of each selection code: black pixels leave the working image W,
 * pass through scratch image A and end in the selection S, while scratch image B carries the
 * filled shape and then the newly selected pixels. RunSelectionBackend picks a routine by code;
 * all of them work on the shared Engine() state and most finish in AddNewPixelsToSelection. A and
 * B must be blank on entry, because the routines OR into them. Steps that can fail come before W
 * is changed where possible; after that, a failure path tries to put the moved pixels back.
 */
#include "raster/rastedit/redit_selection_backends.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_recognition_calls.h"
#include "raster/rastedit/redit_selection.h"

namespace {

// Tells a memory failure from a search that merely found nothing, since the raster calls answer 0
// for both. Ask it straight after the failed call, before another raster call can change the last
// error.
bool OutOfMemory() { return rastTestLastError(1) == 1; }

// The pixels of B that are new to the selection go into S.
int AddNewPixelsToSelection() {
  // B first loses what S already holds, so that it ends as the new part only: of 10 picked pixels
  // with 4 already selected, 6 remain in B. The OR into S is tried a second time with the other
  // flag before memory is reported as exhausted.
  RasterEditState& e = Engine();
  if (rastAndNotImage(e.scratchImageB, e.selectImage, 0) == 0) return kReditOutOfMemory;
  rastPackWhiteImage(e.scratchImageB);
  if (rastOrImage(e.selectImage, e.scratchImageB, 0) == 0 &&
      rastOrImage(e.selectImage, e.scratchImageB, 1) == 0) {
    return kReditOutOfMemory;
  }
  return 0;
}

// Steps shared by the window and polygon selections once B holds the filled shape.
int SelectInsideShape() {
  // Callers fill B with a solid shape, not with picture pixels. The steps turn it into the black
  // pixels of W under that shape, first in A and then in B.
  RasterEditState& e = Engine();
  TPicture* w = e.workImage;
  TPicture* a = e.scratchImageA;
  TPicture* b = e.scratchImageB;
  // A blank A ORed with the shape and then ANDed with W holds exactly the black pixels inside. W
  // is still untouched here, so clearing both scratch images undoes everything.
  if (rastOrImage(a, b, 0) == 0 || rastAndImage(a, w, 0) == 0) {
    rastClearImage(a);
    rastClearImage(b);
    return kReditOutOfMemory;
  }
  if (rastAndNotImage(w, b, 0) == 0) {
    rastClearImage(a);
    rastClearImage(b);
    return kReditOutOfMemory;
  }
  rastClearImage(b);
  // W has already lost these pixels and A holds the only copy, so on failure they go straight into
  // S instead of vanishing from the picture.
  if (rastOrImage(b, a, 0) == 0) {
    rastClearImage(b);
    rastOrImage(e.selectImage, a, 1);
    return kReditOutOfMemory;
  }
  // Both callers send speckle picks in add mode to SelectSpeckles, so this case arises only in the
  // other modes. The moved pixels then stay in A and B and S is not changed.
  if (e.speckleMode == 1 && e.speckleColor == 0) return 0;
  return AddNewPixelsToSelection();
}

// For an outside selection the clipped rectangle is drawn first and B then inverted, so B covers
// everything but the window and SelectInsideShape needs no case of its own.
int FillWindowIntoB(geoBox window, bool outside) {
  RasterEditState& e = Engine();
  ClipExtentsToImage(&window, e.workImage);
  rastSetGCColor(&e.engineContext, 1);
  geoBox corners{window.xmin, window.ymin, window.xmax, window.ymax};
  if (rastDrawFilledRectangle(e.scratchImageB, &corners, &e.engineContext) == 0)
    return kReditOutOfMemory;
  if (outside && rastNotImage(e.scratchImageB) == 0) return kReditOutOfMemory;
  return 0;
}

// Speckles of the sought colour inside the window move into A; with a shape in B only those
// inside the shape are kept.
int SelectSpeckles(geoBox window, const geoPolyline* shape) {
  RasterEditState& e = Engine();
  TPicture* w = e.workImage;
  TPicture* a = e.scratchImageA;
  TPicture* b = e.scratchImageB;
  ClipExtentsToImage(&window, w);
  rastSetGCColor(&e.engineContext, e.speckleColor == 0 ? 0 : 1);
  // One size limit serves both directions, the larger of the two: a maximum height of 3 and width
  // of 5 gives 5.
  const double size = std::max(e.speckleMaxHeight, e.speckleMaxWidth);
  geoBox corners{window.xmin, window.ymin, window.xmax, window.ymax};
  if (rastSelectSpeckles(w, a, &corners, &e.engineContext, size) == 0) {
    if (OutOfMemory()) {
      rastClearImage(a);
      return kReditOutOfMemory;
    }
    return kReditNothingToWorkOn;
  }
  if (shape != nullptr) {
    rastSetGCColor(&e.engineContext, 1);
    geoPolyline copy = *shape;
    if (rastDrawFilledPolygon(b, &copy, &e.engineContext) == 0) {
      // The error is read before the clearing calls, which might otherwise replace it.
      const bool memory = OutOfMemory();
      rastClearImage(a);
      rastClearImage(b);
      return memory ? kReditOutOfMemory : kReditNothingToWorkOn;
    }
    rastPackBlackImage(b);
    if (rastAndImage(a, b, 1) == 0) return kReditOutOfMemory;
  }
  if (rastAndNotImage(a, e.selectImage, 0) == 0 || rastOrImage(b, a, 0) == 0)
    return kReditOutOfMemory;
  // Only speckles of a colour other than 0 are taken out of W; for colour 0 the pixels are added
  // to S and W stays as it is. The failure path below makes the same distinction.
  if (e.speckleColor != 0) {
    if (rastAndNotImage(w, a, 0) == 0) {
      rastOrImage(w, a, 0);
      return kReditOutOfMemory;
    }
    rastPackWhiteImage(w);
  }
  if (rastOrImage(e.selectImage, b, 0) == 0) {
    if (e.speckleColor != 0) rastOrImage(w, a, 0);
    return kReditOutOfMemory;
  }
  return 0;
}

// REDIT_VIEW takes the stored search window and never reads the handle. The other codes need a
// record, and a null one answers 0 with nothing selected.
int SelectWindow(int code, void* handle) {
  RasterEditState& e = Engine();
  geoBox window = e.searchWindow;
  if (code != REDIT_VIEW) {
    const auto* record = static_cast<const reditWindow*>(handle);
    if (record == nullptr) return 0;
    window = record->EXTENTS;
  }
  if (e.speckleMode == 1 && e.selectMode == kSelectAdd) return SelectSpeckles(window, nullptr);
  const int filled = FillWindowIntoB(window, code == REDIT_OUTSIDE_WINDOW);
  if (filled != 0) {
    rastClearImage(e.scratchImageA);
    rastClearImage(e.scratchImageB);
    return filled;
  }
  return SelectInsideShape();
}

// Vertices (10,20), (40,5), (30,50) give xmin 10, ymin 5, xmax 40, ymax 50. The maxima start at 0,
// so they never become negative, and a count of 0 returns an inverted box.
geoBox PolygonBox(const geoPolyline& polygon, std::uint32_t count) {
  geoBox box{2147483647.0, 2147483647.0, 0.0, 0.0};
  for (std::uint32_t i = 0; i < count; ++i) {
    box.xmin = std::min(box.xmin, polygon.vertices[i].x);
    box.ymin = std::min(box.ymin, polygon.vertices[i].y);
    box.xmax = std::max(box.xmax, polygon.vertices[i].x);
    box.ymax = std::max(box.ymax, polygon.vertices[i].y);
  }
  return box;
}

int SelectPolygon(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditPolygon*>(handle);
  if (record == nullptr || record->POLY.vertices == nullptr) return 0;
  if (e.speckleMode == 1 && e.selectMode == kSelectAdd) {
    return SelectSpeckles(PolygonBox(record->POLY, record->POLY.count), &record->POLY);
  }
  rastSetGCColor(&e.engineContext, 1);
  // The copy is shallow: it keeps the caller's count and pointer unchanged, but the vertices are
  // still the caller's array.
  geoPolyline copy = record->POLY;
  if (rastDrawFilledPolygon(e.scratchImageB, &copy, &e.engineContext) == 0) {
    return OutOfMemory() ? 27 : 0;
  }
  rastPackBlackImage(e.scratchImageB);
  return SelectInsideShape();
}

// After a backend moved or copied an object into A: out of W, into B and the new part into S.
int TakeObjectFromA() {
  // Removing A from W is harmless if the backend has already moved the pixels, so one routine
  // serves backends that move and those that copy.
  RasterEditState& e = Engine();
  TPicture* w = e.workImage;
  if (rastAndNotImage(w, e.scratchImageA, 0) == 0) {
    rastOrImage(w, e.scratchImageA, 1);
    return kReditOutOfMemory;
  }
  rastPackWhiteImage(w);
  if (rastOrImage(e.scratchImageB, e.scratchImageA, 0) == 0) return kReditOutOfMemory;
  return AddNewPixelsToSelection();
}

int SelectObjectOrSegment(int code, void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditPoint*>(handle);
  if (record == nullptr) return 0;
  geoPoint seed = record->SOURCE;
  // A seed out of reach is refused before any image is touched.
  if (!PointWithinReach(seed)) return kReditNothingToWorkOn;
  const geoBox window = e.searchWindow;
  int found;
  if (code == REDIT_OBJECT) {
    rastSetGCColor(&e.engineContext, 1);
    found = rastSelectObject(e.workImage, e.scratchImageA, &seed, &window, &e.engineContext);
  } else {
    found = rastSelectSegment(e.workImage, e.scratchImageA, &seed, &window);
  }
  if (found == 0) {
    if (OutOfMemory()) {
      rastClearImage(e.scratchImageA);
      return kReditOutOfMemory;
    }
    return kReditNothingToWorkOn;
  }
  // An empty pick is nothing found, whatever the backend answered.
  if (rastImageIsAllWhite(e.scratchImageA) == 1) return kReditNothingToWorkOn;
  return TakeObjectFromA();
}

int SelectPolyline(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditPLine*>(handle);
  if (record == nullptr) return 0;
  geoPolyline line = record->SOURCE;
  const geoBox window = e.searchWindow;
  rastSetGCColor(&e.engineContext, 1);
  // Unlike the object pick, a 0 without a memory error is no failure here: the steps go on with
  // whatever A holds. Nothing below takes A out of W, so the backend itself must have moved the
  // pixels.
  if (rastSelectObjectPolyLines(e.workImage, e.scratchImageA, &line, &window, &e.engineContext) ==
          0 &&
      OutOfMemory()) {
    rastOrImage(e.workImage, e.scratchImageA, 1);
    return kReditOutOfMemory;
  }
  if (rastOrImage(e.scratchImageB, e.scratchImageA, 0) == 0) return kReditOutOfMemory;
  return AddNewPixelsToSelection();
}

// Objects touching the border go to A first, then what is left inside the shape goes to B.
// Crossing keeps both; inside returns A to W and keeps B. An object half in the window is
// therefore taken by crossing and left by inside, while one wholly within is taken by both.
int SelectCrossingOrInside(int code, void* handle) {
  RasterEditState& e = Engine();
  TPicture* w = e.workImage;
  TPicture* a = e.scratchImageA;
  TPicture* b = e.scratchImageB;
  const bool polygonal = code == REDIT_PCROSSING || code == REDIT_PINSIDE;
  const bool crossing = code == REDIT_CROSSING || code == REDIT_PCROSSING;
  rastSetGCColor(&e.engineContext, 1);
  geoBox viewport = e.searchWindow;
  ClipExtentsToImage(&viewport, w);
  geoBox window{};
  geoPolyline border{};
  geoPoint box[5];
  geoPolyline polygon{};
  if (polygonal) {
    const auto* record = static_cast<const reditPCrossing*>(handle);
    // An empty polygon must stop here, because count - 1 below would wrap round to a huge vertex
    // count.
    if (record == nullptr || record->POLY.vertices == nullptr || record->POLY.count == 0) return 0;
    polygon = record->POLY;
    // The last vertex is left out, which changes nothing when it repeats the first, as the fifth
    // corner of the box below does.
    window = PolygonBox(polygon, polygon.count - 1);
    border = polygon;
  } else {
    const auto* record = static_cast<const reditCrossing*>(handle);
    if (record == nullptr) return 0;
    window = record->EXTENTS;
  }
  ClipExtentsToImage(&window, w);
  if (!polygonal) {
    box[0] = {window.xmin, window.ymin};
    box[1] = {window.xmin, window.ymax};
    box[2] = {window.xmax, window.ymax};
    box[3] = {window.xmax, window.ymin};
    box[4] = {window.xmin, window.ymin};
    border = geoPolyline{};
    border.count = 5;
    border.vertices = box;
  }
  // Crossing follows objects beyond the window as far as the visible part of the image; inside
  // need not look past the window.
  const geoBox& limit = crossing ? viewport : window;
  geoBox limitWindow{limit.xmin, limit.ymin, limit.xmax, limit.ymax};
  if (rastSelectObjectPolyLines(w, a, &border, &limitWindow, &e.engineContext) == 0 &&
      OutOfMemory()) {
    rastOrImage(w, a, 1);
    return kReditOutOfMemory;
  }
  int filled;
  if (polygonal) {
    geoPolyline copy = polygon;
    filled = rastDrawFilledPolygon(b, &copy, &e.engineContext);
  } else {
    geoBox corners{window.xmin, window.ymin, window.xmax, window.ymax};
    filled = rastDrawFilledRectangle(b, &corners, &e.engineContext);
  }
  if (filled == 0 || rastAndImage(b, w, 0) == 0 || rastAndNotImage(w, b, 0) == 0) {
    rastOrImage(w, a, 1);
    if (filled != 0) rastOrImage(w, b, 1);
    rastClearImage(b);
    return kReditOutOfMemory;
  }
  rastPackWhiteImage(w);
  bool ok;
  // The order matters for inside: A must give its border objects back to W before it takes B, so
  // that it ends with only the pixels that were really moved.
  if (crossing) {
    ok = rastOrImage(a, b, 1) && rastOrImage(b, a, 0);
  } else {
    ok = rastOrImage(w, a, 1) && rastOrImage(a, b, 0);
  }
  if (!ok) return kReditOutOfMemory;
  return AddNewPixelsToSelection();
}

// The selection tolerance follows the zoom: about five screen pixels in image pixels.
int FigureTolerance(double length) {
  // A viewport 1600 pixels wide on an 800 column canvas gives 1600 * 5 / 800 = 10. A figure of
  // length 20 is shorter than 4 * 10, so its tolerance drops to 20 / 4 = 5; below length 4 it
  // becomes 0. The early return avoids a division by zero.
  RasterEditState& e = Engine();
  if (e.canvasColumns == 0) return 0;
  int t = int((e.viewport.xmax - e.viewport.xmin) * 5.0 / e.canvasColumns);
  t = std::clamp(t, 1, 20);
  if (length < 4.0 * t) t = int(length / 4.0);
  return t;
}

// The search starts from the record's SOURCE and writes the figure it found to RESULT, which is
// then redrawn at the measured width to gather the pixels for S.
int SelectAlongFigure(int code, void* handle) {
  RasterEditState& e = Engine();
  TPicture* w = e.workImage;
  TPicture* a = e.scratchImageA;
  TPicture* b = e.scratchImageB;
  double width = 0.0;
  int found = 0;
  reditLine* line = nullptr;
  reditArc* arc = nullptr;
  reditCircle* circle = nullptr;
  if (code == REDIT_LINE) {
    line = static_cast<reditLine*>(handle);
    if (line == nullptr) return 0;
    const double length =
        std::hypot(line->SOURCE.x2 - line->SOURCE.x1, line->SOURCE.y2 - line->SOURCE.y1);
    found =
        rastSelectLine(w, a, &line->SOURCE, 0, 0, FigureTolerance(length), &line->RESULT, &width);
  } else if (code == REDIT_CIRCLE) {
    circle = static_cast<reditCircle*>(handle);
    if (circle == nullptr) return 0;
    found = rastSelectCircle(w, a, &circle->SOURCE, 0, FigureTolerance(circle->SOURCE.radius),
                             &circle->RESULT, &width);
  } else {
    arc = static_cast<reditArc*>(handle);
    if (arc == nullptr) return 0;
    found = rastSelectArc(w, a, &arc->SOURCE, 0, 0, FigureTolerance(arc->SOURCE.radius),
                          &arc->RESULT, &width);
  }
  if (found == 0) {
    if (OutOfMemory()) {
      rastClearImage(a);
      return kReditOutOfMemory;
    }
    return kReditNothingToWorkOn;
  }
  // The record gets whole pixels, so 3.7 is stored as 3, while the redrawing below uses the
  // unrounded width.
  const int measured = int(width);
  if (line != nullptr) line->WIDTH = measured;
  if (arc != nullptr) arc->WIDTH = measured;
  if (circle != nullptr) circle->WIDTH = measured;

  // An entity pick stops here: its pixels leave W and stay in A, and S is not touched.
  if (e.entityPick == 1) {
    if (rastAndImage(a, w, 0) == 0 || rastAndNotImage(w, a, 0) == 0) return kReditOutOfMemory;
    if (e.entityShow == 1) ShowWith(a, e.hlColor, e.fgColor);
    return 0;
  }
  rastSetGCColor(&e.engineContext, 1);
  rastSetGCLineWidth(&e.engineContext, width);
  int drawn;
  if (line != nullptr) {
    drawn = rastLine(b, &line->RESULT, &e.engineContext);
  } else if (circle != nullptr) {
    drawn = rastDrawCircle(b, &circle->RESULT, &e.engineContext);
  } else {
    drawn = rastDrawArc(b, &arc->RESULT, &e.engineContext);
  }
  if (drawn == 0 && rastTestLastError(9) == 1) {
    rastClearImage(a);
    rastClearImage(b);
    return kReditTooLarge;
  }
  // B becomes the drawn figure plus the found pixels, cut down to what is black in W and not yet
  // selected. W is only read, so clearing A and B is enough on failure.
  if (rastAndImage(a, w, 0) == 0 || drawn == 0 || rastOrImage(b, a, 0) == 0 ||
      rastAndImage(b, w, 0) == 0 || rastAndNotImage(b, e.selectImage, 0) == 0) {
    rastClearImage(a);
    rastClearImage(b);
    return kReditOutOfMemory;
  }
  if (rastOrImage(e.selectImage, b, 0) == 0 || rastAndNotImage(w, a, 0) == 0) {
    rastOrImage(e.selectImage, b, 1);
    rastAndNotImage(w, a, 1);
    return kReditOutOfMemory;
  }
  return 0;
}

}  // namespace

// The handle is cast by code without a check, so it must point to the record type that belongs to
// that code. An unknown code answers 0 and does nothing.
int RunSelectionBackend(int code, void* handle) {
  switch (code) {
    case REDIT_WINDOW:
    case REDIT_OUTSIDE_WINDOW:
    case REDIT_VIEW:
      return SelectWindow(code, handle);
    case REDIT_POLYGON:
    case REDIT_FONT:
      return SelectPolygon(handle);
    case REDIT_LINE:
    case REDIT_ARC:
    case REDIT_CIRCLE:
      return SelectAlongFigure(code, handle);
    case REDIT_OBJECT:
    case REDIT_POINT:
    case REDIT_CONTOURIOP:
      return SelectObjectOrSegment(code, handle);
    case REDIT_PLINE:
      return SelectPolyline(handle);
    case REDIT_CROSSING:
    case REDIT_PCROSSING:
    case REDIT_INSIDE:
    case REDIT_PINSIDE:
      return SelectCrossingOrInside(code, handle);
    case REDIT_TEXTLINE:
    case REDIT_TEXTWINDOW:
      return SelectTextNearFigure(code, handle);
    case REDIT_TEXTIOP:
      return SelectTextOfImage();
    default:
      return 0;
  }
}
