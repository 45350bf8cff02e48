/*
 * Draws points, lines, curves, polygons and glyphs into a target image. In a rasterizing pass
 * ReditBeginRasterize empties the selection image, DrawFigure draws into it, and ReditEndRasterize
 * merges the result into the working image or erases it from there. Alternatively
 * ReditScaleSelection builds a scaled target in scratchImageA, DrawFigure maps each figure into
 * its pixels, and ReditSaveSelection rotates the target if needed and writes it to a file. The
 * flag scaledRaster tells DrawFigure which target is in force, and scaledWindow and scaledFactor
 * define the mapping.
 */
#include "raster/rastedit/redit_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_raster_files.h"
#include "raster/rastedit/redit_selection.h"

namespace {

constexpr int kMaxGlyphContours = 10;

// Reads the last recorded error, so ask directly after the call that failed.
bool OutOfMemory() { return rastTestLastError(1) == 1; }

// Figures drawn into a scaled target are mapped into its pixels, in the caller's record.
double MapX(double x) {
  const RasterEditState& e = Engine();
  // With xmin 100 and a factor of 0.5, x = 300 becomes 100.
  return (x - e.scaledWindow.xmin) * e.scaledFactor;
}
double MapY(double y) {
  const RasterEditState& e = Engine();
  return (y - e.scaledWindow.ymin) * e.scaledFactor;
}
double MapLength(double length) { return std::trunc(length * Engine().scaledFactor); }

void MapPoint(geoPoint& p) {
  p.x = MapX(p.x);
  p.y = MapY(p.y);
}

void MapPolyline(geoPolyline& polyline) {
  // The vertices are overwritten in place, so the caller must fill them in again before sending
  // the same record a second time.
  for (std::int32_t i = 0; i < polyline.count; ++i) MapPoint(polyline.vertices[i]);
}

// The width a figure is drawn with: the record's, at least one pixel.
GraphicsContext FigureContext(std::int32_t& width) {
  RasterEditState& e = Engine();
  // The scaled width is written back to the record and may reach 0: a width of 3 at factor 0.25
  // gives 0.75, cut to 0, and the line below still draws it one pixel wide.
  if (e.scaledRaster == 1) width = std::int32_t(MapLength(width));
  rastSetGCLineWidth(&e.engineContext, std::max(width, 1));
  GraphicsContext context = e.engineContext;
  // The copy draws with 1 even in an erasing pass. The engine context's colour is left alone
  // because ReditEndRasterize reads it to choose between merging and erasing.
  context.color = 1;
  return context;
}

// A figure too large to draw is refused; other figures the primitives pass over draw nothing.
int DrawAnswer(int drawn) {
  if (drawn != 0) return 0;
  if (rastTestLastError(9) == 1) return kReditTooLarge;
  return OutOfMemory() ? 22 : 0;
}

// The contours of a glyph outline: a contour leaves the area of its first two points and ends at
// the first point after its return there that is not near it any more.
std::vector<std::vector<geoPoint>> SplitContours(const geoPolyline& outline) {
  std::vector<std::vector<geoPoint>> contours;
  std::int32_t next = 0;
  // A contour needs two points to define its starting area, so a single leftover point is dropped.
  // Contours after the tenth are not drawn.
  while (next + 1 < outline.count && int(contours.size()) < kMaxGlyphContours) {
    std::vector<geoPoint> contour{outline.vertices[next], outline.vertices[next + 1]};
    const geoPoint first = outline.vertices[next];
    const geoBox area{std::min(first.x, outline.vertices[next + 1].x),
                      std::min(first.y, outline.vertices[next + 1].y),
                      std::max(first.x, outline.vertices[next + 1].x),
                      std::max(first.y, outline.vertices[next + 1].y)};
    // Near means inside the box of the first two points, edges included, or less than one unit
    // from the first point in both directions.
    auto near = [&](const geoPoint& p) {
      const bool inArea =
          p.x >= area.xmin && p.x <= area.xmax && p.y >= area.ymin && p.y <= area.ymax;
      return inArea || (std::fabs(p.x - first.x) < 1.0 && std::fabs(p.y - first.y) < 1.0);
    };
    bool departed = false;
    bool returned = false;
    next += 2;
    while (next < outline.count) {
      // Take (0,0), (10,0), (10,10), (0,10), (0,0), (20,20). The third point departs, the fifth
      // returns, and the sixth is away again, so it ends this contour with five points and starts
      // the next one.
      const geoPoint& p = outline.vertices[next];
      const bool isNear = near(p);
      if (!departed) {
        if (!isNear) departed = true;
      } else if (!returned) {
        if (isNear) returned = true;
      } else if (!isNear) {
        break;
      }
      contour.push_back(p);
      ++next;
    }
    // The return may stop slightly off the start, so the last point is set to the first to close
    // the contour exactly.
    contour.back() = contour.front();
    contours.push_back(std::move(contour));
  }
  return contours;
}

int FillContour(TPicture* target, std::vector<geoPoint>& points, const GraphicsContext& context) {
  geoPolyline polygon{};
  polygon.count = std::int32_t(points.size());
  polygon.flags = 1;
  // The polygon borrows the vector's storage, which need only last for this call.
  polygon.vertices = points.data();
  return rastDrawFilledPolygon(target, &polygon, &context);
}

int DrawGlyph(TPicture* target, const reditPolygon& record) {
  RasterEditState& e = Engine();
  auto contours = SplitContours(record.POLY);
  if (contours.empty()) return 0;
  GraphicsContext context = e.engineContext;
  context.color = 1;
  rastSetGCColor(&e.engineContext, 1);
  if (contours.size() == 1) return DrawAnswer(FillContour(target, contours[0], context));
  // Even-odd filling: the counters of a letter become holes.
  TPicture* a = e.scratchImageA;
  TPicture* b = e.scratchImageB;
  rastClearImage(a);
  // Each contour is filled alone in b and then XORed into a. A pixel inside both the outer outline
  // and a counter goes from 0 to 1 and back to 0, so it stays white.
  for (auto& contour : contours) {
    rastClearImage(b);
    // Only a lack of memory stops the glyph here; after any other failed fill the loop goes on.
    if (FillContour(b, contour, context) == 0 && OutOfMemory()) return kReditDrawingOutOfMemory;
    if (rastXorImage(a, b, 0) == 0) return OutOfMemory() ? 22 : 0;
  }
  rastClearImage(b);
  return DrawAnswer(rastOrImage(target, a, 0));
}

}  // namespace

