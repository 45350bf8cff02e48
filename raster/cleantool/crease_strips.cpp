/*
 * Finds bands of non-white tiles in a lifted object and decides which of them hold a straight dark
 * line. FindTileStrips gathers tile runs into strips, LinkStrips records where horizontal and
 * vertical ones cross, SampleStrip measures cuts across a strip, and ClassifyStrip turns those
 * cuts into a state that PruneStripLines revises from the neighbours at the strip's ends. The heap
 * must be set through UseCreaseHeap before strips or links are made, and links must exist before
 * sampling, which uses them to discount crossings. Pruning has to follow classification because it
 * reads the thickness limit left in thickLimit.
 */
#include "raster/cleantool/crease_strips.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "raster/cleantool/active_area.h"
#include "raster/cleantool/object_sets.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"

namespace {

// Pixels along a tile's side. It also serves as the tolerance, in pixels, for two strip ends to
// count as the same corner.
constexpr std::int32_t kTile = 32;

// Written by ClassifyStrip and read by PruneStripLines. It depends only on the page's resolution
// and size, so the strips of one page share one value.
std::int32_t thickLimit = 15;
HANDLE creaseHeap = nullptr;

// HeapAlloc is called without the zeroing flag, hence the memset; new strips rely on it to start
// in kStripNoLine. Gives null without a heap or when count * size would overflow.
void* ZeroedBlock(std::size_t count, std::size_t size) {
  if (creaseHeap == nullptr || (size != 0 && count > SIZE_MAX / size)) return nullptr;
  void* block = HeapAlloc(creaseHeap, 0, count * size);
  if (block != nullptr) std::memset(block, 0, count * size);
  return block;
}

// Tile coordinates of the strip being gathered: columns c up to but not including d, rows e to b
// with both included.
struct OpenStrip {
  bool open = false;
  std::int32_t c = 0, d = 0, e = 0, b = 0;
};

// Runs that merely touch count as overlapping: with columns 4 to 9 open (c 4, d 10), a run
// starting at column 10 still joins.
bool Overlaps(const OpenStrip& s, std::int32_t g, std::int32_t n) { return g <= s.d && g + n >= s.c; }

// A run much wider than the open strip raises the threshold to the mean of the two widths, and
// moves the strip's first row down once the strip is an inch tall.
void Widen(OpenStrip& s, std::int32_t n, std::int32_t j, std::int32_t ipt,
           std::int32_t& threshold) {
  // Must run before Extend, since it compares the run with the old width. A strip 10 tiles wide
  // meeting a run of 24 gets the threshold 17, so rows as narrow as the earlier ones no longer
  // extend it.
  if (n > 2 * (s.d - s.c)) {
    threshold = (s.d - s.c + n) / 2;
    if (s.b - s.e >= ipt) s.e = j;
  }
}

void Extend(OpenStrip& s, std::int32_t g, std::int32_t n, std::int32_t j) {
  s.c = std::min(s.c, g);
  s.d = std::max(s.d, g + n);
  s.b = j;
}

CreaseCandidate* Newest(PageContext* context) {
  return context->crease != nullptr ? context->crease->candidates : nullptr;
}

struct Cut {
  std::int32_t first, last, gaps;
};

// Reads one picture row between two columns and sums the white between its black runs. A row or
// range outside the picture gives the same -1, -1, 0 as an empty cut.
Cut ReadCut(TPicture* picture, std::int32_t row, std::int32_t from, std::int32_t to, std::int32_t* runs) {
  Cut cut{-1, -1, 0};
  if (row < 0 || std::uint32_t(row) >= picture->rows || to < from || from < 0) return cut;
  GetSlineTPicture(picture, std::uint32_t(row), runs, std::uint32_t(from), std::uint32_t(to), nullptr);
  // The runs come as start and end pairs closed by kSlineEnd.
  for (const std::int32_t* r = runs; r[0] != kSlineEnd; r += 2) {
    if (cut.first < 0) cut.first = r[0];
    else cut.gaps += r[0] - cut.last;
    cut.last = r[1];
  }
  return cut;
}

}  // namespace

