#include "raster/cleantool/crease_erase.h"

#include <algorithm>
#include <utility>

#include "raster/picture/row_access.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/rastedit/rast_drawing.h"
#include "raster/rastedit/rast_images.h"

namespace {

struct Box {
  std::int32_t x0, y0, x1, y1;
};

struct Extremes {
  bool present;
  std::int32_t missing;
  const StripSample *thinnest, *thickest, *largestFirst, *smallestFirst, *smallestLast, *largestLast;
};

Extremes StripStats(const CreaseStrip* s) {
  Extremes e{};
  for (std::int32_t k = 0; k < s->sampleCount; ++k) {
    const StripSample* p = &s->samples[k];
    if (p->length <= 0) {
      ++e.missing;
      continue;
    }
    if (!e.present) {
      e = Extremes{true, e.missing, p, p, p, p, p, p};
      continue;
    }
    if (p->length < e.thinnest->length) e.thinnest = p;
    if (p->length > e.thickest->length) e.thickest = p;
    if (p->first > e.largestFirst->first) e.largestFirst = p;
    if (p->first < e.smallestFirst->first) e.smallestFirst = p;
    if (p->last < e.smallestLast->last) e.smallestLast = p;
    if (p->last > e.largestLast->last) e.largestLast = p;
  }
  return e;
}

struct Eraser {
  PageContext* context;
  CreaseCandidate* candidate;
  TPicture* mask;
  std::int32_t half;
  bool failed = false;

  bool Horizontal(std::int32_t index) const { return index < candidate->horizontalStrips; }

  void Clear(Box box) {
    const std::int32_t b[4] = {box.x0, box.y0, box.x1, box.y1};
    if (ClearMaskBox(context, b, mask) == 0) failed = true;
  }

  static Box BoxOf(const CreaseStrip* s) { return Box{s->x0, s->y0, s->x1, s->y1}; }

  void ClipBoxToLine(const CreaseStrip* t, bool horizontal, Box& r) const {
    const Extremes e = StripStats(t);
    if (!e.present) return;
    const StripSample* m = e.thinnest;
    if (horizontal) {
      if ((r.y0 + r.y1) / 2 <= m->first) r.y1 = m->first;
      else r.y0 = m->last;
    } else if ((r.x0 + r.x1) / 2 <= m->first) {
      r.x1 = m->first;
    } else {
      r.x0 = m->last;
    }
  }

  // The part of a non-line strip beside the line goes back, cut off at the line and at any other
  // line band it reaches into.
  void KeepCrossingParts(CreaseStrip* s, std::int32_t j) {
    const Extremes stats = StripStats(s);
    if (!stats.present) return;
    const bool horizontal = Horizontal(j);
    const StripSample* m = stats.thinnest;
    const Box band = horizontal ? Box{s->x0, m->first, s->x1, m->last} : Box{m->first, s->y0, m->last, s->y1};
    for (const StripLink* link = candidate->links; link != nullptr; link = link->next) {
      if ((horizontal ? link->h : link->v) != std::uint8_t(j)) continue;
      const std::int32_t oi = horizontal ? link->v : link->h;
      if (oi >= candidate->stripCount) continue;
      CreaseStrip* o = StripAt(candidate, oi);
      if (o == nullptr || o->state == kStripLine || o->state == kStripSolidLine || o->visited) continue;
      o->visited = 1;
      Box r = BoxOf(o);
      const bool oHorizontal = Horizontal(oi);
      for (const StripLink* other = candidate->links; other != nullptr; other = other->next) {
        if ((oHorizontal ? other->h : other->v) != std::uint8_t(oi)) continue;
        const std::int32_t pi = oHorizontal ? other->v : other->h;
        if (pi >= candidate->stripCount) continue;
        CreaseStrip* p = StripAt(candidate, pi);
        if (p == nullptr || p->state != kStripNoLine || p->visited) continue;
        p->visited = 1;
        r = Box{std::min(r.x0, p->x0), std::min(r.y0, p->y0), std::max(r.x1, p->x1), std::max(r.y1, p->y1)};
      }
      if (horizontal) {
        if (!(band.y0 < r.y1 && band.y1 >= r.y0)) continue;
        if ((r.y0 + r.y1) / 2 <= band.y0) r.y1 = band.y0;
        else r.y0 = band.y1;
      } else {
        if (!(band.x0 < r.x1 && band.x1 >= r.x0)) continue;
        if ((r.x0 + r.x1) / 2 <= band.x0) r.x1 = band.x0;
        else r.x0 = band.x1;
      }
      if (r.x0 > r.x1) std::swap(r.x0, r.x1);
      if (r.y0 > r.y1) std::swap(r.y0, r.y1);
      // Only the other lines cut it: a strip judged no line (a photograph's dark block, a
      // rejected band) is content, and cutting the part at its own middle would leave half of
      // it to be erased.
      std::int32_t ti = 0;
      for (const CreaseStrip* t = candidate->strips; t != nullptr; t = t->next, ++ti) {
        if (ti == j || t == o || !IsLineCandidate(t)) continue;
        if (!(t->y0 < r.y1 && t->y1 >= r.y0 && t->x0 < r.x1 && t->x1 >= r.x0)) continue;
        const Extremes te = StripStats(t);
        if (!te.present) continue;
        if (Horizontal(ti)) {
          if ((r.y0 + r.y1) / 2 > te.thinnest->first) r.y0 = te.thinnest->last;
          else r.y1 = te.thinnest->first;
        } else if ((r.x0 + r.x1) / 2 > te.thinnest->first) {
          r.x0 = te.thinnest->last;
        } else {
          r.x1 = te.thinnest->first;
        }
      }
      Clear(r);
    }
  }