int DrawFigure(int code, void* handle) {
  RasterEditState& e = Engine();
  if (handle == nullptr || e.workImage == nullptr) return 0;
  rastUndoDisableImage(e.selectImage);
  // Looked up again for each figure, because CommitSelection can exchange the image pointers
  // between passes.
  if (e.scaledRaster == 0) e.drawTarget = e.selectImage;
  TPicture* target = e.drawTarget;
  const bool scaled = e.scaledRaster == 1;
  switch (code) {
    case REDIT_POINT: {
      auto* record = static_cast<reditPoint*>(handle);
      if (scaled) MapPoint(record->SOURCE);
      const GraphicsContext context = FigureContext(record->WIDTH);
      return DrawAnswer(rastPoint(target, &record->SOURCE, &context));
    }
    case REDIT_LINE: {
      auto* record = static_cast<reditLine*>(handle);
      if (scaled) {
        record->SOURCE = geoLine{MapX(record->SOURCE.x1), MapY(record->SOURCE.y1),
                                 MapX(record->SOURCE.x2), MapY(record->SOURCE.y2)};
      }
      const GraphicsContext context = FigureContext(record->WIDTH);
      return DrawAnswer(rastLine(target, &record->SOURCE, &context));
    }
    case REDIT_PLINE: {
      auto* record = static_cast<reditPLine*>(handle);
      if (scaled) MapPolyline(record->SOURCE);
      const GraphicsContext context = FigureContext(record->WIDTH);
      return DrawAnswer(rastDrawPline(target, &record->SOURCE, &context));
    }
    case REDIT_CIRCLE: {
      auto* record = static_cast<reditCircle*>(handle);
      if (scaled) {
        record->SOURCE.cx = MapX(record->SOURCE.cx);
        record->SOURCE.cy = MapY(record->SOURCE.cy);
        record->SOURCE.radius = MapLength(record->SOURCE.radius);
      }
      const GraphicsContext context = FigureContext(record->WIDTH);
      return DrawAnswer(rastDrawCircle(target, &record->SOURCE, &context));
    }
    case REDIT_ARC: {
      auto* record = static_cast<reditArc*>(handle);
      // Only the centre and radius are mapped: a scale that is equal in both directions, without a
      // flip, leaves an arc's angles unchanged.
      if (scaled) {
        record->SOURCE.cx = MapX(record->SOURCE.cx);
        record->SOURCE.cy = MapY(record->SOURCE.cy);
        record->SOURCE.radius = MapLength(record->SOURCE.radius);
      }
      const GraphicsContext context = FigureContext(record->WIDTH);
      return DrawAnswer(rastDrawArc(target, &record->SOURCE, &context));
    }
    case REDIT_POLYGON: {
      auto* record = static_cast<reditPolygon*>(handle);
      if (scaled) MapPolyline(record->POLY);
      // A filled polygon has no line width, so FigureContext is not used.
      GraphicsContext context = e.engineContext;
      context.color = 1;
      return DrawAnswer(rastDrawFilledPolygon(target, &record->POLY, &context));
    }
    case REDIT_FONT: {
      // A glyph arrives in a polygon record, with all its contours joined in one list of vertices.
      auto* record = static_cast<reditPolygon*>(handle);
      if (scaled) MapPolyline(record->POLY);
      return DrawGlyph(target, *record);
    }
    default:
      return 0;
  }
}