void UseCreaseHeap(HANDLE heap) { creaseHeap = heap; }

std::int32_t StripThickLimit() { return thickLimit; }

// Walks the list, so the cost grows with the index. A negative index gives null as well.
CreaseStrip* StripAt(const CreaseCandidate* candidate, std::int32_t index) {
  CreaseStrip* s = candidate->strips;
  for (; s != nullptr && index > 0; --index) s = s->next;
  return index == 0 ? s : nullptr;
}

// Turns tile bounds into a pixel box and puts the strip at the head of the list, which shifts the
// index of the strips already there. Returns 0 with nothing added when memory runs out.
std::int32_t AddTileStrip(CreaseCandidate* candidate, std::int32_t c, std::int32_t e, std::int32_t d,
                          std::int32_t b, std::int32_t transposed) {
  const std::int64_t w = candidate->picture->columns, h = candidate->picture->rows;
  auto* strip = static_cast<CreaseStrip*>(ZeroedBlock(1, sizeof(CreaseStrip)));
  if (strip == nullptr) return 0;
  // Sized once for the largest number of cuts; SampleStrip caps its count at the same maximum and
  // so stays inside the array.
  strip->samples = static_cast<StripSample*>(ZeroedBlock(std::size_t(std::max(candidate->maximumSamples, 1)), sizeof(StripSample)));
  if (strip->samples == nullptr) {
    HeapFree(creaseHeap, 0, strip);
    return 0;
  }
  // d is exclusive and b inclusive, so the two ends are computed differently. Columns 2 to 10 and
  // rows 3 to 4 give x 64..319 and y 96..159, cut off at the picture's edge. For a transposed
  // picture the axes change places, which brings the box back to page coordinates.
  if (transposed == 0) {
    strip->x0 = kTile * c, strip->y0 = kTile * e;
    strip->x1 = std::int32_t(std::min<std::int64_t>(std::int64_t(kTile) * d - 1, w - 1));
    strip->y1 = std::int32_t(std::min<std::int64_t>(std::int64_t(kTile) * b + kTile - 1, h - 1));
  } else {
    strip->x0 = kTile * e, strip->y0 = kTile * c;
    strip->x1 = std::int32_t(std::min<std::int64_t>(std::int64_t(kTile) * b + kTile - 1, w - 1));
    strip->y1 = std::int32_t(std::min<std::int64_t>(std::int64_t(kTile) * d - 1, h - 1));
  }
  strip->next = candidate->strips;
  candidate->strips = strip;
  return 1;
}

// Scans the tile rows with at most one strip open at a time. A row that does not extend the open
// strip closes it. The result counts only strips that could be allocated.
std::int32_t FindTileStrips(CreaseCandidate* candidate, const TPicture* picture, std::int32_t threshold,
                            std::int32_t transposed) {
  // Tiles per inch, rounded down: 9 at 300 dpi.
  const std::int32_t ipt = std::int32_t(picture->rowDpi) / kTile;
  std::int32_t thr = threshold, count = 0;
  OpenStrip s;
  auto close = [&]() {
    count += AddTileStrip(candidate, s.c, s.e, s.d, s.b, transposed);
    // Widen may have raised the threshold for this strip; the next one starts from the caller's
    // value.
    thr = threshold;
    s.open = false;
  };
  const std::int32_t columns = std::int32_t(picture->tileColumns);
  for (std::int32_t j = 0; j < std::int32_t(picture->tileRows); ++j) {
    const TileSlot* slots = picture->rowDirectory[j];
    bool pending = false;
    std::int32_t g = 0, n = 0;
    // The extra step past the last column ends a run that reaches the right edge; the test on k
    // keeps that step from reading a slot.
    for (std::int32_t k = 0; k <= columns; ++k) {
      const bool black = k < columns && !SlotIsWhite(slots[k]);
      if (black) {
        if (n == 0) g = k;
        ++n;
        continue;
      }
      if (n == 0) continue;
      if (k == columns) {
        pending = true;
        break;
      }
      // With no strip open, the first long enough run opens one and the rest of the row is
      // skipped. With one open, the scan goes on so that several runs of the row can extend it.
      if (n >= thr) {
        if (!s.open) {
          pending = true;
          break;
        }
        if (Overlaps(s, g, n)) {
          Widen(s, n, j, ipt, thr);
          Extend(s, g, n, j);
        }
      }
      n = 0;
    }
    // A pending run is either the one that opens a strip or one that reached the right edge. The
    // latter has not been checked against the threshold yet.
    if (pending && n >= thr) {
      if (!s.open) {
        s = OpenStrip{true, g, g + n, j, j};
      } else {
        if (Overlaps(s, g, n)) Widen(s, n, j, ipt, thr);
        Extend(s, g, n, j);
      }
    } else if (s.open && s.b < j) {
      close();
    }
  }
  if (s.open) close();
  return count;
}

