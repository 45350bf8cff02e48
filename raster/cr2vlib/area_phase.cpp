/*
 * Turns the traces still in the work's list into blobs, one per connected piece. VrAreaPhase takes
 * the list head, and BuildPiece gathers everything joined to it through shared vertices, collects
 * the records that end there and measures the piece's width and centre. If the piece is wide
 * enough, BuildArea stamps discs along its steps into row intervals, cuts these into stacks of
 * rows and has FILLRCG make a shape from each stack of two or more rows. The traces are removed
 * last, because widths, centre and discs are read from them. Failures set work->failed and end the
 * phase.
 */
#include "raster/cr2vlib/area_phase.h"

#include <algorithm>
#include <cmath>

#include "raster/cr2vlib/analyser.h"
#include "raster/cr2vlib/chain_steps.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kIntervalNoMemory = "PRTITION2 - Insufficient memory";
constexpr const char* kShapeNoMemory = "FILLRCG - Insufficient memory";
constexpr int kGroupBlockEntries = 256;
// SplitStack accepts fewer than this, so at most 252 segments. FILLRCG adds two closing points,
// which makes 254 at most and keeps the outline below 255.
constexpr int kMaxSegments = 253;
constexpr std::uint16_t kVisited = 0x1;
// GroupAppend clears these ten low flag bits and then sets kVisited. GatherPiece accepts a
// neighbour only while all ten are zero, so a trace marked here is not gathered twice.
constexpr std::uint16_t kWorkBits = 0x3FF;

// Groups, a blob's row index and its stacks die with the blob: direct blocks, so the heap hands
// them to the next blob instead of the pool keeping them to the end of the run.
struct GroupBlock {
  VrTrace* traces[kGroupBlockEntries];
  GroupBlock* next;
};

// The traces of one piece, in the order they were reached.
struct Group {
  GroupBlock* first = nullptr;
  GroupBlock* last = nullptr;
  int count = 0;

  // Visits in the order of gathering. The blocks hold bare pointers and nothing is read from a
  // trace after its visit, so a visitor may release the trace it is given.
  template <typename Visit>
  void forEach(Visit visit) const {
    int k = 0;
    for (GroupBlock* block = first; block != nullptr; block = block->next) {
      for (int i = 0; i < kGroupBlockEntries && k < count; ++i, ++k) visit(block->traces[i]);
    }
  }
};

bool GroupAppend(VrVectorizerWork* work, Group* group, VrTrace* trace) {
  int slot = group->count % kGroupBlockEntries;
  // Slot 0 means that no block exists yet or the last one is full, as at counts 0, 256 and 512.
  if (slot == 0) {
    auto* block = static_cast<GroupBlock*>(JOV_callocOGMM(1, sizeof(GroupBlock)));
    if (block == nullptr) {
      Err_Log(work->hooks->source, __LINE__, kErrFatal, kErrCodeNoMemory, work->hooks->noMemory,
              nullptr, 0);
      work->failed = true;
      return false;
    }
    if (group->last != nullptr) {
      group->last->next = block;
    } else {
      group->first = block;
    }
    group->last = block;
  }
  group->last->traces[slot] = trace;
  ++group->count;
  // Marking on entry, not when the trace is expanded, keeps a trace that is reachable from both
  // its ends from being queued a second time.
  trace->flags = static_cast<std::uint16_t>((trace->flags & ~kWorkBits) | kVisited);
  return true;
}

void ReleaseGroup(Group* group) {
  // Frees the blocks and not the traces, which belong to the trace list.
  for (GroupBlock* block = group->first; block != nullptr;) {
    GroupBlock* next = block->next;
    JOV_freeOGMM(block);
    block = next;
  }
  *group = Group{};
}

// Visits every step of the trace with the pixel it reaches.
template <typename Visit>
void ForEachStepAt(const VrTrace* trace, Visit visit) {
  int x = trace->start->x, y = trace->start->y;
  for (ChainPosition at = ChainStart(trace); at.valid(); at = ChainNext(at)) {
    // The first step stands on the start vertex itself, so its code must not move the position.
    // Later codes are cut to three bits to index the eight directions.
    if (!at.isFirst()) {
      int code = StepCode(at.step()) & 7;
      x += kStepDx[code];
      y += kStepDy[code];
    }
    visit(at.step(), x, y);
  }
}