  // Where a wide vertical band meets a horizontal line, their overlap beside both lines goes back.
  void KeepCornerBoxes(CreaseStrip* s, std::int32_t j) {
    if (Horizontal(j)) return;
    for (const StripLink* link = candidate->links; link != nullptr; link = link->next) {
      if (link->v != std::uint8_t(j) || link->h >= candidate->stripCount) continue;
      CreaseStrip* h = StripAt(candidate, link->h);
      if (h == nullptr || !IsLineCandidate(h)) continue;
      if (!(h->y0 < s->y1 && h->y1 >= s->y0 && h->x0 < s->x1 && h->x1 >= s->x0)) continue;
      Box r{std::max(h->x0, s->x0), std::max(h->y0, s->y0), std::min(h->x1, s->x1), std::min(h->y1, s->y1)};
      if (r.x1 - r.x0 < half || r.y1 - r.y0 < half) continue;
      ClipBoxToLine(s, false, r);
      ClipBoxToLine(h, true, r);
      if (r.x1 - r.x0 < half || r.y1 - r.y0 < half) continue;
      Clear(r);
    }
  }

  void BulgeBox(const StripSample* f, const StripSample* l, const StripSample* t, std::int32_t mean, bool horizontal) {
    const std::int32_t spacing = candidate->sampleSpacing;
    const std::int32_t a0 = std::max(f->position - spacing / 2, 0), a1 = l->position + spacing / 2;
    const std::int32_t lo = std::min(f->first, l->first), hi = std::max(f->last, l->last);
    const std::int32_t w = std::max(hi - lo + 1, mean);
    std::int32_t c0, c1;
    if ((hi + lo) / 2 <= (t->first + t->last) / 2) {
      c0 = lo, c1 = lo - t->length + 1 + w;
    } else {
      c0 = lo + t->length - 1, c1 = hi;
    }
    Box r = horizontal ? Box{a0, c0, a1, c1} : Box{c0, a0, c1, a1};
    r.x0 = std::max(r.x0, 0), r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, context->width), r.y1 = std::min(r.y1, context->height);
    Clear(r);
  }

  void FindEdgeBulges(const CreaseStrip* s, bool low, std::int32_t minimumRun, std::int32_t depth, bool horizontal) {
    const Extremes e = StripStats(s);
    if (!e.present) return;
    const std::int32_t spread = low ? e.largestFirst->first - e.smallestFirst->first
                                    : e.largestLast->last - e.smallestLast->last;
    if (spread < depth) return;
    const std::int32_t threshold = low ? e.largestFirst->first - depth : e.smallestLast->last + depth;
    auto bulges = [&](const StripSample* p) {
      return p->length > 0 && (low ? p->first <= threshold : p->last >= threshold);
    };
    const std::int32_t needed = std::max(minimumRun, 2);
    const StripSample *before = nullptr, *first = nullptr, *last = nullptr;
    std::int32_t count = 0, sum = 0;
    for (std::int32_t k = 0; k < s->sampleCount; ++k) {
      const StripSample* p = &s->samples[k];
      if (bulges(p)) {
        if (count == 0) first = p;
        ++count;
        sum += p->length;
        last = p;
        continue;
      }
      if (count > 0 && count >= needed) BulgeBox(first, last, e.thinnest, sum / count, horizontal);
      count = 0, sum = 0;
      before = p->length > 0 ? p : nullptr;
    }
    if (count >= needed && (before == nullptr || sum / count > before->length + std::int32_t(context->dpi * 0.5)))
      BulgeBox(first, last, e.thinnest, sum / count, horizontal);
  }

  void KeepEdgeBulges(const CreaseStrip* s, std::int32_t j) {
    const double* box = context->contentBox;
    const double w3 = (box[2] - box[0]) * 0.33333, h3 = (box[3] - box[1]) * 0.33333;
    bool top = false, bottom = false, left = false, right = false;
    if (w3 > 0 && h3 > 0) {
      top = box[1] + h3 > s->y0, bottom = s->y1 > box[3] - h3;
      left = box[0] + w3 > s->x0, right = s->x1 > box[2] - w3;
    }
    const bool horizontal = Horizontal(j);
    bool low = horizontal ? !top : !left, high = horizontal ? !bottom : !right;
    if (!low && !high) low = high = true;
    const std::int32_t spacing = std::max(candidate->sampleSpacing, 1);
    const std::int32_t minimumRun = std::int32_t(double((context->dpi + 1) / spacing) * 0.75);
    const std::int32_t depth = context->dpi / 2 - 1;
    if (low) FindEdgeBulges(s, true, minimumRun, depth, horizontal);
    if (high) FindEdgeBulges(s, false, minimumRun, depth, horizontal);
  }