// Verticals are numbered on from the horizontals, so firstVertical must be the strip right after
// the last horizontal for StripAt to find the same strip by that number.
std::int32_t LinkStrips(CreaseCandidate* candidate) {
  std::int32_t count = 0;
  const std::int32_t nH = candidate->horizontalStrips;
  std::int32_t vi = nH;
  for (CreaseStrip* v = candidate->firstVertical; v != nullptr; v = v->next, ++vi) {
    std::int32_t hi = 0;
    for (CreaseStrip* h = candidate->strips; h != nullptr && hi < nH; h = h->next, ++hi) {
      // The boxes are inclusive, so sharing a single pixel row or column is enough for a crossing.
      if (h->x0 > v->x1 || h->x1 < v->x0 || h->y0 > v->y1 || h->y1 < v->y0) continue;
      auto* link = static_cast<StripLink*>(ZeroedBlock(1, sizeof(StripLink)));
      // Ends only this vertical's search; links already made stay valid and counted.
      if (link == nullptr) break;
      link->h = std::uint8_t(hi);
      link->v = std::uint8_t(vi);
      // The left and top ends are tested first and win when both ends are within a tile. The sums
      // are distinct for the nine positions: a top left corner gives 8 + 1 = 9, a bottom right one
      // 16 + 3 = 19.
      link->hpos = std::abs(h->x0 - v->x0) <= kTile ? 8 : std::abs(h->x1 - v->x1) <= kTile ? 16 : 12;
      link->vpos = std::abs(h->y0 - v->y0) <= kTile ? 1 : std::abs(h->y1 - v->y1) <= kTile ? 3 : 2;
      link->code = std::uint8_t(link->hpos + link->vpos);
      link->next = candidate->links;
      candidate->links = link;
      ++count;
    }
  }
  return count;
}