// Gathers the plain traces connected to the head into the group, and the records ending at the
// piece's vertices into the blob's references.
bool GatherPiece(VrVectorizerWork* work, VrTrace* head, Group* group, VrRecord* blob) {
  if (!GroupAppend(work, group, head)) return false;
  // The group is its own work queue: appending raises count while the loop runs, so the search
  // goes on until no new neighbour turns up. Index 600, for example, skips two blocks and reads
  // slot 88.
  for (int index = 0; index < group->count; ++index) {
    GroupBlock* block = group->first;
    for (int skip = index / kGroupBlockEntries; skip > 0; --skip) block = block->next;
    VrTrace* trace = block->traces[index % kGroupBlockEntries];
    for (int side = 0; side < 2; ++side) {
      VrVertex* vertex = side == 0 ? trace->start : trace->end;
      // A closed trace has one vertex for both ends, which was already handled as side 0.
      if (side == 1 && trace->end == trace->start) break;
      for (int k = 0; k < vertex->traceCount;) {
        VrTrace* item = vertex->traces[k];
        if (VrRecord* record = VrSlotRecord(item)) {
          if (!VrBlobTakesRecord(work, blob, record, vertex)) return false;
          // The record now belongs to the blob's references, so its slot is closed by moving the
          // later ones down. k stays put because the next item has moved into its place.
          for (int j = k; j + 1 < vertex->traceCount; ++j) vertex->traces[j] = vertex->traces[j + 1];
          vertex->traces[--vertex->traceCount] = nullptr;
          continue;
        }
        // Traces of another class or already marked stay in their slots and are passed over. Only
        // a failed append leaves the loop.
        if (TraceClass(item) == kTraceArea && (item->flags & kWorkBits) == 0 &&
            !GroupAppend(work, group, item)) {
          return false;
        }
        ++k;
      }
    }
  }
  return true;
}

// Gives 0 for a blob without references.
int WidestReference(VrRecord* blob) {
  int widest = 0;
  for (int k = 0; k < blob->junction.topo_count; ++k) {
    widest = std::max<int>(widest, V_Get_topo_ref(blob, k)->width);
  }
  return widest;
}

// Between two lines that do not continue each other, the piece is judged by 72 percent of its
// width.
int JunctionThreshold(VrRecord* blob, int widest) {
  // The reduction needs exactly two references, neither of them a curve and both with regression
  // sums. The sums are added and one line is fitted to both; a failed fit or a spread above 255
  // means they do not continue each other. A widest value of 50 then counts as 36.
  if (blob->junction.topo_count != 2) return widest;
  VrRecord* a = V_Get_topo_ref(blob, 0);
  VrRecord* b = V_Get_topo_ref(blob, 1);
  if (VrKind(a) == kVrCurve || VrKind(b) == kVrCurve) return widest;
  if (a->link.regression == nullptr || b->link.regression == nullptr) return widest;
  regres sum;
  V_Add_regres(a->link.regression, b->link.regression, &sum);
  VrLineFit fit{};
  int spread = V_Fit_line_regres(&sum, kRegresWantSpread, &fit);
  return spread < 0 || spread > 255 ? widest * 72 / 100 : widest;
}

bool IsArea(VrRecord* blob, int threshold, int widest) {
  int references = blob->junction.topo_count;
  // With one or two references of width 20, the threshold must be at least 31 to make an area;
  // with three to eight it must be at least 41, more than double. Without references, or with more
  // than eight, the piece's own width decides, and 15 is the smallest value for which DiscRadius
  // gives 1.
  if (references >= 1 && references <= 8) {
    int a = WidestReference(blob);
    return references <= 2 ? a + 10 < threshold : 2 * a < threshold;
  }
  return widest >= 15;
}

// Distances 5 to 14 give 0, 15 to 24 give 1, and 47 gives 4.
int DiscRadius(int distance) { return (distance + 5) / 10 - 1; }

