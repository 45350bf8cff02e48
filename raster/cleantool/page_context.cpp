#include "raster/cleantool/page_context.h"

#include <algorithm>

#include "raster/cleantool/active_area.h"
#include "raster/cleantool/object_lifting.h"
#include "raster/cr2vlib/resolution_guard.h"
#include "raster/picture/block_pool.h"
#include "raster/picture/mirror.h"
#include "raster/rastedit/rast_undo.h"

namespace {

constexpr std::int32_t kThickStroke = 75;
constexpr std::int32_t kSizeThresholds[] = {9, 15, 20, 31, 40};

PageCleaningFlags flags{0, 0};
GraphicsContext drawing{1, 0, 1};

void* PageAlloc(HANDLE heap, std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* block = HeapAlloc(heap, 0, count * size);
  if (block != nullptr) std::fill_n(static_cast<char*>(block), count * size, 0);
  return block;
}

}  // namespace

const PageCleaningFlags& CleaningFlags() { return flags; }

std::int32_t PageSizeClass(const TPicture* picture) {
  const std::int32_t dpi = std::max(std::int32_t(GuardedResolution(picture->columnDpi)), 1);
  const std::int64_t inches = std::int64_t(std::max(picture->rows, picture->columns)) / dpi;
  std::int32_t sizeClass = 0;
  for (std::int32_t threshold : kSizeThresholds) sizeClass += inches > threshold ? 1 : 0;
  return sizeClass;
}

PageContext* PreparePage(TPicture* picture, int mode) {
  if (picture == nullptr) return nullptr;
  const std::int32_t sizeClass = PageSizeClass(picture);
  int transposed = 0;
  if (sizeClass == 1 && picture->columns > picture->rows) {
    rastUndoAbandonImage(picture);
    if (MirrorDiagonalTPicture(picture) == 0) return nullptr;
    transposed = 1;
  }
  PageContext* context = NewPageContext(picture, mode);
  if (context == nullptr) {
    if (transposed) MirrorDiagonalTPicture(picture);
    return nullptr;
  }
  context->sizeClass = sizeClass;
  context->thickStroke = kThickStroke;
  context->transposed = transposed;
  return context;
}

PageContext* NewPageContext(TPicture* picture, int mode) {
  if (picture == nullptr) return nullptr;
  HANDLE heap = CreateNamedHeap(0, "Despeckle");
  if (heap == nullptr) return nullptr;
  auto* context = static_cast<PageContext*>(PageAlloc(heap, 1, sizeof(PageContext)));
  if (context == nullptr) {
    HeapDestroy(heap);
    return nullptr;
  }
  context->heap = heap;
  context->picture = picture;
  context->text = (mode & kModeText) ? 1 : 0;
  context->noDeskew = (mode & kModeNoDeskew) ? 1 : 0;
  flags.analysisOnly = (mode & kModeAnalysisOnly) ? 1 : 0;
  if (flags.analysisOnly) {
    flags.outsideOnly = 1;
  } else {
    flags.outsideOnly = (mode & kModeOutsideOnly) ? 1 : 0;
    context->largeMinimum = (mode & kModeLargeMinimum) ? 1 : 0;
  }
  const double dpi = GuardedResolution(picture->columnDpi);
  context->dpi = std::max(std::int32_t(dpi), 1);
  context->minimumObjectSize = std::max(std::int32_t(float(dpi) / 30.0f), 5);
  if (context->largeMinimum) context->minimumObjectSize = std::max(context->minimumObjectSize, 10);
  context->threeQuarterInch = std::int32_t(double(context->dpi) * 0.75);
  context->smoothingRadius = std::max(context->dpi / 100, 2);
  context->width = std::int32_t(picture->columns);
  context->height = std::int32_t(picture->rows);
  context->boxXmax = context->width - 1;
  context->boxYmax = context->height - 1;
  context->sets = flags.analysisOnly ? NewObjectSet(picture, 0) : NewObjectSet(picture, 1);
  if (context->sets != nullptr) {
    context->objects = context->sets->objects;
    context->objectArray = context->sets->array;
    context->objectCount = context->sets->count;
  }
  context->drawing = &drawing;
  drawing = GraphicsContext{1, 0, 1};
  context->workA = static_cast<std::int32_t*>(PageAlloc(heap, 2 * std::size_t(context->dpi), sizeof(std::int32_t)));
  context->workB = static_cast<std::int32_t*>(PageAlloc(heap, 2 * std::size_t(context->dpi), sizeof(std::int32_t)));
  context->traceCapacity = std::max(context->width / 8, 1);
  context->traceArray = static_cast<void**>(PageAlloc(heap, std::size_t(context->traceCapacity), sizeof(void*)));
  if (context->sets == nullptr || context->workA == nullptr || context->workB == nullptr ||
      context->traceArray == nullptr) {
    FreePageContext(context);
    return nullptr;
  }
  return context;
}

void FreePageContext(PageContext* context) {
  if (context == nullptr) return;
  FreeCreaseCandidates(context);
  FreeObjectSets(context->sets);
  FreeObjectSets(context->rowMaskSets);
  FreeCellGrid(&context->grid);
  if (context->transposed) MirrorDiagonalTPicture(context->picture);
  FreePickPool();
  HeapDestroy(context->heap);
}

int LiftObject(TPicture* destination, TPicture* source, const scObject* object) {
  const PickWindow window{object->xmin, object->ymin, object->xmax, object->ymax};
  const PickSeedPoint seed{object->seedColumn, object->ymin};
  const PickSeeds seeds{window, 1, &seed};
  return PickAndMoveObject(source, destination, &window, &seeds, nullptr, 0, 0);
}