// Places evenly spaced cuts along the strip, measures the black in each and takes the commonest
// extents as its thickness. Returns 0 for a missing strip or lack of memory; a strip too short for
// a cut succeeds with no samples.
std::int32_t SampleStrip(PageContext* context, CreaseCandidate* candidate, std::int32_t index) {
  CreaseStrip* strip = StripAt(candidate, index);
  if (strip == nullptr) return 0;
  const bool horizontal = index < candidate->horizontalStrips;
  const std::int32_t alongStart = horizontal ? strip->x0 : strip->y0, alongEnd = horizontal ? strip->x1 : strip->y1;
  const std::int32_t acrossStart = horizontal ? strip->y0 : strip->x0, acrossEnd = horizontal ? strip->y1 : strip->x1;
  // A cut across a horizontal strip is a page column, which can be read as a row of the transposed
  // picture.
  TPicture* picture = horizontal ? candidate->transposed : candidate->picture;
  const std::int32_t spacing = std::max(candidate->sampleSpacing, 1);
  const std::int32_t along = alongEnd - alongStart, across = acrossEnd - acrossStart;
  std::int32_t n = std::min((along - spacing) / spacing, candidate->maximumSamples);
  // An odd count puts one cut at the middle and the others evenly around it. From 0 to 1000 with
  // spacing 30, 32 becomes 31, the step is 31, and the cuts run from 34 to 964.
  if (n % 2 == 0) n -= 1;
  strip->sampleCount = 0;
  strip->length = along;
  if (n < 1) return 1;
  const std::int32_t step = along / (n + 1);
  const std::int32_t first = (alongEnd - 1 + alongStart) / 2 - (n / 2) * step;
  StripSample* samples = strip->samples;
  // Until the cut is read, length holds only a sign: 1, or -1 once the cut is found to lie inside
  // a crossing strip.
  for (std::int32_t k = 0; k < n; ++k) samples[k] = StripSample{first + k * step, -1, -1, 1, 0};
  // A cut inside a crossing strip measures the crossing, not this line.
  for (const StripLink* link = candidate->links; link != nullptr; link = link->next) {
    if ((horizontal ? link->h : link->v) != std::uint8_t(index)) continue;
    const CreaseStrip* other = StripAt(candidate, horizontal ? link->v : link->h);
    if (other == nullptr) continue;
    const std::int32_t lo = horizontal ? other->x0 : other->y0, hi = horizontal ? other->x1 : other->y1;
    // Positions ascend, so the loop can stop at the first cut beyond the crossing strip.
    for (std::int32_t k = 0; k < n && samples[k].position <= hi; ++k)
      if (samples[k].position >= lo) samples[k].length = -1;
  }
  std::int32_t* runs = context->crease->runs;
  for (std::int32_t k = 0; k < n; ++k) {
    StripSample& sample = samples[k];
    const std::int32_t sign = sample.length;
    const Cut cut = ReadCut(picture, sample.position, acrossStart, acrossEnd - 1, runs);
    sample.first = cut.first;
    sample.last = cut.last;
    sample.gaps = std::int16_t(cut.gaps);
    // The sign carries over, which keeps crossing cuts negative and out of the statistics. An
    // empty cut, with first and last both -1, comes out as 1 times the sign.
    sample.length = std::int16_t(sign * (cut.last - cut.first + 1));
  }
  strip->sampleCount = n;
  if (across <= 0) return 1;
  std::int32_t *histogram = context->workA, *buffer = context->workB;
  // The context's work buffers serve strips up to dpi pixels across; a wider strip gets buffers of
  // its own, freed below.
  const bool own = across > context->dpi;
  if (own) {
    histogram = static_cast<std::int32_t*>(ZeroedBlock(2 * std::size_t(across), sizeof(std::int32_t)));
    buffer = static_cast<std::int32_t*>(ZeroedBlock(2 * std::size_t(across), sizeof(std::int32_t)));
    if (histogram == nullptr || buffer == nullptr) {
      if (histogram != nullptr) HeapFree(creaseHeap, 0, histogram);
      if (buffer != nullptr) HeapFree(creaseHeap, 0, buffer);
      return 0;
    }
  }
  // The shared buffers still hold values from earlier use.
  std::fill_n(histogram, across, 0);
  // Lengths of across or more are left out, as they would index past the part of the histogram in
  // use.
  for (std::int32_t k = 0; k < n; ++k)
    if (samples[k].length > 0 && samples[k].length < across) ++histogram[samples[k].length];
  const std::int32_t r = across < 150 ? 2 : across / 50;
  SmoothHistogramPeaks(histogram, buffer, across, r - 1);
  for (ThicknessPeak& peak : strip->peaks) peak.thickness = TakeHistogramPeak(histogram, across, &peak.count);
  strip->thickness = strip->peaks[0].thickness;
  if (own) {
    HeapFree(creaseHeap, 0, histogram);
    HeapFree(creaseHeap, 0, buffer);
  }
  return 1;
}