// Columns are stored in 16 bits, so the ends are clamped first; otherwise a disc at x = 2 with
// radius 5 would wrap its left end of -3 to a large column. False means that memory ran out, since
// PRTITION2 also answers 1 for a row it ignores.
bool AddInterval(VrVectorizerWork* work, VrAreaRuns* runs, int row, int c, int d) {
  c = std::clamp(c, 0, 65535);
  d = std::clamp(d, 0, 65535);
  if (PRTITION2(runs, row, c, d, work->hooks->source) != 0) return true;
  work->failed = true;
  return false;
}

// A filled disc of radius r around (x, y), drawn octant by octant.
bool AddDisc(VrVectorizerWork* work, VrAreaRuns* runs, int x, int y, int r) {
  // e equals a*a + b*b - b - r*r - 1 after each update of a or b, kept by additions alone. When it
  // turns positive, the point halfway between b - 1 and b lies outside the circle and b steps
  // inward. Radius 2 gives rows of 3, 5, 5, 5 and 3 columns.
  int a = -1, b = r, e = -r, m = -2, f = 2 * r;
  do {
    ++a;
    e += m + 1;
    m += 2;
    if (e > 0) {
      --b;
      e += 2 - f;
      f -= 2;
    }
    // Rows at distance a are b wide to either side, and rows at distance b are a wide. A row may
    // be added several times with different widths; PRTITION2 merges them into the widest.
    if (!AddInterval(work, runs, y + a, x - b, x + b) || !AddInterval(work, runs, y - a, x - b, x + b) ||
        !AddInterval(work, runs, y + b, x - a, x + a) || !AddInterval(work, runs, y - b, x - a, x + a)) {
      return false;
    }
  } while (a + 1 < b);
  return true;
}

void ReleaseRuns(VrAreaRuns* runs) {
  if (runs->rows == nullptr) return;
  // Frees what NextRunStack has not taken. On the normal path the rows are already empty, and
  // after a failure the rest is still here.
  for (int k = 0; k <= runs->hi - runs->lo; ++k) {
    for (VrAreaInterval* interval = runs->rows[k]; interval != nullptr;) {
      VrAreaInterval* next = interval->next;
      JOV_freeOGMMBlock(interval);
      interval = next;
    }
  }
  JOV_freeOGMM(runs->rows);
  runs->rows = nullptr;
}

// Splits both boundaries of a stack, raising the tolerance until the outline stays below 255
// points.
bool SplitStack(VrVectorizerWork* work, const std::uint16_t* firstColumns,
                const std::uint16_t* lastColumns, const std::uint16_t* rows, int count,
                VrSegment* left, VrSegment* right, int* segments) {
  int saved = work->tolerance;
  int total = 0;
  // PartitionSegments is rerun with the tolerance held in the work object, starting at 1. That
  // field is shared, so both ways out restore the saved value.
  for (work->tolerance = 1;; ++work->tolerance) {
    int nl = PartitionSegments(work, left, firstColumns, rows, count);
    int nr = nl < 0 ? -1 : PartitionSegments(work, right, lastColumns, rows, count);
    if (nl < 0 || nr < 0) {
      work->tolerance = saved;
      return false;
    }
    total = nl + nr;
    if (total < kMaxSegments) break;
  }
  work->tolerance = saved;
  *segments = total;
  return true;
}

// Areas no wider than the line ends they join are drawn in the second family.
void ChooseFamily(VrRecord* blob, int threshold, VrShape* shape) {
  int references = blob->junction.topo_count;
  if (references < 1 || references > 8) return;
  int widest = WidestReference(blob);
  // Of areas with one reference, those up to twice its width change family. With two, the
  // threshold over the narrower width, rounded to the nearest whole, must also be below 2: for
  // width 20, 29 passes and 30 does not. Three or more references keep the first family.
  if (threshold > 2 * widest) return;
  bool second = references == 1;
  if (references == 2) {
    int w = std::min<int>(V_Get_topo_ref(blob, 0)->width, V_Get_topo_ref(blob, 1)->width);
    second = w > 0 && (w / 2 + threshold) / w < 2;
  }
  if (!second) return;
  // FILLRCG makes only the two first-family kinds, so whatever is not a polygon is a disc.
  shape->kind = shape->kind == kVrShapePolygonA ? kVrShapePolygonB : kVrShapeDiscB;
}

