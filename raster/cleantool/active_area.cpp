#include "raster/cleantool/active_area.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/cleantool/border_lines.h"
#include "raster/cleantool/crease_erase.h"
#include "raster/picture/sline.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_transforms.h"

namespace {

constexpr std::int32_t kSides = 6;
constexpr std::int32_t kScoredPerSide = 20;
constexpr std::int32_t kJunctionStrips = 20;
// Where a link's strips meet: the vertical strip between the horizontal one's ends, the
// horizontal strip between the vertical one's top and bottom.
constexpr std::uint8_t kLinkBetween = 12;
constexpr std::uint8_t kLinkMiddle = 2;

void SetQuad(PageQuads& quads, int k, const geoPoint (&points)[4]) {
  for (int i = 0; i < 4; ++i) quads.points[k][i] = points[i];
  quads.quad[k].vertices = quads.points[k];
  quads.quad[k].count = 4;
}

void ResetQuads(const PageContext* c, PageQuads& quads) {
  const geoPoint corners[4] = {{double(c->boxXmin), double(c->boxYmin)},
                               {double(c->boxXmax), double(c->boxYmin)},
                               {double(c->boxXmax), double(c->boxYmax)},
                               {double(c->boxXmin), double(c->boxYmax)}};
  SetQuad(quads, 0, corners);
  SetQuad(quads, 1, corners);
}

CreaseRecord* NewCreaseRecord(PageContext* c) {
  auto* record = static_cast<CreaseRecord*>(HeapAlloc(c->heap, 0, sizeof(CreaseRecord)));
  if (record == nullptr) return nullptr;
  std::memset(static_cast<void*>(record), 0, sizeof(CreaseRecord));
  record->runs = alloc_sline(std::uint32_t(std::max(c->width, c->height)) + 3);
  if (record->runs == nullptr) {
    HeapFree(c->heap, 0, record);
    return nullptr;
  }
  ResetQuads(c, record->quads);
  return record;
}

void FreeCreaseRecord(PageContext* c) {
  free_sline(c->crease->runs);
  HeapFree(c->heap, 0, c->crease);
  c->crease = nullptr;
}

bool IsSolidBlob(const scObject* o, std::int32_t t) {
  const bool large = (o->height >= t && o->width >= t / 2) || (o->width >= t && o->height >= t / 2);
  return large && o->mass > std::int64_t(o->width) * o->height / 2 &&
         std::max(o->width, o->height) < 4 * std::int64_t(std::min(o->width, o->height));
}

bool WellInside(const double* box, const scObject* o, std::int32_t h) {
  return o->xmin - box[0] > h && o->ymin - box[1] > h && box[2] - o->xmax > h && box[3] - o->ymax > h;
}

// Analyses one lifted candidate; answers its line count.
std::int32_t AnalyseCandidate(PageContext* c, CreaseCandidate* candidate) {
  int unused = 0;
  candidate->transposed = rastDiagonalMirrorImage(candidate->picture, &unused, 1);
  if (candidate->transposed == nullptr) return 0;
  const std::int32_t threshold = std::int32_t(c->dpi * 1.5 * 0.03125);
  candidate->verticalStrips = FindTileStrips(candidate, candidate->transposed, threshold, 1);
  candidate->firstVertical = candidate->strips;
  candidate->horizontalStrips = FindTileStrips(candidate, candidate->picture, threshold, 0);
  candidate->stripCount = candidate->verticalStrips + candidate->horizontalStrips;
  candidate->linkCount = LinkStrips(candidate);
  std::int32_t lines = ClassifyCandidateStrips(c);
  if (lines > 0) lines += PruneStripLines(c);
  return lines;
}

template <typename Visit>
void ForEachLine(const PageContext* c, Visit visit) {
  for (CreaseCandidate* k = c->crease->candidates; k != nullptr; k = k->next)
    for (CreaseStrip* s = k->strips; s != nullptr; s = s->next)
      if (IsLineCandidate(s)) visit(k, s);
}

// The line of one middle side: the first line of that side in the last candidate holding one.
CreaseStrip* MiddleLine(const PageContext* c, std::int32_t side) {
  CreaseStrip* found = nullptr;
  for (CreaseCandidate* k = c->crease->candidates; k != nullptr; k = k->next) {
    for (CreaseStrip* s = k->strips; s != nullptr; s = s->next) {
      if (IsLineCandidate(s) && s->side == side) {
        found = s;
        break;
      }
    }
  }
  return found;
}

bool LongAndCentred(const PageContext* c, const CreaseStrip* s) {
  const double* box = c->contentBox;
  const bool down = std::abs(s->s1.x - s->e1.x) < std::abs(s->s1.y - s->e1.y);
  const double along = down ? box[3] - box[1] : box[2] - box[0];
  const double across = down ? box[2] - box[0] : box[3] - box[1];
  return s->distance <= std::int32_t(across / 10) && s->length >= std::int32_t(along * 0.5);
}

// A gutter is the fold between two pages, which nothing of either page is drawn from: a line
// of its object that is no line of the scan (a wire, a resistor's lead) meeting it between its
// ends makes it a drawing's line, such as a circuit's rail, and parts no pages.
bool CarriesDrawing(const PageContext* c, const CreaseStrip* line) {
  for (const CreaseCandidate* k = c->crease->candidates; k != nullptr; k = k->next) {
    for (const StripLink* link = k->links; link != nullptr; link = link->next) {
      const CreaseStrip* h = StripAt(k, link->h);
      const CreaseStrip* v = StripAt(k, link->v);
      if (h == line && link->hpos == kLinkBetween && v != nullptr && v->state == kStripNoLine) return true;
      if (v == line && link->vpos == kLinkMiddle && h != nullptr && h->state == kStripNoLine) return true;
    }
  }
  return false;
}

}  // namespace