// Judges the strip by its cuts, then records its end points, page third and distance, and finally
// rejects lines that stop short of the content. Without samples the state stays as it was.
std::int32_t ClassifyStrip(PageContext* context, CreaseStrip* strip, std::int32_t vertical, std::int32_t) {
  const PageContext* c = context;
  const std::int32_t dpi = c->dpi;
  // At 300 dpi the limit is 15 pixels, at 400 dpi 20. It doubles when the page is smaller than 7
  // by 9 inches.
  thickLimit = dpi < 320 ? 15 : dpi / 20;
  const std::int64_t shorter = std::min(c->width, c->height), longer = std::max(c->width, c->height);
  if (shorter < 7 * std::int64_t(dpi) || longer < 9 * std::int64_t(dpi)) thickLimit *= 2;
  const std::int32_t crossWidth = vertical ? strip->x1 - strip->x0 + 1 : strip->y1 - strip->y0 + 1;
  std::int32_t t = crossWidth < 150 ? 2 : crossWidth / 50;
  const std::int32_t n = strip->sampleCount;
  if (n <= 0) return strip->state;
  const StripSample* samples = strip->samples;
  std::int32_t solid = 0, hollow = 0, widest = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    if (samples[k].length <= 0) continue;
    // Solid means more black than white between the outer edges: of length 20, gaps of 9 is solid
    // and gaps of 10 is hollow.
    if (samples[k].gaps < samples[k].length - samples[k].gaps) ++solid;
    else ++hollow;
    widest = std::max<std::int32_t>(widest, samples[k].length);
  }
  // Eight solid cuts tolerate two hollow ones, not three. Passing this test also guarantees seven
  // positive samples, which the end lookups below depend on.
  if (solid < 7 || 4 * hollow > solid) {
    strip->state = kStripNoLine;
    return strip->state;
  }
  const std::int32_t thick = strip->thickness;
  std::int32_t state = kStripNoLine;
  // Above the limit the thickness alone decides. Between half the limit and the limit the cuts
  // vote: for thickness 12, a length of 20 adds one, 40 takes one away, and 10 to 14 does not
  // count.
  if (thick > thickLimit) {
    state = kStripLine;
  } else if (thick > thickLimit / 2) {
    t = thick < 15 ? 2 : thick / 5;
    std::int32_t total = 0;
    for (std::int32_t k = 0; k < n; ++k) {
      if (samples[k].length <= 0) continue;
      const std::int32_t dev = std::abs(samples[k].length - thick);
      if (dev > 2 * thick) --total;
      else if (dev > t) ++total;
    }
    if (total > 0) state = kStripLine;
  }
  // An irregular line stays kStripLine, the state PruneStripLines examines. One with even ends
  // becomes kStripSolidLine if no cut is missing and at least one of its edges holds still where
  // it thins.
  if (state == kStripLine) {
    t = thick < 150 ? 2 : thick / 50;
    std::int32_t positive[2] = {-1, -1}, tail[2] = {-1, -1};
    for (std::int32_t k = 0, found = 0; k < n && found < 2; ++k)
      if (samples[k].length > 0) positive[found++] = k;
    for (std::int32_t k = n - 1, found = 0; k >= 0 && found < 2; --k)
      if (samples[k].length > 0) tail[found++] = k;
    const std::int32_t q = samples[positive[0]].length;
    auto off = [&](std::int32_t k) { return std::abs(samples[k].length - q) > t; };
    const bool irregular = q < dpi / 12 || widest - q > t || off(positive[1]) || off(tail[1]) || off(tail[0]);
    if (!irregular) {
      std::int32_t missing = 0, movedFirst = 0, movedLast = 0;
      for (std::int32_t k = 1; k < n; ++k) {
        if (samples[k].length <= 0) ++missing;
        if (q - samples[k].length <= t) continue;
        if (std::abs(samples[k].first - samples[k - 1].first) > t) ++movedFirst;
        if (std::abs(samples[k].last - samples[k - 1].last) > t) ++movedLast;
      }
      if (missing == 0 && (movedFirst == 0 || movedLast == 0)) {
        state = kStripSolidLine;
        // At least three inner cuts that are a quarter white make it hollow; that state lacks bit
        // 0, so the strip stops being a line candidate.
        if (std::max(movedFirst, movedLast) < n / 2) {
          std::int32_t gappy = 0;
          for (std::int32_t k = 1; k < n - 1; ++k)
            if (samples[k].length > 0 && samples[k].gaps >= samples[k].length / 4) ++gappy;
          if (gappy >= 3) state = kStripHollow;
        }
      }
    }
  }
  // The cuts where the line starts and ends: the outermost samples of about its thickness. Some
  // sample has a positive length, so the widening tolerance meets one.
  std::int32_t p = -1;
  for (std::int32_t tolerance = std::max(t, 1); p < 0; tolerance *= 2) {
    for (std::int32_t k = 0; k < n && p < 0; ++k)
      if (samples[k].length > 0 && std::abs(samples[k].length - thick) <= tolerance) p = k;
  }
  std::int32_t q = p;
  // Uses the plain tolerance, not the widened one; if no later cut fits, the end cut is the start
  // cut itself.
  for (std::int32_t k = p; k < n; ++k)
    if (samples[k].length > 0 && std::abs(samples[k].length - thick) <= t) q = k;
  const std::int32_t o = samples[0].position, u = samples[n - 1].position;
  // The across coordinates come from the matching cuts p and q, but the positions along the strip
  // are those of the very first and last cuts.
  if (vertical) {
    strip->s1 = {samples[p].first, o}, strip->s2 = {samples[p].last, o};
    strip->e1 = {samples[q].first, u}, strip->e2 = {samples[q].last, u};
  } else {
    strip->s1 = {o, samples[p].first}, strip->s2 = {o, samples[p].last};
    strip->e1 = {u, samples[q].first}, strip->e2 = {u, samples[q].last};
  }
  const std::int32_t lo = vertical ? std::min(strip->s1.x, strip->e1.x) : std::min(strip->s1.y, strip->e1.y);
  const std::int32_t hi = vertical ? std::max(strip->s2.x, strip->e2.x) : std::max(strip->s2.y, strip->e2.y);
  const std::int32_t mid = (lo + hi) / 2;
  const std::int32_t third = std::max((vertical ? c->width : c->height) / 3, 1);
  // A line centred in the last row or two beyond three whole thirds belongs to the last third.
  const std::int32_t k = std::min(mid / third, 2);
  const std::int32_t b0 = vertical ? strip->x0 : strip->y0, b1 = vertical ? strip->x1 : strip->y1;
  strip->side = k + (vertical ? 3 : 0);
  // In an outer third this is the gap between the line and the strip box's outer edge, in the
  // middle third the offset from the box's centre.
  strip->distance = k == 0 ? lo - b0 : k == 1 ? std::abs(mid - (b0 + b1 + 1) / 2) : b1 - hi;
  if (std::uint32_t(strip->side) > 9) strip->side = 0;
  const std::int32_t boxLo = std::int32_t(vertical ? c->contentBox[1] : c->contentBox[0]);
  const std::int32_t boxHi = std::int32_t(vertical ? c->contentBox[3] : c->contentBox[2]);
  const std::int32_t tenth = (boxHi - boxLo) / 10;
  const std::int32_t start = vertical ? strip->s1.y : strip->s1.x, end = vertical ? strip->e1.y : strip->e1.x;
  // In a content box from 0 to 2000, a line from 250 to 1700 misses both ends by more than a tenth
  // and is rejected. Missing one end is enough if the cut there spans more than 20 pixels.
  const bool late = start - boxLo > tenth, early = boxHi - end > tenth;
  const bool wideStart = (vertical ? strip->s2.x - strip->s1.x : strip->s2.y - strip->s1.y) > 20;
  const bool wideEnd = (vertical ? strip->e2.x - strip->e1.x : strip->e2.y - strip->e1.y) > 20;
  if ((late && early) || (late && wideStart) || (early && wideEnd)) state = kStripRejected;
  strip->state = state;
  return state;
}