bool BuildArea(VrVectorizerWork* work, const Group& group, VrRecord* blob, int threshold) {
  // These start values form an empty range. If all steps are flagged, hi stays below lo, no rows
  // are allocated, and the blob ends with weight 0 and no new shapes.
  int lo = 65535, hi = 0;
  group.forEach([&](VrTrace* trace) {
    ForEachStepAt(trace, [&](const ChainStep& step, int, int y) {
      if (StepFlagged(step)) return;
      int r = DiscRadius(step.value);
      lo = std::min(lo, y - r);
      hi = std::max(hi, y + r);
    });
  });
  // Discs that reach above row 0 lose those rows, because PRTITION2 ignores rows outside the list.
  lo = std::max(lo, 0);
  VrAreaRuns runs{lo, hi, nullptr};
  if (hi >= lo) {
    runs.rows = static_cast<VrAreaInterval**>(
        JOV_callocOGMM(static_cast<std::uint32_t>(hi - lo + 1), sizeof(VrAreaInterval*)));
    if (runs.rows == nullptr) {
      Err_Log(work->hooks->source, __LINE__, kErrFatal, kErrCodeNoMemory, work->hooks->noMemory,
              nullptr, 0);
      work->failed = true;
      return false;
    }
  }
  bool ok = true;
  group.forEach([&](VrTrace* trace) {
    if (ok && runs.rows != nullptr) {
      ForEachStepAt(trace, [&](const ChainStep& step, int x, int y) {
        if (!ok || StepFlagged(step)) return;
        int r = DiscRadius(step.value);
        if (r != 0) ok = AddDisc(work, &runs, x, y, r);
      });
    }
    // The trace goes once its own discs are drawn, and also when drawing has failed or there are
    // no rows. Its steps must not be read after this.
    RemoveTrace(work->traces, trace);
  });
  std::int64_t area = 0;
  // The area has to be summed before the loop below, since NextRunStack empties the rows.
  // Intervals of a row are disjoint, so no pixel counts twice; the sum is capped at 65535 to fit
  // the weight.
  for (int k = 0; ok && runs.rows != nullptr && k <= hi - lo; ++k) {
    for (VrAreaInterval* i = runs.rows[k]; i != nullptr; i = i->next) area += i->last - i->first + 1;
  }
  blob->weight = static_cast<std::uint16_t>(std::min<std::int64_t>(area, 0xFFFF));

  std::uint16_t* stack = nullptr;
  VrSegment* boundaries = nullptr;
  if (ok && runs.rows != nullptr) {
    // One block holds three lists of 1000 entries: 999 rows and the end mark. The segment block
    // below is halved in the same way for the left and right boundaries.
    stack = static_cast<std::uint16_t*>(JOV_callocOGMM(3 * (kVrStackRows + 1), sizeof(std::uint16_t)));
    boundaries = static_cast<VrSegment*>(JOV_callocOGMM(2 * (kVrStackRows + 1), sizeof(VrSegment)));
    if (stack == nullptr || boundaries == nullptr) {
      Err_Log(work->hooks->source, __LINE__, kErrFatal, kErrCodeNoMemory, work->hooks->noMemory,
              nullptr, 0);
      work->failed = true;
      ok = false;
    }
  }
  // New shapes go behind those the blob already has, in the order the stacks are taken.
  VrShape** tail = &blob->junction.segments;
  while (*tail != nullptr) tail = &(*tail)->next;
  while (ok && stack != nullptr) {
    std::uint16_t* firstColumns = stack;
    std::uint16_t* lastColumns = stack + kVrStackRows + 1;
    std::uint16_t* rows = stack + 2 * (kVrStackRows + 1);
    std::int32_t pixels = 0;
    int count = NextRunStack(&runs, firstColumns, lastColumns, rows, &pixels);
    if (count == 0) break;
    // A stack of one row gets no shape. Its interval has already been taken out, so the loop still
    // advances.
    if (count == 1) continue;
    VrSegment* left = boundaries;
    VrSegment* right = boundaries + kVrStackRows + 1;
    int segments = 0;
    if (!SplitStack(work, firstColumns, lastColumns, rows, count, left, right, &segments)) {
      ok = false;
      break;
    }
    // Centre and radius are those of the whole blob, not of this stack, and matter only if the
    // stack is drawn as a disc. A blob width of 47 gives radius 5.
    VrShape* shape = FILLRCG(left, right, pixels, blob->junction.center_x, blob->junction.center_y,
                             (blob->width + 5) / 10, work->hooks->source);
    if (shape == nullptr) {
      work->failed = true;
      ok = false;
      break;
    }
    ChooseFamily(blob, threshold, shape);
    *tail = shape;
    tail = &shape->next;
  }
  if (stack != nullptr) JOV_freeOGMM(stack);
  if (boundaries != nullptr) JOV_freeOGMM(boundaries);
  ReleaseRuns(&runs);
  return ok;
}

