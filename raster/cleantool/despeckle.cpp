#include "raster/cleantool/despeckle.h"

#include <algorithm>
#include <cmath>

#include "raster/cleantool/active_area.h"
#include "raster/cleantool/dot_rows.h"
#include "raster/cleantool/deskew.h"
#include "raster/cleantool/feature_tables.h"
#include "raster/cleantool/marks_in_line.h"
#include "raster/cleantool/noise_objects.h"
#include "raster/cleantool/object_lifting.h"
#include "raster/cleantool/page_layout.h"
#include "raster/cleantool/row_cleaning.h"
#include "raster/cleantool/text_rows.h"
#include "raster/cr2vlib/resolution_guard.h"
#include "raster/picture/block_pool.h"
#include "raster/picture/booleans.h"
#include "raster/picture/mirror.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/row_access.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_transforms.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr const char* kName = "Despeckle";
// Option word of the page passes: bit 1 the dotted-line tables, bit 2 row cleaning.
constexpr int kOptions = 3;
constexpr int kOptionFeatureTables = 1;
constexpr int kOptionRowCleaning = 2;

// A page whose shorter side is below what the text rows are found on (the page reduced for its
// resolution) or what the deskew measures holds nothing the cleaning can tell from dirt.
bool TooSmallToClean(const TPicture* page) {
  const std::int32_t dpi = std::max(std::int32_t(GuardedResolution(double(page->columnDpi))), 1);
  const std::int64_t smallest =
      std::max<std::int64_t>(std::int64_t(1) << RowsMaskLevel(dpi), kSmallestDeskewSide);
  return std::min<std::int64_t>(page->rows, page->columns) < smallest;
}

// The cleaning call works in a scratch heap of its own, put in place of the caller's for the
// length of the call, so that emptying it between steps never frees what an outer engine call
// holds in its scratch heap.
HANDLE callerScratch = nullptr;

void EnterCleaningScratch() {
  RastEnterCountedCall();
  callerScratch = RastScratchHeap;
  RastScratchHeap = nullptr;
}

// Destroys the call's scratch heap with everything in it and creates it again.
bool RenewScratch() {
  FreePickPool();
  if (RastScratchHeap != nullptr) HeapDestroy(RastScratchHeap);
  RastScratchHeap = CreateNamedHeap(0, kName);
  return RastScratchHeap != nullptr;
}

void LeaveCleaningScratch() {
  FreePickPool();
  if (RastScratchHeap != nullptr) HeapDestroy(RastScratchHeap);
  RastScratchHeap = callerScratch;
  callerScratch = nullptr;
  RastLeaveCountedCall();
}

// The heaps of one page: a fresh scratch heap and the pooled heap (the page heap comes with the
// page context). Each successful call is paired with one ReleasePageHeaps.
bool PreparePageHeaps() {
  if (!RenewScratch()) return false;
  return JOV_initOGMMPool() != 0;
}

void ReleasePageHeaps() { JOV_destroyOGMMPool(); }

// A page prepared and cleaned with its heaps; 1, or 0 when any of it ran out of memory.
int CleanOnePage(TPicture* page, int mode, CleaningTally* tally) {
  if (!PreparePageHeaps()) return 0;
  PageContext* context = PreparePage(page, mode);
  int ok = 0;
  if (context != nullptr) {
    context->tally = tally;
    ok = CleanPage(context);
    FreePageContext(context);
  }
  ReleasePageHeaps();
  return ok;
}

// Replaces the picture's content by the source's, consuming the source: all or nothing.
bool ReplaceContent(TPicture* picture, TPicture* source) {
  const std::uint64_t needed = CountTiles(source), held = CountTiles(picture);
  if (needed > held && !ReserveTiles(picture, needed - held)) {
    FreeTPicture(source);
    return false;
  }
  ClearTPicture(picture);
  const int done = TPictureOrTPicture(picture, source, 1);
  FreeTPicture(source);
  return done != 0;
}