// Samples the candidate's strips first, then classifies those long enough and near the content's
// edge. Returns the number of line candidates, or 0 if a strip cannot be sampled.
std::int32_t ClassifyCandidateStrips(PageContext* context) {
  CreaseCandidate* candidate = Newest(context);
  if (candidate == nullptr) return 0;
  for (std::int32_t i = 0; i < candidate->stripCount; ++i)
    if (SampleStrip(context, candidate, i) == 0) return 0;
  const double* box = context->contentBox;
  const std::int32_t half = context->dpi / 2;
  std::int32_t count = 0, i = 0;
  for (CreaseStrip* s = candidate->strips; s != nullptr; s = s->next, ++i) {
    // A strip more than half an inch inside the content box on all four sides is passed over and
    // keeps its state.
    if (s->x0 - box[0] > half && s->y0 - box[1] > half && box[2] - s->x1 > half && box[3] - s->y1 > half) continue;
    const bool vertical = i >= candidate->horizontalStrips;
    if (!vertical && context->creaseLength[0] > s->x1 - s->x0 + 1) continue;
    if (vertical && context->creaseLength[1] > s->y1 - s->y0) continue;
    if (ClassifyStrip(context, s, vertical ? 1 : 0, i) & 1) ++count;
  }
  // With more than ten strips the test gets stricter: lines thinner than a tenth of an inch, 30
  // pixels at 300 dpi, are dropped and the count starts again.
  if (candidate->stripCount > 10) {
    count = 0;
    for (CreaseStrip* s = candidate->strips; s != nullptr; s = s->next) {
      if (!IsLineCandidate(s)) continue;
      if (s->thickness < context->dpi / 10) s->state = kStripNoLine;
      else ++count;
    }
  }
  return count;
}