bool BuildPiece(VrVectorizerWork* work, VrTrace* head) {
  VrRecord* blob = VrNewRecord(work, kVrBlob);
  if (blob == nullptr) return false;
  // The blob joins the chain before anything can fail, so it stays there even when gathering or
  // building stops.
  VrAppendToChain(work, blob);
  Group group;
  bool ok = GatherPiece(work, head, &group, blob);
  if (!ok) {
    ReleaseGroup(&group);
    return false;
  }
  blob->junction.blob_counter = static_cast<std::uint16_t>(group.count);
  int widest = 0;
  group.forEach([&](VrTrace* trace) {
    ForEachStepAt(trace, [&](const ChainStep& step, int, int) {
      if (!StepFlagged(step)) widest = std::max<int>(widest, step.value);
    });
  });
  blob->width = static_cast<std::uint16_t>(widest);
  // Needs the references from GatherPiece and the final widest value, so it cannot move further
  // up.
  int threshold = JunctionThreshold(blob, widest);
  std::int64_t sumX = 0, sumY = 0, count = 0;
  group.forEach([&](VrTrace* trace) {
    ForEachStepAt(trace, [&](const ChainStep& step, int x, int y) {
      // The centre is the mean of the pixels that carry the greatest width, rounded down, and not
      // of the whole piece.
      if (step.value != widest) return;
      sumX += x;
      sumY += y;
      ++count;
    });
  });
  if (count > 0) {
    blob->junction.center_x = static_cast<std::int32_t>(sumX / count);
    blob->junction.center_y = static_cast<std::int32_t>(sumY / count);
  } else {
    // Every step carries the zone flag: the piece's first vertex stands for it.
    blob->junction.center_x = head->start->x;
    // Must be read before the traces are removed below, since head goes with them.
    blob->junction.center_y = head->start->y;
  }
  if (IsArea(blob, threshold, widest)) {
    ok = BuildArea(work, group, blob, threshold);
  } else {
    // A piece too small for an area leaves its blob as a bare junction with references, width and
    // centre but no new shapes.
    group.forEach([&](VrTrace* trace) { RemoveTrace(work->traces, trace); });
  }
  ReleaseGroup(&group);
  return ok;
}

double SegmentLength(const VrSegment& s) {
  double dx = static_cast<double>(s.x2) - s.x1, dy = static_cast<double>(s.y2) - s.y1;
  return std::sqrt(dx * dx + dy * dy);
}

int CountSegments(const VrSegment* list) {
  int n = 0;
  while (list[n].x1 != kVrListEnd) ++n;
  return n;
}

// The side the boundary bulges to, from its first, middle and last points.
std::int64_t Bulge(const VrSegment* list, int n) {
  // Cross product of the chord and the middle point. It is positive when the middle lies at
  // smaller columns: from (10,0) through (4,10) to (10,20) it gives 120. A round stack thus needs
  // a positive left and a negative right boundary.
  std::int64_t ax = list[0].x1, ay = list[0].y1;
  std::int64_t bx = list[n - 1].x2, by = list[n - 1].y2;
  std::int64_t mx = list[n / 2].x1, my = list[n / 2].y1;
  return (my - ay) * (bx - ax) - (by - ay) * (mx - ax);
}