void EraseObject(TPicture* picture, scObject* object) {
  if (object->orientation) TransposeObject(object);
  if (object->width == 1 || object->height == 1) {
    for (std::int32_t y = object->ymin; y <= object->ymax; ++y)
      PutSliceTPicture(picture, std::uint32_t(y), std::uint32_t(object->xmin), object->xmax, 0);
    return;
  }
  LiftObject(nullptr, picture, object);
}

bool Rejected(const scObject* object) {
  return object->mark == kClassNone || object->mark == kClassRejected || object->mark == kClassNoise;
}

// What lies wholly outside the page box (the active area, narrowed to the text block) is the
// scan's border; the rest are specks.
void Tally(const PageContext* context, const scObject* o) {
  if (context->tally == nullptr) return;
  const bool outside = o->xmax < context->boxXmin || o->xmin > context->boxXmax ||
                       o->ymax < context->boxYmin || o->ymin > context->boxYmax;
  (outside ? context->tally->borderPixels : context->tally->speckPixels) += std::uint64_t(o->mass);
}

void FinalErasure(PageContext* context) {
  const bool outsideOnly = CleaningFlags().outsideOnly != 0;
  for (std::int32_t i = 0; i < context->objectCount; ++i) {
    scObject* o = context->objectArray[i];
    if (!Rejected(o)) continue;
    if (o->orientation) TransposeObject(o);
    if (outsideOnly && o->xmin >= context->boxXmin && o->xmax <= context->boxXmax &&
        o->ymin >= context->boxYmin && o->ymax <= context->boxYmax)
      continue;
    Tally(context, o);
    EraseObject(context->picture, o);
  }
}

void CountCellSpecks(PageContext* context) {
  const std::int32_t speck = SpeckSize(context->dpi);
  CellGrid& grid = context->grid;
  for (std::int32_t i = 0; i < grid.cellCount; ++i) {
    std::int32_t count = 0;
    for (const scObject* o = grid.lists[i].head; o != nullptr; o = o->next)
      count += std::max(o->width, o->height) < speck ? 1 : 0;
    grid.lists[i].counter = std::int16_t(std::min(count, 32767));
  }
}

// The box (x0, y0, x1, y1) of quadrilateral k.
geoBox QuadBox(const PageQuads& quads, int k) {
  const geoPoint* p = quads.points[k];
  return geoBox{std::min(p[0].x, p[3].x), std::min(p[0].y, p[1].y), std::max(p[1].x, p[2].x),
                std::max(p[2].y, p[3].y)};
}

// A single page: the page box becomes the active area and what lies outside it is rejected.
void KeepActiveArea(PageContext* context) {
  const geoPoint* p = context->crease->quads.points[0];
  context->boxXmin = std::int32_t(p[0].x);
  context->boxYmin = std::int32_t(p[0].y);
  context->boxXmax = std::int32_t(p[2].x);
  context->boxYmax = std::int32_t(p[2].y);
  const geoBox box = QuadBox(context->crease->quads, 0);
  const std::int32_t x0 = std::int32_t(box.xmin), y0 = std::int32_t(box.ymin);
  const std::int32_t x1 = std::int32_t(box.xmax), y1 = std::int32_t(box.ymax);
  for (std::int32_t i = 0; i < context->objectCount; ++i) {
    scObject* o = context->objectArray[i];
    const std::int32_t cx = (o->xmin + o->xmax) / 2, cy = (o->ymin + o->ymax) / 2;
    if (cx < x0 || cx > x1 || cy < y0 || cy > y1) o->mark = kClassRejected;
  }
}

// Where the corner of a page's window goes when its deskew answered a picture of another size:
// the content was turned about its centre, so the centres stay together. A page turned in place
// keeps its window.
void CorrectCorner(std::uint32_t columns, std::uint32_t rows, const TPicture* straight, geoBox* window) {
  window->xmin -= std::floor((double(straight->columns) - columns) / 2);
  window->ymin -= std::floor((double(straight->rows) - rows) / 2);
}