std::int32_t ObjectSetBounds(const scObjectSet* set, std::int32_t xstart, std::int32_t ystart,
                             std::int32_t minwidth, std::int32_t minheight, double box[4]) {
  box[0] = xstart, box[1] = ystart, box[2] = 0, box[3] = 0;
  std::int32_t used = 0;
  for (const scObject* o = set->objects; o != nullptr; o = o->next) {
    if (o->height < minheight && o->width < minwidth) continue;
    box[0] = std::min(box[0], double(o->xmin));
    box[1] = std::min(box[1], double(o->ymin));
    box[2] = std::max(box[2], double(o->xmax));
    box[3] = std::max(box[3], double(o->ymax));
    ++used;
  }
  return used;
}

bool ActiveAreaApplies(std::int32_t sizeClass, std::uint32_t rows, std::uint32_t columns, double dpi) {
  if (sizeClass > 2) return false;
  return sizeClass != 1 || float(std::max(rows, columns)) / float(dpi) < 13.0f;
}

std::int32_t FindActiveArea(PageContext* context) {
  PageContext* c = context;
  if (c->sets == nullptr || c->sets->picture == nullptr) return 0;
  const std::int32_t m = c->dpi / 64 + 1;
  double box[4];
  const std::int32_t used = ObjectSetBounds(c->sets, std::int32_t(c->sets->picture->columns),
                                            std::int32_t(c->sets->picture->rows), m, m, box);
  if (used == 0 || box[2] <= box[0] || box[3] <= box[1] || c->dpi > box[2] - box[0] || c->dpi > box[3] - box[1])
    return 0;
  std::copy_n(box, 4, c->contentBox);
  FindCreases(c);
  return 1;
}

std::int32_t FindCreases(PageContext* context) {
  PageContext* c = context;
  const double* box = c->contentBox;
  c->creaseLength[0] = double(std::int32_t((box[2] - box[0]) / 2.5));
  c->creaseLength[1] = double(std::int32_t((box[3] - box[1]) / 2.5));
  const std::int32_t across = std::int32_t(c->creaseLength[0]), down = std::int32_t(c->creaseLength[1]);
  const std::int32_t inside = c->dpi / 2;
  std::int32_t sum = 0;
  for (scObject* o = c->sets->objects; o != nullptr; o = o->next) {
    if (o->height < down && o->width < across) continue;
    if (IsSolidBlob(o, c->threeQuarterInch) || WellInside(box, o, inside)) continue;
    CreaseCandidate* candidate = NewCreaseCandidate(c);
    if (candidate == nullptr) continue;
    o->mark = kClassCreaseCandidate;
    candidate->object = o;
    if (LiftObject(candidate->picture, c->picture, o) == 0) continue;
    sum += AnalyseCandidate(c, candidate);
  }
  if (sum > 0) {
    const CreaseStrip* gutter = PickGutterLine(c);
    KeepPageLines(c, gutter);
    SetPageQuads(c, gutter);
  }
  return sum;
}