  void DrawBands() {
    const double* box = context->contentBox;
    const double w3 = (box[2] - box[0]) * 0.33333, h3 = (box[3] - box[1]) * 0.33333;
    // Only lines are erased: a strip rejected as a line (one that starts late or ends early, as
    // a dark photograph joined to the scanner's band does) holds content, and its band widened
    // to the page edge would take the content beside it too.
    for (const CreaseStrip* s = candidate->strips; s != nullptr; s = s->next) {
      if (!IsLineCandidate(s)) continue;
      Box band = BoxOf(s);
      if (w3 > 0 && h3 > 0) {
        if (box[1] + h3 > band.y0) band.y0 = 0;
        if (band.y1 > box[3] - h3) band.y1 = context->height - 1;
        if (box[0] + w3 > band.x0) band.x0 = 0;
        if (band.x1 > box[2] - w3) band.x1 = context->width - 1;
      }
      Clear(band);
    }
  }

  // The mask is always the object's pixels inside the line bands, also when every strip is a
  // line: small things attached to a border (a character touching it) form no strip of their
  // own and would otherwise go with it.
  bool BuildMask() {
    for (CreaseStrip* s = candidate->strips; s != nullptr; s = s->next) s->visited = 0;
    rastSetGCColor(context->drawing, 1);
    DrawBands();
    if (failed || rastAndImage(mask, candidate->picture, 0) == 0) return false;
    rastSetGCColor(context->drawing, 0);
    std::int32_t j = 0;
    for (CreaseStrip* s = candidate->strips; s != nullptr; s = s->next, ++j) {
      if (s->state == kStripNoLine || s->state == kStripHollow) continue;
      KeepCrossingParts(s, j);
      if (IsLineCandidate(s) && (s->x1 - s->x0 <= half || s->y1 - s->y0 <= half)) continue;
      if (candidate->linkCount > 1) KeepCornerBoxes(s, j);
      KeepEdgeBulges(s, j);
    }
    for (CreaseStrip* s = candidate->strips; s != nullptr; s = s->next) {
      if (s->visited || !(s->state == kStripNoLine || s->state == kStripHollow || s->state == kStripRejected)) continue;
      Clear(BoxOf(s));
      s->visited = 1;
    }
    return !failed;
  }
};

}  // namespace

std::int32_t ClearMaskBox(PageContext* context, const std::int32_t box[4], TPicture* picture) {
  const geoBox clamped{double(std::max(box[0], 0)), double(std::max(box[1], 0)),
                       double(std::min(box[2], context->width - 1)), double(std::min(box[3], context->height - 1))};
  if (clamped.xmin > clamped.xmax || clamped.ymin > clamped.ymax) return 1;
  return rastDrawFilledRectangle(picture, &clamped, context->drawing);
}

void PutCandidateBack(PageContext* context, CreaseCandidate* candidate) {
  if (candidate->picture == nullptr) return;
  if (LiftObject(context->picture, candidate->picture, candidate->object) != 0) return;
  rastOrImage(context->picture, candidate->picture, 0);
}

namespace {

// Black pixels of the picture inside the object's box, read row by row into the page's run list.
std::uint64_t BlackInObjectBox(const PageContext* context, TPicture* picture, const scObject* o) {
  std::uint64_t count = 0;
  std::int32_t* runs = context->crease->runs;
  for (std::int32_t y = o->ymin; y <= o->ymax; ++y) {
    GetSlineTPicture(picture, std::uint32_t(y), runs, std::uint32_t(o->xmin), std::uint32_t(o->xmax), nullptr);
    for (const std::int32_t* r = runs; r[0] >= 0; r += 2) count += std::uint64_t(r[1] - r[0]);
  }
  return count;
}

}  // namespace

std::int32_t EraseCreaseLines(PageContext* context, CreaseCandidate* candidate) {
  const int colour = rastGetGCColor(context->drawing);
  TPicture* mask = rastAllocRegisterImage(candidate->picture);
  TPicture* kept = nullptr;
  bool done = false;
  if (mask != nullptr) {
    Eraser eraser{context, candidate, mask, context->dpi / 2};
    if (eraser.BuildMask()) {
      kept = rastCopyImage(candidate->picture);
      done = kept != nullptr && rastAndNotImage(kept, mask, 0) != 0 && rastOrImage(context->picture, kept, 0) != 0;
    }
  }
  rastSetGCColor(context->drawing, colour);
  if (done && context->tally != nullptr) {
    const scObject* o = candidate->object;
    context->tally->linePixels += std::uint64_t(o->mass) - std::min<std::uint64_t>(BlackInObjectBox(context, kept, o), std::uint64_t(o->mass));
  }
  if (!done) rastOrImage(context->picture, candidate->picture, 0);
  if (kept != nullptr) rastFreeImage(kept);
  if (mask != nullptr) rastFreeImage(mask);
  return done ? 1 : 0;
}