// The piece pasted whole into the target, its corner at the window's. With consume the piece is
// used up whatever happens.
bool PasteInto(TPicture* target, TPicture* piece, const geoBox& window, bool consume) {
  TPicture* copy = consume ? piece : rastCopyImage(piece);
  if (copy == nullptr) return false;
  TPicture* sized = rastResizeImage(copy, double(target->rows), double(target->columns));
  if (sized == nullptr) {
    rastFreeImage(copy);
    return false;
  }
  TPicture* moved = rastTranslateImageData(sized, window.xmin, window.ymin, 0);
  if (moved == nullptr) {
    rastFreeImage(sized);
    return false;
  }
  const int done = rastOrImage(target, moved, 1);
  rastFreeImage(moved);
  return done != 0;
}

// The two pages of an open book, cut at the gutter, deskewed and cleaned apart and put back at
// their corrected places. The page changes only when both pages went back; 1 done, 0 not.
int CleanSpread(PageContext* context, TPicture* page, TPicture* before, int mode,
                DeskewVerdict* verdict) {
  CleaningTally* tally = context->tally;
  const int transposed = context->transposed;
  geoBox windows[2];
  TPicture* pages[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    windows[k] = QuadBox(context->crease->quads, k);
    pages[k] = rastScaleImageWindow(page, windows[k].xmax - windows[k].xmin + 1,
                                    windows[k].ymax - windows[k].ymin + 1, &windows[k]);
  }
  // The page stays transposed until the very end.
  context->transposed = 0;
  FreePageContext(context);
  ReleasePageHeaps();
  int ok = pages[0] != nullptr && pages[1] != nullptr;
  // Each page is deskewed on its own: whether the whole page's halves disagreed no longer
  // matters, only whether a page was left as it was.
  verdict->measuresDisagreed = verdict->halvesDisagreed = false;
  for (int k = 0; k < 2 && ok; ++k) {
    ok = RenewScratch();
    DeskewVerdict pageVerdict;
    TPicture* straight = ok ? DeskewWithVerdict(pages[k], &pageVerdict) : nullptr;
    if (straight == nullptr) {
      ok = 0;
      break;
    }
    verdict->measuresDisagreed = verdict->measuresDisagreed || pageVerdict.measuresDisagreed;
    verdict->halvesDisagreed = verdict->halvesDisagreed || pageVerdict.halvesDisagreed;
    if (straight != pages[k]) {
      CorrectCorner(pages[k]->columns, pages[k]->rows, straight, &windows[k]);
      rastFreeImage(pages[k]);
      pages[k] = straight;
    }
  }
  if (ok && before != nullptr) {
    // The deskewed pages as they were, in the page's own orientation.
    TPicture* halves = rastAllocRegisterImage(page);
    bool built = halves != nullptr && PasteInto(halves, pages[0], windows[0], false) &&
                 PasteInto(halves, pages[1], windows[1], false);
    if (built && transposed) built = MirrorDiagonalTPicture(halves) != 0;
    if (built) {
      ok = ReplaceContent(before, halves);
    } else {
      if (halves != nullptr) rastFreeImage(halves);
      ok = 0;
    }
  }
  for (int k = 0; k < 2 && ok; ++k) ok = CleanOnePage(pages[k], mode, tally);
  if (ok) {
    TPicture* cleaned = rastAllocRegisterImage(page);
    ok = cleaned != nullptr;
    for (int k = 0; k < 2 && ok; ++k) {
      ok = PasteInto(cleaned, pages[k], windows[k], true);
      pages[k] = nullptr;
    }
    if (ok) {
      ok = ReplaceContent(page, cleaned);
    } else if (cleaned != nullptr) {
      rastFreeImage(cleaned);
    }
  }
  for (TPicture* p : pages)
    if (p != nullptr) rastFreeImage(p);
  if (transposed) MirrorDiagonalTPicture(page);
  return ok;
}

}  // namespace

TPicture* Despeckle(TPicture* page, TPicture* before, int mode) {
  DeskewVerdict verdict;
  return DespeckleWithVerdict(page, before, mode, &verdict);
}