// Settles the strips in state kStripLine. Without links a line needs a thickness above the limit;
// with links, the strips crossing at its ends decide, and a line with no such link stays.
std::int32_t PruneStripLines(PageContext* context) {
  CreaseCandidate* candidate = Newest(context);
  if (candidate == nullptr) return 0;
  const std::int32_t limit = thickLimit, nH = candidate->horizontalStrips;
  const bool linked = candidate->links != nullptr;
  std::int32_t i = 0;
  for (CreaseStrip* h = candidate->strips; h != nullptr && i < nH; h = h->next, ++i) {
    if (h->state != kStripLine) continue;
    if (!linked) {
      if (h->thickness <= limit) h->state = kStripRejected;
      continue;
    }
    for (const StripLink* link = candidate->links; link != nullptr; link = link->next) {
      if (link->h != std::uint8_t(i) || (link->hpos != 8 && link->hpos != 16)) continue;
      CreaseStrip* v = StripAt(candidate, link->v);
      if (v == nullptr) continue;
      // A thick line vouches for a thin strip at its end, whatever state that had. A thin one
      // needs a thick line there, or both are rejected.
      if (h->thickness > limit) {
        if (v->thickness <= limit) v->state = kStripLine;
      } else if (!(v->state == kStripLine && v->thickness > limit)) {
        h->state = v->state = kStripRejected;
      }
    }
  }
  // The verticals come second and see the states the horizontal pass left; changing the order
  // would change the outcome.
  i = nH;
  for (CreaseStrip* v = candidate->firstVertical; v != nullptr; v = v->next, ++i) {
    if (v->state != kStripLine) continue;
    if (!linked) {
      if (v->thickness <= limit) v->state = kStripRejected;
      continue;
    }
    for (const StripLink* link = candidate->links; link != nullptr; link = link->next) {
      if (link->v != std::uint8_t(i) || (link->vpos != 1 && link->vpos != 3)) continue;
      CreaseStrip* h = StripAt(candidate, link->h);
      if (h == nullptr) continue;
      if (v->thickness > limit) {
        if (h->thickness <= limit && h->state != kStripLine) h->state = kStripLine;
      } else if (!((h->state == kStripLine && h->thickness > limit) || h->state == kStripRejected)) {
        // Not reached when the horizontal is already rejected: that link leaves the thin vertical
        // as it is.
        v->state = h->state = kStripRejected;
      }
    }
  }
  std::int32_t count = 0;
  // Counts kStripLine alone, so strips in state kStripSolidLine are not part of the result.
  for (const CreaseStrip* s = candidate->strips; s != nullptr; s = s->next) count += s->state == kStripLine ? 1 : 0;
  return count;
}