int ReditBeginRasterize(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditRasterizeColor*>(handle);
  // The pass draws into the selection image: a pending selection goes back into the picture.
  ReturnSelectedPixels();
  e.selecting = 0;
  e.scaledFactor = 1.0;
  rastUndoResetImage(e.workImage);
  rastUndoDisableImage(e.selectImage);
  rastClearImage(e.selectImage);
  e.drawTarget = e.selectImage;
  // A missing record counts as colour 1. The colour decides at the end of the pass whether the
  // figures are added (1) or erased (0).
  rastSetGCColor(&e.engineContext, record == nullptr || record->COLOR != 0 ? 1 : 0);
  return 0;
}

int ReditEndRasterize(void*) {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr) return 0;
  rastUndoEnableImage(e.workImage);
  int status = 0;
  if (rastGetGCColor(&e.engineContext) == 1) {
    ShowWith(e.selectImage, e.fgColor, e.fgColor);
    status = CommitSelection();
    if (status == 0) {
      rastClearImage(e.scratchImageB);
      // When the working image was white, CommitSelection swapped the two pointers, and the
      // figures are now under workImage.
      TPicture* figures = e.imagesExchanged == 1 ? e.workImage : e.selectImage;
      // Recording is switched on before the clear, so that the toggle after it has that clear to
      // act on.
      rastUndoEnableImage(figures);
      rastClearImage(figures);
      rastUndoToggleImage(figures);
    }
  } else {
    // Erasing removes from the working image each pixel that a figure covers, then paints the
    // figures in the background colour so the screen agrees.
    rastAndNotImage(e.workImage, e.selectImage, 0);
    ShowWith(e.selectImage, e.bgColor, e.fgColor);
  }
  // An erasing pass must not leave its colour behind for later drawing.
  rastSetGCColor(&e.engineContext, 1);
  return status;
}

namespace {

// The common exit when no usable target size results. ReditScaleSelection has already ORed the
// selection into the working image, so clearing the selection image loses no pixels.
int AbandonScaledTarget() {
  RasterEditState& e = Engine();
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  rastClearImage(e.selectImage);
  return kReditEmptyScaledTarget;
}

}  // namespace