bool RoundEnough(const VrSegment* left, int nl, const VrSegment* right, int nr, std::int32_t pixels) {
  int minX = 65535, maxX = 0;
  for (int k = 0; k < nl; ++k) minX = std::min<int>({minX, left[k].x1, left[k].x2});
  for (int k = 0; k < nr; ++k) maxX = std::max<int>({maxX, right[k].x1, right[k].x2});
  std::int64_t w = maxX - minX + 1;
  std::int64_t h = std::int64_t{left[nl - 1].y2} - right[0].y1 + 1;
  // Guards the divisions below by the shorter side, the box area and the pixel count.
  if (w <= 0 || h <= 0 || pixels <= 0) return false;
  std::int64_t longer = std::max(w, h), shorter = std::min(w, h);
  std::int64_t fill = std::int64_t{pixels} * 100 / (h * w);
  // The sides may differ by less than a fifth: 23 by 20 passes, 24 by 20 does not. A true disc
  // fills about 78.5 percent of its box, inside the accepted 75 to 85.
  if (longer * 10 / shorter >= 12 || fill < 75 || fill > 85) return false;
  if (nl < 3 || nr < 3 || Bulge(left, nl) <= 0 || Bulge(right, nr) >= 0) return false;
  std::int64_t perimeter = 0;
  for (int k = 0; k < nl; ++k) perimeter += static_cast<std::int64_t>(SegmentLength(left[k]));
  for (int k = 0; k < nr; ++k) perimeter += static_cast<std::int64_t>(SegmentLength(right[k]));
  // The boundaries cover just the two sides, so the straight top and bottom edges are added to
  // close the outline.
  perimeter += std::int64_t{right[0].x1} - left[0].x1;
  perimeter += std::int64_t{right[nr - 1].x2} - left[nl - 1].x2;
  std::int64_t squared = perimeter * perimeter;
  // Perimeter squared over area, rounded to the nearest whole. It is 4 pi, about 12.6, for a
  // circle and grows as the outline gets longer for the same area. A perimeter of 62 around 316
  // pixels gives 12.
  std::int64_t ratio = squared / pixels + (2 * (squared % pixels) >= pixels ? 1 : 0);
  return ratio >= 10 && ratio <= 13;
}

}  // namespace

int PRTITION2(VrAreaRuns* runs, int row, int c, int d, const char* source) {
  if (row < runs->lo || row > runs->hi) return 1;
  VrAreaInterval** head = &runs->rows[row - runs->lo];
  VrAreaInterval* previous = nullptr;
  VrAreaInterval* p = *head;
  // Skips intervals that end at least two columns before c. One that ends at c - 1 touches the new
  // interval and must be merged, or the row would hold touching neighbours.
  while (p != nullptr && p->last + 1 < c) {
    previous = p;
    p = p->next;
  }
  if (p != nullptr && d >= p->first - 1) {
    p->first = static_cast<std::uint16_t>(std::min<int>(c, p->first));
    p->last = static_cast<std::uint16_t>(std::max<int>(d, p->last));
    // The widened interval may now reach those after it. With [3,5] and [8,9] in the row, adding
    // [5,7] first gives [3,7], which touches [8,9], and a single [3,9] remains.
    while (VrAreaInterval* q = p->next) {
      if (q->first - 1 > p->last) break;
      p->first = std::min(p->first, q->first);
      p->last = std::max(p->last, q->last);
      p->next = q->next;
      if (q->next != nullptr) q->next->previous = p;
      JOV_freeOGMMBlock(q);
    }
    return 1;
  }
  auto* fresh = static_cast<VrAreaInterval*>(JOV_callocOGMMBlock(1, sizeof(VrAreaInterval)));
  if (fresh == nullptr) {
    Err_Log(source, __LINE__, kErrFatal, kErrCodeNoMemory, kIntervalNoMemory, nullptr, 0);
    return 0;
  }
  // Nothing touches the new interval, so it goes between previous and p, which keeps the row
  // sorted.
  fresh->first = static_cast<std::uint16_t>(c);
  fresh->last = static_cast<std::uint16_t>(d);
  fresh->previous = previous;
  fresh->next = p;
  if (p != nullptr) p->previous = fresh;
  if (previous != nullptr) {
    previous->next = fresh;
  } else {
    *head = fresh;
  }
  return 1;
}

