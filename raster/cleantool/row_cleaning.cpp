#include "raster/cleantool/row_cleaning.h"

#include <algorithm>
#include <cstdlib>

#include "raster/cleantool/cell_objects.h"
#include "raster/cleantool/page_layout.h"

std::int32_t isEnglish = -1;
std::int32_t isUpsidedown = -1;

namespace {

constexpr std::int32_t kSpeckMass = 12;
constexpr std::int32_t kSpeckledRho = 30;

void UnlinkMember(TextRow* row, scObject* member) {
  if (member->prev != nullptr) {
    member->prev->next = member->next;
  } else {
    row->members = member->next;
  }
  if (member->next != nullptr) member->next->prev = member->prev;
  member->next = member->prev = nullptr;
}

// A resolution-scaled limit given for 300 dpi, kept at its 300-dpi value below 100 dpi.
std::int32_t Scaled(std::int32_t value, std::int32_t dpi) { return dpi < 100 ? value : value * dpi / 300; }

struct RegionDots {
  std::int64_t characterSum = 0;
  std::int32_t characters = 0;
  std::int32_t dots = 0;
  std::int64_t dotSum = 0;
  std::int32_t largestDot = 0;
};

// Adds the row's characters and punctuation dots to the region's sums.
void GatherRowDots(const PageContext* context, const TextRow* row, RegionDots* region) {
  const std::int32_t th = row->textheight;
  std::int32_t zoneLow, zoneHigh;
  if (isUpsidedown == 1) {
    zoneLow = (row->topline + 2 * row->ymin) / 3;
    zoneHigh = row->topline - 1 + th / 3;
  } else {
    zoneLow = row->baseline - th / 3 - 1;
    zoneHigh = (row->baseline + 2 * row->ymax) / 3;
  }
  const std::int32_t dotHeight = std::int32_t(th * 0.3 + 0.5);
  std::int64_t rowSum = 0;
  std::int32_t rowCharacters = 0;
  for (const scObject* m = row->members; m != nullptr; m = m->next) {
    if (m->height < th / 2) continue;
    const std::int64_t mass = m->width > m->height ? std::int64_t(m->mass) * m->height / m->width : m->mass;
    rowSum += mass;
    ++rowCharacters;
  }
  region->characterSum += rowSum;
  region->characters += rowCharacters;
  const std::int64_t rowMean = rowCharacters > 0 ? rowSum / rowCharacters : 0;
  const std::int64_t dotMinimum = std::int64_t(double(rowMean) * 0.04 + 0.5);
  const std::int64_t light = Scaled(1000, context->dpi);
  for (const scObject* m = row->members; m != nullptr; m = m->next) {
    const bool dot = m->mass >= dotMinimum && m->mass >= 10 && (rowMean <= light || m->mass <= rowMean / 9) &&
                     m->height <= dotHeight && m->ymin >= zoneLow && m->ymin <= zoneHigh;
    if (!dot) continue;
    ++region->dots;
    region->dotSum += m->mass;
    region->largestDot = std::max(region->largestDot, m->mass);
  }
}

std::int64_t RegionThreshold(const PageContext* context, const RegionDots& region) {
  const std::int64_t mean = region.characters > 0 ? region.characterSum / region.characters : 0;
  const std::int64_t dotmass1 = std::int64_t(double(mean) * 0.04);
  std::int64_t dotmass = dotmass1;
  if (region.dots >= 2 && isEnglish == 1) {
    const std::int64_t dotmass2 = ((region.dotSum - region.largestDot) / (region.dots - 1)) / 2;
    dotmass = (dotmass1 + dotmass2) / 2;
  }
  dotmass = std::min<std::int64_t>(dotmass, Scaled(78, context->dpi));
  return std::min(dotmass, mean / 5);
}

}  // namespace