TPicture* DespeckleWithVerdict(TPicture* page, TPicture* before, int mode, DeskewVerdict* verdict,
                               CleaningTally* tally) {
  *verdict = DeskewVerdict{};
  if (tally != nullptr) *tally = CleaningTally{};
  if (page == nullptr) return nullptr;
  if (TooSmallToClean(page)) {
    // Nothing on it can be told from dirt: the page stays as it is and nothing counts as removed.
    verdict->tooSmall = true;
    if (before != nullptr && rastClearImage(before) != 0) rastOrImage(before, page, 0);
    return page;
  }
  EnterCleaningScratch();
  int ok = RenewScratch();
  const bool deskewed = (mode & kModeNoDeskew) == 0;
  if (ok && deskewed) {
    page = DeskewWithVerdict(page, verdict);
    if (page == nullptr) {
      LeaveCleaningScratch();
      return nullptr;
    }
  }
  if (ok && before != nullptr) {
    ok = rastClearImage(before) != 0 && rastOrImage(before, page, 0) != 0;
    if (!ok) rastClearImage(before);
  }
  ok = ok && PreparePageHeaps();
  PageContext* context = ok ? PreparePage(page, mode) : nullptr;
  if (context == nullptr) {
    if (ok) ReleasePageHeaps();
    ok = 0;
  } else {
    context->tally = tally;
    bool spread = false;
    if (deskewed && ActiveAreaApplies(context->sizeClass, page->rows, page->columns, double(context->dpi))) {
      FindActiveArea(context);
      if (context->crease != nullptr) {
        ApplyCreases(context);
            if (context->crease->splitKind == kSplitNone) {
          KeepActiveArea(context);
        } else {
          spread = true;
          ok = CleanSpread(context, page, before, mode, verdict);
        }
      }
    }
    if (!spread) {
      ok = CleanPage(context);
      FreePageContext(context);
      ReleasePageHeaps();
    }
  }
  LeaveCleaningScratch();
  if (!ok) RastFail(1, kName);
  return page;
}

int CleanPage(PageContext* context) {
  ObjectSetOrientation(context->sets, 0);
  context->graphics = context->sets->graphics;
  const bool analysisOnly = CleaningFlags().analysisOnly != 0;
  if (!analysisOnly) {
    const std::int32_t m = context->dpi / 64 + 1;
    ObjectSetBounds(context->sets, context->width, context->height, m, m, context->contentBox);
    if (BuildCellGrid(context->sets, 0, 1, std::max(context->boxXmax, context->boxYmax), &context->grid) == 0)
      return 0;
    if (FindPictureAreas(context) == 0) return 0;
    CountCellSpecks(context);
    NoiseScan(context);
    if ((kOptions & kOptionFeatureTables) != 0 && context->text == 0 && context->noDeskew == 0) {
      run_ftab_h(context);
      run_ftab_v(context);
    }
    // Without rows the text would be taken for dirt: nothing is erased then.
    if (BuildTextRows(context) == 0) return 0;
    if (BuildRegions(context) == 0) return 0;
    if (CleaningFlags().outsideOnly == 0 && (kOptions & kOptionRowCleaning) != 0) clean_rows(context);
    if (BuildColumns(context) == 0 || SetPageMargins(context) == 0) return 0;
  }
  BorderObjects(context);
  if (context->text != 0 || context->noDeskew != 0) {
    SeparateTextRows(context);
  } else {
    // Content next to noise is content: leader dots and full stops stay, and so do the small
    // marks in line with others of their kind or over a letter's stem.
    KeepContentDots(context);
    KeepMarksInLine(context);
    FinalErasure(context);
  }
  return 1;
}

void SeparateTextRows(PageContext* context) {
  for (std::int32_t i = 0; i < context->rowCount; ++i) {
    for (scObject* m = context->rowArray[i]->members; m != nullptr; m = m->next) m->mark = kClassRowMember;
  }
  for (std::int32_t i = 0; i < context->objectCount; ++i) {
    scObject* o = context->objectArray[i];
    const bool member = o->mark == kClassRowMember;
    if (context->text != 0 ? member : !member) continue;
    if (o->orientation) TransposeObject(o);
    if (context->text != 0) {
      EraseObject(context->picture, o);
    } else {
      LiftObject(nullptr, context->picture, o);
    }
  }
}
