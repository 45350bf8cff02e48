#include "raster/cleantool/border_lines.h"

#include <algorithm>

namespace {

enum Side : std::int32_t { kTop = 0, kBottom = 2, kLeft = 3, kRight = 5 };

// The line's extent across its direction (first black, one past the last) and along it.
struct LineSpan {
  std::int32_t acrossFirst, acrossEnd, alongFirst, alongLast;
};

LineSpan SpanOf(const CreaseStrip* s, bool horizontal) {
  if (horizontal)
    return LineSpan{std::min(s->s1.y, s->e1.y), std::max(s->s2.y, s->e2.y), s->x0, s->x1};
  return LineSpan{std::min(s->s1.x, s->e1.x), std::max(s->s2.x, s->e2.x), s->y0, s->y1};
}

// An object of the page that is no speck (the page's minimum object size) and no other long
// object the analysis lifted lies between the line and the image edge its side faces.
bool PageBeyond(const PageContext* c, const scObject* own, const CreaseStrip* s, bool horizontal) {
  const LineSpan span = SpanOf(s, horizontal);
  for (std::int32_t i = 0; i < c->objectCount; ++i) {
    const scObject* o = c->objectArray[i];
    if (o == own || o->mark == kClassCreaseCandidate) continue;
    if (std::max(o->width, o->height) < c->minimumObjectSize) continue;
    const std::int32_t alongMin = horizontal ? o->xmin : o->ymin;
    const std::int32_t alongMax = horizontal ? o->xmax : o->ymax;
    if (alongMax < span.alongFirst || alongMin > span.alongLast) continue;
    const std::int32_t acrossMin = horizontal ? o->ymin : o->xmin;
    const std::int32_t acrossMax = horizontal ? o->ymax : o->xmax;
    const bool outwards = s->side == kTop || s->side == kLeft;
    if (outwards ? acrossMax < span.acrossFirst : acrossMin >= span.acrossEnd) return true;
  }
  return false;
}

bool InBorderBand(const PageContext* c, const CreaseCandidate* k, const CreaseStrip* s, bool horizontal) {
  const bool alongEdge = horizontal ? (s->side == kTop || s->side == kBottom)
                                    : (s->side == kLeft || s->side == kRight);
  return alongEdge && !PageBeyond(c, k->object, s, horizontal);
}

}  // namespace

void KeepPageLines(PageContext* context, const CreaseStrip* gutter) {
  for (CreaseCandidate* k = context->crease->candidates; k != nullptr; k = k->next) {
    std::int32_t index = 0;
    for (CreaseStrip* s = k->strips; s != nullptr; s = s->next, ++index) {
      if (!IsLineCandidate(s) || s == gutter) continue;
      if (!InBorderBand(context, k, s, index < k->horizontalStrips)) s->state = kStripRejected;
    }
  }
}