CreaseCandidate* NewCreaseCandidate(PageContext* context) {
  PageContext* c = context;
  UseCreaseHeap(c->heap);
  const bool first = c->crease == nullptr;
  if (first) {
    c->crease = NewCreaseRecord(c);
    if (c->crease == nullptr) return nullptr;
  }
  auto* candidate = static_cast<CreaseCandidate*>(HeapAlloc(c->heap, 0, sizeof(CreaseCandidate)));
  if (candidate != nullptr) {
    std::memset(static_cast<void*>(candidate), 0, sizeof(CreaseCandidate));
    candidate->picture = rastAllocRegisterImage(c->picture);
    if (candidate->picture == nullptr) {
      HeapFree(c->heap, 0, candidate);
      candidate = nullptr;
    }
  }
  if (candidate == nullptr) {
    if (c->crease->candidates == nullptr) FreeCreaseRecord(c);
    return nullptr;
  }
  candidate->sampleSpacing = std::max(c->dpi / 10, 1);
  candidate->maximumSamples = std::int32_t(std::uint32_t(std::max(c->width, c->height)) /
                                           std::uint32_t(candidate->sampleSpacing));
  candidate->next = c->crease->candidates;
  c->crease->candidates = candidate;
  return candidate;
}

CreaseStrip* PickGutterLine(PageContext* context) {
  const PageContext* c = context;
  std::int32_t counts[kSides] = {};
  ForEachLine(c, [&](CreaseCandidate*, CreaseStrip* s) {
    if (s->side >= 0 && s->side < kSides) ++counts[s->side];
  });
  for (std::int32_t side = 0; side < kSides; ++side) {
    if (counts[side] <= 1) continue;
    CreaseStrip* scored[kScoredPerSide];
    std::int32_t n = 0, best = INT32_MIN;
    ForEachLine(c, [&](CreaseCandidate*, CreaseStrip* s) {
      if (s->side != side || n == kScoredPerSide) return;
      scored[n++] = s;
      best = std::max(best, s->thickness + s->length);
    });
    for (std::int32_t i = 0; i < n; ++i)
      if (scored[i]->thickness + scored[i]->length < best) scored[i]->state = kStripNoLine;
  }
  return SelectGutterLine(context);
}

CreaseStrip* JunctionGutterLine(PageContext* context) {
  const PageContext* c = context;
  const double* box = c->contentBox;
  CreaseStrip* collected[kJunctionStrips];
  std::int32_t n = 0;
  for (CreaseCandidate* k = c->crease->candidates; k != nullptr; k = k->next) {
    for (const StripLink* link = k->links; link != nullptr && n < kJunctionStrips; link = link->next) {
      double near = 0, far = 0;
      CreaseStrip* s = nullptr;
      if (link->code == 10 || link->code == 18) {
        s = StripAt(k, link->h);
        if (s == nullptr) continue;
        near = link->code == 10 ? s->x0 - box[0] : box[2] - s->x1;
        far = link->code == 10 ? box[2] - s->x1 : s->x0 - box[0];
      } else if (link->code == 13 || link->code == 15) {
        s = StripAt(k, link->v);
        if (s == nullptr) continue;
        near = link->code == 13 ? s->y0 - box[1] : box[3] - s->y1;
        far = link->code == 13 ? box[3] - s->y1 : s->y0 - box[1];
      } else {
        continue;
      }
      if (std::int32_t(near) <= c->dpi / 4 && std::int32_t(far) <= c->dpi) collected[n++] = s;
    }
  }
  CreaseStrip *middle = nullptr, *border = nullptr;
  for (std::int32_t i = 0; i < n; ++i) {
    CreaseStrip* s = collected[i];
    CreaseStrip*& best = (s->side == 1 || s->side == 4) ? middle : border;
    if (best == nullptr || s->distance < best->distance) best = s;
  }
  return middle != nullptr ? middle : border;
}