std::int32_t RowSpeckDensity(PageContext* context, TextRow* row, std::int32_t* count,
                             std::int64_t* area) {
  if (row->rhoCache > 0) return row->rhoCache - 1;
  const std::int32_t dy = row->ymax - row->ymin, dx = row->xmax - row->xmin;
  const std::int32_t m = (2 * std::min(dy, dx)) / 3;
  // The row's extents along the page's axes.
  const std::int32_t a = row->swapped ? row->ymin : row->xmin, b = row->swapped ? row->ymax : row->xmax;
  const std::int32_t c = row->swapped ? row->xmin : row->ymin, e = row->swapped ? row->xmax : row->ymax;
  const std::int32_t x1 = std::max(a - m, 0), x2 = std::min(b + m, context->width - 1);
  const std::int32_t y1 = std::max(c - m, 0), y2 = std::min(e + m, context->height - 1);
  ObjectArray* array = GetObjectList(context);
  if (array == nullptr) return 0;
  GetCellObjects(&context->grid, x1, y1, x2, y2, 0, array, 1, 0);
  std::int32_t specks = 0;
  for (std::int32_t i = 0; i < array->count; ++i) specks += array->items[i]->mass < kSpeckMass ? 1 : 0;
  ReleaseObjectList(array);
  const std::int64_t surroundings = std::int64_t(x2 - x1) * (y2 - y1) - std::int64_t(dx) * dy;
  const std::int64_t rho = surroundings > 0 ? std::int64_t(specks) * 100000 / surroundings : 0;
  *count = specks;
  *area = surroundings;
  const std::int32_t stored = std::int32_t(std::min<std::int64_t>(rho, INT32_MAX - 1));
  row->rhoCache = stored + 1;
  return stored;
}

void set_isEnglish(PageContext* context) {
  if (isEnglish != -1) return;
  isEnglish = 0;
  isUpsidedown = 0;
  std::int64_t totalWidth = 0, kanjiWidth = 0;
  std::int32_t topCount = 0, bottomCount = 0;
  for (std::int32_t i = 0; i < context->rowCount; ++i) {
    const TextRow* row = context->rowArray[i];
    if (row->nmembers <= 3) continue;
    const std::int32_t width = row->xmax - row->xmin + 1;
    totalWidth += width;
    const std::int32_t h = row->height, half = h / 2;
    const std::int32_t topMid = (row->topline + row->ymin) / 2, bottomMid = (row->baseline + row->ymax) / 2;
    std::int32_t bars = 0, squares = 0, members = 0;
    for (const scObject* m = row->members; m != nullptr; m = m->next) {
      ++members;
      const std::int32_t mh = m->height, mw = m->width;
      if ((mh < half && mw > half && mw > 2 * mh) || (mw < half && mh > half && mh > 2 * mw)) ++bars;
      if (std::abs(h - mh) < 0.1 * h && std::abs(mw - mh) < 0.1 * std::max(mw, mh)) ++squares;
      if (m->ymin < topMid && topMid < m->ymax) ++topCount;
      if (m->ymin < bottomMid && bottomMid < m->ymax) ++bottomCount;
    }
    if (members > 0 && squares * 100 / members > 5 && bars > 0) kanjiWidth += width;
  }
  if (totalWidth > 0 && kanjiWidth * 100 / totalWidth < 25) isEnglish = 1;
  if (isEnglish == 1 && topCount < bottomCount) isUpsidedown = 1;
  if (topCount < 10 || bottomCount < 10) isEnglish = isUpsidedown = 0;
}

void clean_rows(PageContext* context) {
  isEnglish = -1;
  set_isEnglish(context);
  for (TextRegion* region = context->regions; region != nullptr; region = region->next) {
    RegionDots dots;
    for (TextRow* row = region->rows; row != nullptr; row = row->next) GatherRowDots(context, row, &dots);
    const std::int64_t threshold = RegionThreshold(context, dots);
    for (TextRow* row = region->rows; row != nullptr; row = row->next) {
      std::int32_t count = 0;
      std::int64_t area = 0;
      if (RowSpeckDensity(context, row, &count, &area) < kSpeckledRho) continue;
      const std::int32_t small = row->textheight / 4;
      for (scObject* m = row->members; m != nullptr;) {
        scObject* next = m->next;
        if (m->mpRatio < context->thickStroke && m->mass < threshold && m->height < small && m->width < small) {
          m->mark = kClassRejected;
          UnlinkMember(row, m);
        }
        m = next;
      }
    }
  }
}