int ReditScaleSelection(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditScaleSelection*>(handle);
  if (record == nullptr || e.workImage == nullptr) return 0;
  e.selecting = 0;
  const bool hasSelection = e.selectCount > 0;
  if (hasSelection) {
    MaterialiseAllSelection();
    // Remove mode holds the two images exchanged. They are put back first, because the steps below
    // take workImage and selectImage at their word.
    if (e.selectMode == kSelectRemove) {
      ExchangeWorkAndSelection();
      e.selectMode = kSelectNone;
    }
  }
  e.imagesExchanged = 0;
  // The picture gets its pixels back while selectImage keeps a copy, which is the source for the
  // scaling further down.
  if (rastOrImage(e.workImage, e.selectImage, 0) == 0) {
    ShowWith(e.selectImage, e.fgColor, e.fgColor);
    rastOrImage(e.workImage, e.selectImage, 1);
    return kReditOutOfMemory;
  }
  e.scaledAngle = record->ANGLE;
  e.scaledWindow = record->WINDOW;
  double rows;
  double columns;
  // Only these exact values, a quarter and three quarters of a turn, swap the sides. For 600 rows
  // by 800 columns the target is built with 800 rows and 600 columns, and the rotation at saving
  // turns it round.
  if (record->ANGLE == 1.5707963267948966 || record->ANGLE == 4.71238898038469) {
    e.scaledSwap = 1;
    rows = record->NCOLS;
    columns = record->NROWS;
  } else {
    e.scaledSwap = 0;
    rows = record->NROWS;
    columns = record->NCOLS;
  }
  const double w = e.scaledWindow.xmax - e.scaledWindow.xmin;
  const double h = e.scaledWindow.ymax - e.scaledWindow.ymin;
  if (record->FIT == 1) {
    if (w == 0.0 || h == 0.0) return AbandonScaledTarget();
    // The smaller ratio lets the whole window fit: a window 2000 wide and 1000 high in 500 by 500
    // pixels gives min(0.25, 0.5) = 0.25.
    e.scaledFactor = std::min(columns / w, rows / h);
  } else {
    if (record->SCANLINE == 0.0 || record->PIXEL == 0.0) return AbandonScaledTarget();
    // A window 1000 wide at PIXEL 0.5 needs 500 columns. With 300 available the window is cut to
    // 600 from its left edge; with 800 the target shrinks to 500.
    if (columns < w * record->PIXEL) {
      e.scaledWindow.xmax = e.scaledWindow.xmin + columns / record->PIXEL;
    } else if (columns > w * record->PIXEL) {
      columns = w * record->PIXEL;
    }
    if (rows < h * record->SCANLINE) {
      // Rows that do not fit are cut at the ymin side, keeping the ymax edge.
      e.scaledWindow.ymin = e.scaledWindow.ymax - rows / record->SCANLINE;
    } else if (rows > h * record->SCANLINE) {
      rows = h * record->SCANLINE;
    }
    e.scaledFactor = std::min(record->SCANLINE, record->PIXEL);
  }
  // w and h are still the sizes before any cutting, so the product can exceed the target and is
  // limited to it.
  const double scaledColumns = std::min(columns, w * e.scaledFactor);
  const double scaledRows = std::min(rows, h * e.scaledFactor);
  // Written as a negation so that a NaN size is refused too.
  if (!(scaledColumns >= 1.0) || !(scaledRows >= 1.0)) return AbandonScaledTarget();
  e.scaledRows = std::int32_t(rows);
  e.scaledColumns = std::int32_t(columns);

  TPicture* target = nullptr;
  if (hasSelection) {
    geoBox window = e.scaledWindow;
    target = rastScaleImageWindow(e.selectImage, scaledColumns, scaledRows, &window);
    if (target != nullptr) {
      // On failure the scaled image is still ours to free; on success the resized one takes its
      // place and the old pointer is not used again.
      TPicture* resized = rastResizeImage(target, rows, columns);
      if (resized == nullptr) {
        rastFreeImage(target);
        target = nullptr;
      } else {
        target = resized;
      }
    }
  } else {
    target = rastAllocImage(rows, columns);
  }
  if (target == nullptr) {
    e.scaledRaster = 0;
    ShowWith(e.selectImage, e.fgColor, e.fgColor);
    rastClearImage(e.selectImage);
    e.drawTarget = e.scratchImageA;
    return kReditOutOfMemory;
  }
  rastSetImageDPI(target, record->ROWDPI, record->COLDPI);
  // The old scratch image goes only once its replacement exists. From here scratchImageA can
  // differ in size from the working image, until ReditSaveSelection remakes it.
  rastFreeImage(e.scratchImageA);
  e.scratchImageA = target;
  e.drawTarget = target;
  e.scaledRaster = 1;
  return 0;
}

int ReditSaveSelection(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditSaveSelection*>(handle);
  if (record == nullptr || e.workImage == nullptr) return 0;
  PendingRasterFile output;
  // Checked before any state changes, so the scaled target survives a bad name and can be saved
  // under another.
  if (OpenPendingRasterFile(record->FN, &output) == 0) return kReditBadFileName;
  e.scaledRaster = 0;
  int status = 0;
  TPicture* written = e.scratchImageA;
  if (e.scaledAngle != 0.0) {
    TPicture* rotated = rastRotateImage(written, e.scaledAngle, nullptr, 0);
    if (rotated == nullptr)
      status = 27;
    else
      written = rotated;
  }
  // Rotation can change the size slightly, so the result is brought to the size asked for:
  // scaledColumns is passed as the rows and scaledRows as the columns, undoing the earlier swap.
  if (status == 0 && e.scaledSwap == 1) {
    TPicture* swapped = rastResizeImage(written, e.scaledColumns, e.scaledRows);
    if (swapped == nullptr)
      status = 27;
    else
      written = swapped;
  }
  // Stored even after a failure, so that scratchImageA names the latest picture and not one that
  // was replaced.
  e.scratchImageA = written;
  if (status == 0) {
    // Both the export and the commit of the pending file must succeed, otherwise the answer is 6.
    if (rastExportImage(output.file, written, record->FMT, e.fileAnnotation, nullptr, nullptr) ==
            0 ||
        CommitPendingRasterFile(&output) == 0) {
      status = 6;
    } else {
      ShowWith(e.selectImage, e.fgColor, e.fgColor);
    }
  }
  DiscardPendingRasterFile(&output);
  e.drawTarget = nullptr;
  // Without its scratch image the engine is shut down, and the answer to that command replaces the
  // status.
  if (!RemakeScratchImageA()) return RasterEdit(kReditShutDown, nullptr);
  return status;
}