CreaseStrip* SelectGutterLine(PageContext* context) {
  const PageContext* c = context;
  CreaseStrip* junction = JunctionGutterLine(context);
  if (junction != nullptr && (junction->side == 1 || junction->side == 4) && !CarriesDrawing(c, junction))
    return junction;
  const std::int32_t preferred = c->height < c->width ? 4 : 1;
  for (std::int32_t side : {preferred, 5 - preferred}) {
    CreaseStrip* line = MiddleLine(c, side);
    if (line != nullptr && LongAndCentred(c, line) && !CarriesDrawing(c, line)) return line;
  }
  return nullptr;
}

void SetPageQuads(PageContext* context, const CreaseStrip* gutter) {
  CreaseRecord* record = context->crease;
  if (record == nullptr) return;
  record->splitKind = kSplitNone;
  const double* box = context->contentBox;
  double lt = box[0], lb = box[0], rt = box[2], rb = box[2];
  double tl = box[1], tr = box[1], bl = box[3], br = box[3];
  double gl = 0, gr = 0, gt = 0, gb = 0;
  ForEachLine(context, [&](CreaseCandidate*, CreaseStrip* s) {
    switch (s->side) {
      case 0: tl = s->s2.y + 3, tr = s->e2.y + 3; break;
      case 1:
        gl = (s->s1.y + s->s2.y) / 2, gr = (s->e1.y + s->e2.y) / 2;
        if (s == gutter) record->splitKind = kSplitHorizontal;
        break;
      case 2: bl = s->s1.y - 3, br = s->e1.y - 3; break;
      case 3: lt = s->s2.x + 3, lb = s->e2.x + 3; break;
      case 4:
        gt = (s->s1.x + s->s2.x) / 2, gb = (s->e1.x + s->e2.x) / 2;
        if (s == gutter) record->splitKind = kSplitVertical;
        break;
      case 5: rt = s->s1.x - 3, rb = s->e1.x - 3; break;
      default: break;
    }
  });
  PageQuads& q = record->quads;
  if (record->splitKind == kSplitNone) {
    SetQuad(q, 0, {{lt, tl}, {rt, tr}, {rb, br}, {lb, bl}});
  } else if (record->splitKind == kSplitVertical) {
    const double tm = (tr + tl) * 0.5, bm = (bl + br) * 0.5;
    SetQuad(q, 0, {{lt, tl}, {gt, tm}, {gb, bm}, {lb, bl}});
    SetQuad(q, 1, {{gt, tm}, {rt, tr}, {rb, br}, {gb, bm}});
  } else {
    const double rm = (rb + rt) * 0.5, lm = (lb + lt) * 0.5;
    SetQuad(q, 0, {{lt, tl}, {rt, tr}, {rm, gr}, {lm, gl}});
    SetQuad(q, 1, {{lm, gl}, {rm, gr}, {rb, br}, {lb, bl}});
  }
}

std::int32_t ApplyCreases(PageContext* context) {
  PageContext* c = context;
  if (c->crease == nullptr) return 0;
  UseCreaseHeap(c->heap);
  for (CreaseCandidate* k = c->crease->candidates; k != nullptr; k = k->next) {
    scObject* o = k->object;
    if (o == nullptr || o->mark != kClassCreaseCandidate) continue;
    o->mark = kClassNone;
    CreaseStrip* line = k->strips;
    while (line != nullptr && !IsLineCandidate(line)) line = line->next;
    if (line != nullptr && line->state == kStripLine) {
      o->mark = kClassKept;
      EraseCreaseLines(c, k);
      continue;
    }
    if (line != nullptr) {
      o->mark = kClassCreasePart;
      line->state = kStripHollow;
    } else {
      o->mark = kClassLarge;
    }
    PutCandidateBack(c, k);
  }
  return 1;
}

void FreeCreaseCandidates(PageContext* context) {
  if (context->crease == nullptr) return;
  for (CreaseCandidate* k = context->crease->candidates; k != nullptr; k = k->next) {
    if (k->picture != nullptr) rastFreeImage(k->picture);
    if (k->transposed != nullptr) rastFreeImage(k->transposed);
    k->picture = k->transposed = nullptr;
  }
  UseCreaseHeap(nullptr);
}
