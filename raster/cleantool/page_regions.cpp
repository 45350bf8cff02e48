// Regions: text rows of similar height that follow each other down the page.
#include <algorithm>

#include "raster/cleantool/object_sets.h"
#include "raster/cleantool/page_layout.h"

namespace {

// Detaching the first row moves the head to its successor, so the row must really belong to this
// list. Both links are cleared at the end: a caller walking the list has to read next before the
// call.
void Unlink(TextRow** head, TextRow* row) {
  if (row->prev != nullptr) row->prev->next = row->next;
  else *head = row->next;
  if (row->next != nullptr) row->next->prev = row->prev;
  row->next = row->prev = nullptr;
}

// Moves the topmost (then leftmost) row that passes the test from the list to the result's end.
template <typename Test>
void TakeInOrder(TextRow** list, TextRow** head, TextRow** tail, Test test) {
  // Each turn removes one row, so the loop ends once no remaining row passes. Of rows with equal
  // ymin and xmin the earlier in the list goes first, as only a strictly smaller one replaces
  // best.
  for (;;) {
    TextRow* best = nullptr;
    for (TextRow* r = *list; r != nullptr; r = r->next) {
      if (!test(r)) continue;
      if (best == nullptr || r->ymin < best->ymin || (r->ymin == best->ymin && r->xmin < best->xmin)) best = r;
    }
    if (best == nullptr) return;
    Unlink(list, best);
    best->prev = *tail;
    if (*tail != nullptr) (*tail)->next = best;
    else *head = best;
    *tail = best;
  }
}

void Widen(TextRegion* region, const TextRow* row) {
  region->xmin = std::min(region->xmin, row->xmin);
  region->ymin = std::min(region->ymin, row->ymin);
  region->xmax = std::max(region->xmax, row->xmax);
  region->ymax = std::max(region->ymax, row->ymax);
}

bool OfPass(const TextRow* row, std::uint32_t pass) { return row->horizontal == pass; }

}  // namespace

TextRow* SortRows(PageContext* context) {
  TextRow *head = nullptr, *tail = nullptr;
  // Rows with nbig of 1 are taken here whatever their direction, mixed by position with the
  // horizontal ones.
  TakeInOrder(&context->rows, &head, &tail, [](const TextRow* r) { return r->horizontal == 1 || r->nbig == 1; });
  TakeInOrder(&context->rows, &head, &tail, [](const TextRow* r) { return r->horizontal == 0 || r->nbig == 1; });
  context->rows = nullptr;
  return head;
}

std::int32_t CompleteRegion(PageContext* context, TextRegion* region) {
  PageContext* c = context;
  const std::int32_t dpi = c->dpi, radius = c->smoothingRadius;
  // Only dpi entries are cleared, so heights from 0 to dpi - 1 are counted and taller rows stay
  // out of the histogram.
  std::fill_n(c->workA, dpi, 0);
  bool reset = false;
  for (TextRow* row = region->rows; row != nullptr; row = row->next) {
    if (CompleteRow(c, row, 0) == 0) return 0;
    reset = reset || row->fitcode == 4;
    if (row->height >= 0 && row->height < dpi) ++c->workA[row->height];
  }
  if (reset) {
    // A lone row has no neighbours to compare its height with, so it is completed again with twice
    // its own.
    if (region->rowCount == 1) {
      TextRow* row = region->rows;
      if (row->nbig > 1 && CompleteRow(c, row, 2 * row->height) == 0) return 0;
    } else {
      SmoothHistogramPeaks(c->workA, c->workB, dpi, radius);
      std::int32_t first = 0, second = 0;
      const std::int32_t peak = TakeHistogramPeak(c->workA, dpi, &first);
      TakeHistogramPeak(c->workA, dpi, &second);
      // Only a second peak shows that the heights fall into groups. With peak 40 and radius 3,
      // rows of fitcode 4 and height 36 or less are then completed again with 40.
      if (second > 0) {
        for (TextRow* row = region->rows; row != nullptr; row = row->next)
          if (row->fitcode == 4 && row->height < peak - radius && CompleteRow(c, row, peak) == 0) return 0;
      }
    }
  }
  // Done after the last CompleteRow, so that the region covers the rows as they finally stand.
  for (const TextRow* row = region->rows; row != nullptr; row = row->next) Widen(region, row);
  return 1;
}

std::int32_t BuildRegions(PageContext* context) {
  PageContext* c = context;
  if (c->rows == nullptr) return 1;
  TextRow* sorted = SortRows(c);
  const std::int32_t radius = std::max(c->dpi / 100, 2);
  // The passes follow the order in which SortRows laid out the rows: horizontal first.
  for (std::uint32_t pass : {1u, 0u}) {
    while (sorted != nullptr && (OfPass(sorted, pass) || sorted->nbig == 1)) {
      TextRow* seed = sorted;
      Unlink(&sorted, seed);
      auto* region = static_cast<TextRegion*>(HeapAlloc(c->heap, 0, sizeof(TextRegion)));
      if (region == nullptr) return 0;
      *region = TextRegion{};
      region->xmin = seed->xmin, region->ymin = seed->ymin, region->xmax = seed->xmax, region->ymax = seed->ymax;
      region->rows = seed;
      region->rowCount = 1;
      region->next = c->regions;
      if (c->regions != nullptr) c->regions->prev = region;
      c->regions = region;
      ++c->regionCount;
      // The limits come from the seed, not from the last row taken, so heights cannot drift down
      // the region. A seed 40 high at 300 dpi (radius 3) admits heights 17 to 83.
      const std::int32_t lo = seed->height / 2 - radius, hi = 2 * seed->height + radius;
      std::int32_t reach = seed->ymax + seed->height;
      TextRow* last = seed;
      TextRow* candidate = sorted;
      // The rows are sorted by ymin, so the first one starting a row height or more below the last
      // row taken ends the search.
      while (candidate != nullptr && OfPass(candidate, pass) && candidate->ymin < reach) {
        TextRow* next = candidate->next;
        // Negative when the two rows lie apart sideways. Rows at 100 to 500 and 300 to 600 overlap
        // by 200, more than half the narrower one.
        const std::int32_t overlap = std::min(candidate->xmax, last->xmax) - std::max(candidate->xmin, last->xmin);
        if (candidate->xmin < region->xmax && candidate->xmax > region->xmin && candidate->height >= lo &&
            candidate->height <= hi && overlap >= std::min(candidate->width, last->width) / 2) {
          Unlink(&sorted, candidate);
          last->next = candidate;
          candidate->prev = last;
          last = candidate;
          ++region->rowCount;
          Widen(region, candidate);
          reach = candidate->ymax + candidate->height;
        }
        // A row passed over stays in the sorted list and can seed a region of its own later.
        candidate = next;
      }
      region->width = region->xmax - region->xmin - 1;
      region->height = region->ymax - region->ymin - 1;
      region->area = region->width * region->height;
      region->horizontal = std::int32_t(pass);
      region->transposed = pass == 0 ? 1 : 0;
      if (CompleteRegion(c, region) == 0) return 0;
    }
  }
  return 1;
}