int NextRunStack(VrAreaRuns* runs, std::uint16_t* firstColumns, std::uint16_t* lastColumns,
                 std::uint16_t* rows, std::int32_t* pixels) {
  *pixels = 0;
  int taken = 0;
  if (runs->rows != nullptr) {
    int row = runs->lo;
    while (row <= runs->hi && runs->rows[row - runs->lo] == nullptr) ++row;
    int first = 0, last = 0;
    for (; row <= runs->hi && taken < kVrStackRows; ++row) {
      VrAreaInterval** head = &runs->rows[row - runs->lo];
      VrAreaInterval* i = *head;
      // The first row gives its first interval; later rows give the first one sharing a column
      // with the interval just taken. After [10,20], a row with [12,14] and [18,25] gives [12,14],
      // and [18,25] stays for a later stack. Corner contact, as of [3,5] and [6,8], does not
      // connect.
      if (taken > 0) {
        while (i != nullptr && !(i->last >= first && i->first <= last)) i = i->next;
      }
      if (i == nullptr) break;
      if (i->previous != nullptr) {
        i->previous->next = i->next;
      } else {
        *head = i->next;
      }
      if (i->next != nullptr) i->next->previous = i->previous;
      // Copied before the interval is freed, both for the output and for the overlap test in the
      // next row.
      first = i->first;
      last = i->last;
      JOV_freeOGMMBlock(i);
      firstColumns[taken] = static_cast<std::uint16_t>(first);
      lastColumns[taken] = static_cast<std::uint16_t>(last);
      rows[taken] = static_cast<std::uint16_t>(row);
      *pixels += last - first + 1;
      ++taken;
    }
  }
  // taken is at most 999, so the end mark fits the last of the 1000 entries. Rows beyond that
  // limit stay in the list and start another stack.
  firstColumns[taken] = lastColumns[taken] = rows[taken] = kVrListEnd;
  return taken;
}

VrShape* FILLRCG(const VrSegment* left, const VrSegment* right, std::int32_t pixels, int centerX,
                 int centerY, int radius, const char* source) {
  int nl = CountSegments(left), nr = CountSegments(right);
  bool disc = nl > 0 && nr > 0 && RoundEnough(left, nl, right, nr, pixels);
  int points = disc ? 0 : nl + nr + 2;
  // The values follow the shape in the same allocation: three for a disc, or two per point and the
  // end mark. Two left and three right segments give 7 points and 15 values.
  std::uint32_t values = disc ? 3 : static_cast<std::uint32_t>(2 * points + 1);
  auto* shape = static_cast<VrShape*>(JOV_callocOGMM(1, static_cast<std::uint32_t>(
      sizeof(VrShape) + values * sizeof(std::uint16_t))));
  if (shape == nullptr) {
    Err_Log(source, __LINE__, kErrFatal, kErrCodeNoMemory, kShapeNoMemory, nullptr, 0);
    return nullptr;
  }
  if (disc) {
    shape->kind = kVrShapeDiscA;
    shape->values[0] = static_cast<std::uint16_t>(centerX);
    shape->values[1] = static_cast<std::uint16_t>(centerY);
    shape->values[2] = static_cast<std::uint16_t>(radius);
    return shape;
  }
  shape->kind = kVrShapePolygonA;
  shape->point_count = static_cast<std::int16_t>(points);
  std::uint16_t* out = shape->values;
  auto put = [&out](std::uint16_t x, std::uint16_t y) {
    *out++ = x;
    *out++ = y;
  };
  // The outline runs down the left boundary and back up the right one, so the right segments are
  // read backwards, end point first.
  for (int k = 0; k < nl; ++k) put(left[k].x1, left[k].y1);
  put(left[nl - 1].x2, left[nl - 1].y2);
  for (int k = nr - 1; k >= 0; --k) put(right[k].x2, right[k].y2);
  put(right[0].x1, right[0].y1);
  *out = kVrListEnd;
  return shape;
}

bool VrAreaPhase(VrVectorizerWork* work) {
  // A successful BuildPiece removes at least the head it was given, so the list shrinks with each
  // round and the loop ends.
  while (work->traces->firstTrace != nullptr) {
    if (!BuildPiece(work, work->traces->firstTrace)) return false;
  }
  return !work->failed;
}
