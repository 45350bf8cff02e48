/*
 * Turns the joined compounds of the database into plain lines, strokes, arcs and circles, and
 * drops the pieces they were assembled from. Junction references move from pieces to owning
 * compounds first, because the test for crossing strokes relies on that. While the pieces still
 * exist, each owner's pieces are put in order along it, searched for a regular run of dashes and,
 * where one is found, turned into a line style on the owner or into new plain and styled records.
 * Only then are the owned records deleted, the references counted again and the joined kinds
 * renamed. The steps share the current database, its record scan and the scratch heap.
 */
#include "raster/cr2vlib/alignment_promotion.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/cr2vlib/topology_reset.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr const char* kSource = "r2vpromo";
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kClosingGap = 100.0;  // pixels of arc
// Bounds both lists kept for a single blob, its owned lines and their owners; one distinct record
// more stops the promotion with a logged error.
constexpr int kJunctionListLimit = 1024;
constexpr std::uint8_t kStylePlain = 0;
constexpr std::uint8_t kStyleLinestyle = 1;
constexpr std::uint8_t kStyleHidden = 255;
constexpr std::uint16_t kCompoundMask =
    1u << kVrJoinedLine | 1u << kVrJoinedStroke | 1u << kVrJoinedArc | 1u << kVrJoinedCircle;
// Compounds are included because a compound can itself have an owner, and then it is treated as a
// piece.
constexpr std::uint16_t kPieceOrCompoundMask = 1u << kVrLine | 1u << kVrStroke | 1u << kVrArc |
                                               1u << kVrCircle | kCompoundMask;

// Running out of scratch memory ends the run like every other shortage, instead of quietly
// leaving pieces out of a pattern.
void* ScratchAlloc(std::size_t bytes) {
  void* block = RastScratchHeap ? HeapAlloc(RastScratchHeap, 0, bytes) : nullptr;
  if (!block)
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeNoMemory, "promote alignments - out of memory",
            nullptr, 0);
  return block;
}
// Null is accepted, so a caller can release both of its lists even when one allocation failed.
void ScratchFree(void* block) {
  if (block && RastScratchHeap) HeapFree(RastScratchHeap, 0, block);
}

int Rounded(double v) { return static_cast<int>(std::lround(v)); }

// The angle lies between 0 and two pi and takes y as stored, without turning it upward. The caller
// uses only the size of the difference between two angles, so the sense of rotation does not
// matter.
double AngleAbout(int cx, int cy, int x, int y) {
  double a = std::atan2(static_cast<double>(y) - cy, static_cast<double>(x) - cx);
  if (a < 0) a += kTwoPi;
  return a;
}

// Deseg arcs whose open gap is at most 100 pixels of arc are closed into deseg circles.
void CloseNearlyCompleteArcs() {
  V_Start_scan(1u << kVrJoinedArc, 0);
  while (VrRecord* arc = V_Next_scan_record()) {
    VrLinkBody& b = arc->link;
    // The opening is measured from the start angle to the end angle and wrapped into one turn.
    // With the start at -0.1 and the end at 0.1 it is 0.2: at radius 200 that is 40 pixels and the
    // arc closes, at radius 1000 it is 200 and the arc stays open.
    double gap = std::atan2(static_cast<double>(b.end_y) - b.center_y,
                            static_cast<double>(b.end_x) - b.center_x) -
                 std::atan2(static_cast<double>(b.start_y) - b.center_y,
                            static_cast<double>(b.start_x) - b.center_x);
    if (gap < 0) gap += kTwoPi;
    if (b.radius * gap > kClosingGap) continue;
    V_Change_record_type(arc, kVrJoinedCircle);
    // The end takes over the start's point and junction, since later steps recognise a closed
    // compound by its two junctions being the same.
    b.end_x = b.start_x;
    b.end_y = b.start_y;
    b.end_junction = b.start_junction;
  }
  V_End_scan();
}

// The steps that follow look only at blobs, so a junction left as a node would keep its references
// to pieces that are about to be deleted.
void NodesToBlobs() {
  V_Start_scan(1u << kVrNode, 0);
  while (VrRecord* node = V_Next_scan_record()) V_Node_to_blob(node);
  V_End_scan();
}

// Appends the record unless the list holds it; false when the list is full.
bool AddDistinct(VrRecord** list, int* count, VrRecord* record) {
  // The search comes before the limit test, so a record already in a full list still counts as
  // success.
  if (std::find(list, list + *count, record) != list + *count) return true;
  if (*count == kJunctionListLimit) return false;
  list[(*count)++] = record;
  return true;
}

// Blobs refer to the compounds that own their pieces instead of the pieces. False after a
// logged error.
bool JunctionsReferToOwners() {
  auto** lines = static_cast<VrRecord**>(ScratchAlloc(kJunctionListLimit * sizeof(VrRecord*)));
  auto** owners = static_cast<VrRecord**>(ScratchAlloc(kJunctionListLimit * sizeof(VrRecord*)));
  bool ok = lines && owners;
  if (ok) V_Start_scan(1u << kVrBlob, 0);
  while (ok) {
    VrRecord* blob = V_Next_scan_record();
    if (!blob) break;
    int lineCount = 0;
    for (int i = 0; ok && i < blob->junction.topo_count; ++i) {
      VrRecord* reference = V_Get_topo_ref(blob, i);
      // Junctions and records without an owner keep their references; only owned pieces and owned
      // compounds are exchanged for their owners.
      if (!reference || VrIsJunction(reference) || !reference->link.owners[0]) continue;
      // Lines are gathered first and removed after the walk, because the walk goes by index up to
      // the blob's own reference count. A line referred to twice is listed once.
      ok = AddDistinct(lines, &lineCount, reference);
      if (!ok)
        Err_Log(kSource, __LINE__, kErrFatal, kErrCodeInternal,
                "promote alignments line list overflow", nullptr, 0);
    }
    int ownerCount = 0;
    for (int i = 0; ok && i < lineCount; ++i) {
      V_Remove_topo_references(blob, lines[i]);
      for (int slot = 0; ok && slot < kVrOwnerSlots && lines[i]->link.owners[slot]; ++slot) {
        ok = AddDistinct(owners, &ownerCount, lines[i]->link.owners[slot]);
        if (!ok)
          Err_Log(kSource, __LINE__, kErrFatal, kErrCodeInternal,
                  "promote alignments owner list overflow", nullptr, 0);
      }
    }
    for (int i = 0; ok && i < ownerCount; ++i) {
      const VrLinkBody& o = owners[i]->link;
      // An owner with exactly one end at this blob gets one reference. It gets two when both ends
      // meet here, or when neither does and the compound runs through the blob, arriving and
      // leaving.
      const bool oneEnd = (o.start_junction == blob) != (o.end_junction == blob);
      V_Add_topo_ref(blob, owners[i]);
      if (!oneEnd) V_Add_topo_ref(blob, owners[i]);
    }
  }
  V_End_scan();
  ScratchFree(lines);
  ScratchFree(owners);
  return ok;
}

// Duplicates count separately, which is how a closed compound comes to have two references from
// one junction.
int ReferenceCountOf(VrRecord* junction, const VrRecord* record) {
  int n = 0;
  for (int i = 0; i < VrReferenceCount(junction); ++i) n += V_Get_topo_ref(junction, i) == record;
  return n;
}

// Each compound is referred to once by each of its junctions, twice by the one of a closed one.
void SettleCompoundReferences() {
  V_Start_scan(kCompoundMask, 0);
  while (VrRecord* compound = V_Next_scan_record()) {
    VrRecord* ends[2] = {compound->link.start_junction, compound->link.end_junction};
    const bool closed = ends[0] == ends[1];
    // A closed compound has one junction to visit, not two; a second pass would only repeat the
    // test. A junction that already holds the wanted number is left untouched, otherwise all is
    // removed and added afresh.
    for (int e = 0; e < (closed ? 1 : 2); ++e) {
      VrRecord* junction = ends[e];
      if (!junction || VrKind(junction) != kVrBlob) continue;
      const int wanted = closed ? 2 : 1;
      if (ReferenceCountOf(junction, compound) == wanted) continue;
      V_Remove_topo_references(junction, compound);
      for (int i = 0; i < wanted; ++i) V_Add_topo_ref(junction, compound);
    }
  }
  V_End_scan();
}

double Distance(int x1, int y1, int x2, int y2) {
  return std::sqrt(dist2_points(x1, y1, x2, y2));
}

void SwapEnds(DashItem* item) {
  std::swap(item->start_x, item->end_x);
  std::swap(item->start_y, item->end_y);
}

VrLinkPoint ItemStart(const DashItem& item) { return {item.start_x, item.start_y}; }
VrLinkPoint ItemEnd(const DashItem& item) { return {item.end_x, item.end_y}; }

// The items of one run of regular pieces, by index.
struct Run {
  int first = 0;
  int count = 0;
};

// Splits the ordered pieces into runs of similar length and spacing and returns the longest. Each
// piece also gets the size of its own run in its run field, at least 1, which r2vRebuildDashed
// later negates to mark dashes.
Run LongestRun(DashItem* items, int count) {
  Run best, current;
  bool broken = true;
  int lengthLow = 0, lengthHigh = 0, gapLow = 0, gapHigh = 0;
  auto close = [&] {
    for (int i = current.first; i < current.first + current.count; ++i)
      items[i].run = current.count;
    // The comparison is strict, so of two equally long runs the earlier one is kept.
    if (current.count > best.count) best = current;
  };
  for (int i = 0; i < count; ++i) {
    const int l = items[i].length, g = items[i].gap;
    // The broken flag speaks of the gap after the previous piece: that piece still belongs to its
    // run, and this one has to open another.
    if (i == 0 || broken || l < lengthLow || l > lengthHigh) {
      if (i > 0) close();
      current = {i, 1};
      // The first piece of a run sets the tolerance for the rest: half its own value, but at most
      // 20 pixels. A length of 40 with a gap of 20 admits lengths from 20 to 60 and gaps from 10
      // to 30; a length of 100 admits 80 to 120.
      const int dl = std::min(l / 2, 20), dg = std::min(g / 2, 20);
      lengthLow = l - dl;
      lengthHigh = l + dl;
      gapLow = g - dg;
      gapHigh = g + dg;
      // A piece can lead a run only if its length is 10 to 250, its gap 5 to 125, the length at
      // most six gaps and the gap at most two lengths. Otherwise it stays alone in a run of one.
      broken = l < 10 || l > 250 || g < 5 || g > 125 || l > 6 * g || g > 2 * l;
      continue;
    }
    ++current.count;
    // The last piece of all has gap 0 and sets the flag too, but the loop ends there, so it still
    // counts in its run.
    broken = g < gapLow || g > gapHigh || gapLow == 0 || gapHigh == 0;
  }
  if (count > 0) close();
  return best;
}

// An owned record with its first owner and its place in the scan.
struct OwnedRecord {
  VrRecord* owner;
  VrRecord* record;
  int place;
};

// Every owned piece and compound grouped by first owner, the groups in the order in which their
// owners first appear in the scan and each group in scan order. Null when memory runs out.
OwnedRecord* CollectOwnedRecords(int* count) {
  // The first scan only counts, so that the array can be allocated at its full size before the
  // second scan fills it.
  int owned = 0;
  V_Start_scan(kPieceOrCompoundMask, 0);
  while (VrRecord* record = V_Next_scan_record()) owned += record->link.owners[0] != nullptr;
  V_End_scan();
  *count = owned;
  // The extra element keeps the request above zero bytes when nothing is owned, so null means a
  // shortage and nothing else.
  auto* records = static_cast<OwnedRecord*>(ScratchAlloc((owned + 1) * sizeof(OwnedRecord)));
  if (!records) return nullptr;
  int place = 0;
  V_Start_scan(kPieceOrCompoundMask, 0);
  while (VrRecord* record = V_Next_scan_record()) {
    if (!record->link.owners[0]) continue;
    records[place] = {record->link.owners[0], record, place};
    ++place;
  }
  V_End_scan();
  // By owner, then scan order; then each owner's group takes the place of its first record.
  std::sort(records, records + owned, [](const OwnedRecord& a, const OwnedRecord& b) {
    // std::less gives a total order over unrelated pointers, which the plain operator does not
    // promise.
    return a.owner != b.owner ? std::less<VrRecord*>()(a.owner, b.owner) : a.place < b.place;
  });
  for (int i = 0; i < owned;) {
    int j = i;
    while (j < owned && records[j].owner == records[i].owner) ++j;
    for (int k = i + 1; k < j; ++k) records[k].place = records[i].place;
    i = j;
  }
  // Sorting by address alone would make the order of owners depend on where records lie in memory.
  // Owners A, B, A at places 0, 1, 2 become A0, A2, B1 after the first sort and share places 0, 0,
  // 1; the stable sort then keeps scan order inside each group.
  std::stable_sort(records, records + owned, [](const OwnedRecord& a, const OwnedRecord& b) {
    return a.place < b.place;
  });
  return records;
}

// Records made by r2vMakePieceRecord are assigned no owner there, so this pass is aimed at the old
// pieces and at compounds absorbed by others.
void DeleteOwnedRecords() {
  V_Start_scan(kPieceOrCompoundMask, 0);
  while (VrRecord* record = V_Next_scan_record())
    if (record->link.owners[0]) V_Delete_record(record);
  V_End_scan();
}

}  // namespace

// Puts the pieces of a straight owner in order along its longer extent, each running from low to
// high, then measures them. The array itself is rearranged, and with it the meaning of every
// index.
void r2vOrderLinePieces(DashItem* items, int count) {
  if (count == 0) return;
  int minX = items[0].start_x, maxX = minX, minY = items[0].start_y, maxY = minY;
  for (int i = 0; i < count; ++i) {
    for (VrLinkPoint p : {ItemStart(items[i]), ItemEnd(items[i])}) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  // The box of all end points decides the axis; with equal extents the order goes along x.
  const bool alongY = maxX - minX < maxY - minY;
  auto key = [alongY](const DashItem& item, bool end) {
    return alongY ? (end ? item.end_y : item.start_y) : (end ? item.end_x : item.start_x);
  };
  // Ends are turned before sorting because the sort compares start coordinates only, and the gaps
  // are later taken from one piece's end to the next one's start.
  for (int i = 0; i < count; ++i)
    if (key(items[i], true) < key(items[i], false)) SwapEnds(&items[i]);
  for (int i = 0; i < count; ++i) {
    int smallest = i;
    for (int j = i + 1; j < count; ++j)
      if (key(items[j], false) < key(items[smallest], false)) smallest = j;
    std::swap(items[i], items[smallest]);
  }
  for (int i = 0; i < count; ++i) {
    DashItem& item = items[i];
    item.length = Rounded(Distance(item.start_x, item.start_y, item.end_x, item.end_y));
    item.gap = i + 1 < count ? Rounded(Distance(item.end_x, item.end_y, items[i + 1].start_x,
                                                items[i + 1].start_y))
                             : 0;
  }
}

// Chains the pieces of a curved owner: the one touching the owner's start comes first, then always
// the piece with the nearest free end. If none touches the start, the chain begins with whichever
// piece came first.
void r2vOrderCurvePieces(DashItem* items, int count, const VrRecord* owner) {
  if (count == 0) return;
  const VrLinkPoint origin = VrStartOf(owner);
  for (int i = 0; i < count; ++i) {
    if (VrSamePoint(ItemEnd(items[i]), origin)) {
      SwapEnds(&items[i]);
      std::swap(items[0], items[i]);
      break;
    }
    if (VrSamePoint(ItemStart(items[i]), origin)) {
      std::swap(items[0], items[i]);
      break;
    }
  }
  for (int i = 0; i + 1 < count; ++i) {
    const VrLinkPoint from = ItemEnd(items[i]);
    int best = -1;
    int bestDistance = 0;
    bool bestAtEnd = false;
    for (int j = i + 1; j < count; ++j) {
      const int toStart = Rounded(Distance(from.x, from.y, items[j].start_x, items[j].start_y));
      const int toEnd = Rounded(Distance(from.x, from.y, items[j].end_x, items[j].end_y));
      if (best < 0 || toStart < bestDistance) {
        best = j;
        bestDistance = toStart;
        bestAtEnd = false;
      }
      // The end must be strictly nearer than the start to win, so a tie leaves the piece in its
      // stored direction.
      if (toEnd < bestDistance) {
        best = j;
        bestDistance = toEnd;
        bestAtEnd = true;
      }
    }
    if (bestAtEnd) SwapEnds(&items[best]);
    std::swap(items[i + 1], items[best]);
  }
  const int cx = owner->link.center_x, cy = owner->link.center_y;
  const double radius = owner->link.radius;
  // The shorter way round, so that a piece across angle 0 is not measured the long way.
  auto arcLength = [&](VrLinkPoint a, VrLinkPoint b) {
    // Angles 0.1 and 6.2 are 6.1 apart, but the shorter way is about 0.183, which at radius 100
    // gives 18 pixels.
    const double apart = std::fabs(AngleAbout(cx, cy, a.x, a.y) - AngleAbout(cx, cy, b.x, b.y));
    return Rounded(std::min(apart, kTwoPi - apart) * radius);
  };
  for (int i = 0; i < count; ++i) {
    items[i].length = arcLength(ItemStart(items[i]), ItemEnd(items[i]));
    items[i].gap = i + 1 < count ? arcLength(ItemEnd(items[i]), ItemStart(items[i + 1])) : 0;
  }
}

// Answers 1 when a run of at least three pieces was found and the owner rebuilt. On 0 no record
// has been changed, though the items may have been reordered.
int r2vDashRuns(DashItem* items, int count, VrRecord* owner) {
  if (count < 3) return 0;
  if (VrKind(owner) == kVrJoinedLine)
    r2vOrderLinePieces(items, count);
  else
    r2vOrderCurvePieces(items, count, owner);
  const Run run = LongestRun(items, count);
  if (run.count < 3) return 0;
  long long lengths = 0, gaps = 0;
  for (int i = run.first; i < run.first + run.count; ++i) {
    lengths += items[i].length;
    gaps += items[i].gap;
  }
  // The gap after the run's last piece leads out of it and is taken off, leaving one gap fewer
  // than pieces. Lengths 30, 34, 32 with gaps 20, 24, 90 give a dash of 32 and a gap of 22.
  gaps -= items[run.first + run.count - 1].gap;
  const int dash = static_cast<int>(lengths / run.count);
  const int gap = static_cast<int>(gaps / (run.count - 1));
  r2vRebuildDashed(items, count, dash, gap, owner);
  return 1;
}

// Makes a free-standing piece in the owner's geometry: arc for a joined arc, circle for a joined
// circle, line for the rest. Null means coinciding ends or a failed creation; the rebuild ignores
// the answer, so empty stretches simply yield no record.
VrRecord* r2vMakePieceRecord(VrLinkPoint a, VrLinkPoint b, int style, const VrRecord* owner) {
  if (VrSamePoint(a, b)) return nullptr;
  const int ownerKind = VrKind(owner);
  const int kind = ownerKind == kVrJoinedArc      ? kVrArc
                   : ownerKind == kVrJoinedCircle ? kVrCircle
                                                  : kVrLine;
  VrRecord* piece = V_Create_record(kind);
  if (!piece) return nullptr;
  piece->width = owner->width;
  piece->style_mark = static_cast<std::uint8_t>(style);
  VrLinkBody& p = piece->link;
  p.start_x = a.x;
  p.start_y = a.y;
  p.end_x = b.x;
  p.end_y = b.y;
  if (kind == kVrLine) {
    p.mid_x = (a.x + b.x) / 2;
    p.mid_y = (a.y + b.y) / 2;
    q15_direction(a.x - b.x, a.y - b.y, &p.dir_x, &p.dir_y);
  } else {
    p.center_x = owner->link.center_x;
    p.center_y = owner->link.center_y;
    p.radius = owner->link.radius;
  }
  V_Link_record(piece);
  return piece;
}

// Moves a point along the owner by a distance in pixels, starting from p1. On a line p0 gives the
// direction: from (0,0) and (100,0), distance 20 leads to (120,0) with sign 1 and to (80,0) with
// sign -1. On a curve p0 is not used and sign 1 turns counterclockwise.
VrLinkPoint r2vPointAlongOwner(VrLinkPoint p0, VrLinkPoint p1, int distance, int sign,
                               const VrRecord* owner) {
  if (VrKind(owner) == kVrJoinedLine) {
    const double length = Distance(p0.x, p0.y, p1.x, p1.y);
    if (length == 0) return p1;
    const double scale = sign * static_cast<double>(distance) / length;
    return {Rounded(p1.x + scale * (p1.x - p0.x)), Rounded(p1.y + scale * (p1.y - p0.y))};
  }
  const double cx = owner->link.center_x, cy = owner->link.center_y;
  const double radius = owner->link.radius;
  if (radius <= 0) return p1;
  // Measured counterclockwise as displayed, with y upward.
  double theta = std::atan2(cy - p1.y, p1.x - cx);
  if (theta < 0) theta += kTwoPi;
  // Arc length over radius is the angle: 50 pixels at radius 100 turn the point by 0.5 radian.
  const double angle = theta + sign * distance / radius;
  return {Rounded(cx + radius * std::cos(angle)), Rounded(cy - radius * std::sin(angle))};
}

// Expects items ordered, measured and given their run sizes by LongestRun. Either the owner as a
// whole takes the line style, or it is hidden and replaced by records that alternate between plain
// and styled stretches.
void r2vRebuildDashed(DashItem* items, int count, int dash, int gap, VrRecord* owner) {
  // The tolerance is about two thirds of the dash: for a dash of 30 it is 20, so lengths from 10
  // to 50 count as dashes and anything above 50 as a solid stretch.
  const int x = Rounded(0.66 * dash);
  bool anyLong = false;
  auto isDash = [&](int i) { return items[i].run < 0; };
  for (int i = 0; i < count; ++i) {
    const int l = items[i].length;
    // A negative run marks a dash. Run sizes are at least 1 here, so the sign cannot be lost on a
    // zero.
    if (l >= dash - x && l <= dash + x) items[i].run = -std::abs(items[i].run);
    anyLong = anyLong || l > dash + x;
  }
  if (!anyLong) {
    owner->style_mark = kStyleLinestyle;
    return;
  }
  owner->style_mark = kStyleHidden;
  const int reach = dash + gap;
  VrLinkPoint p = ItemStart(items[0]);
  int k = 0;
  // Here k is the first item not yet dealt with and p the point up to which records have been
  // made. Each pass handles one plain stretch and the dashes after it, and moves k past at least
  // one dash.
  while (k < count) {
    int j = k;
    while (j < count && !isDash(j)) ++j;
    if (j == count) break;
    VrLinkPoint e = ItemStart(items[j]);
    if (j > k) {
      int sum = 0;
      // The styled stretch begins before its first dash. Gaps and pieces are added up backwards
      // until they reach the smallest dash length, so specks are passed over, and the step is
      // capped at one dash plus one gap: after a long piece of 200 and a gap of 20, with dash 30
      // and gap 20, it is 50.
      for (int i = j - 1; i >= k && sum < dash - x; --i) sum += items[i].gap + items[i].length;
      const int back = std::min(sum, reach);
      if (back > 0) e = r2vPointAlongOwner(p, e, back, -1, owner);
    }
    r2vMakePieceRecord(p, e, kStylePlain, owner);
    int m = j;
    while (m + 1 < count && isDash(m + 1)) ++m;
    VrLinkPoint d = ItemEnd(items[m]);
    int next = m + 1;
    int sum = 0;
    // The same is done forwards past the last dash. Pieces too short to reach the limit are
    // swallowed by the styled stretch, and the one that reaches it starts the next pass.
    while (next < count) {
      sum += items[next - 1].gap + items[next].length;
      if (sum >= dash - x) break;
      ++next;
    }
    const int forward = std::min(sum, reach);
    if (forward > 0) d = r2vPointAlongOwner(e, d, forward, 1, owner);
    r2vMakePieceRecord(e, d, kStyleLinestyle, owner);
    p = d;
    k = next;
  }
  // Whatever follows the last dash is drawn plain up to the end of the last piece.
  const VrLinkPoint last = ItemEnd(items[count - 1]);
  if (!VrSamePoint(p, last)) r2vMakePieceRecord(p, last, kStylePlain, owner);
}

// Whether another stroke meets the piece at one of its ends: a junction there refers to a record
// other than the piece and its owners (the junctions refer to owners instead of pieces by now).
bool MeetsOtherStrokes(const VrRecord* piece) {
  for (VrRecord* junction : {piece->link.start_junction, piece->link.end_junction}) {
    if (!junction || !VrIsJunction(junction)) continue;
    const int count = VrReferenceCount(junction);
    for (int i = 0; i < count; ++i) {
      const VrRecord* reference = V_Get_topo_ref(junction, i);
      if (!reference || reference == piece || VrIsJunction(reference)) continue;
      // Owner slots are read from the front and the first empty one ends the search. A reference
      // to any owner of the piece is not a foreign stroke.
      bool own = false;
      for (int slot = 0; slot < kVrOwnerSlots && piece->link.owners[slot]; ++slot)
        own = own || piece->link.owners[slot] == reference;
      if (!own) return true;
    }
  }
  return false;
}

// With dashes at 0 the pattern search is skipped and only the owned records are deleted.
void r2vRegulariseDashes(int dashes) {
  if (dashes) {
    int owned = 0;
    OwnedRecord* records = CollectOwnedRecords(&owned);
    if (!records) return;
    auto* items = static_cast<DashItem*>(ScratchAlloc((owned + 1) * sizeof(DashItem)));
    if (!items) {
      ScratchFree(records);
      return;
    }
    for (int i = 0; i < owned;) {
      // Counts one owner's pieces and how many of them other strokes meet. Of seven pieces, three
      // met still allow the dash search (6 against 7), while four met rule it out (8 against 7).
      int count = 0, met = 0;
      VrRecord* owner = records[i].owner;
      // The inner loop moves the outer index through one owner's group, which works because the
      // records come grouped by owner. The items array holds all owned records, so it fits any
      // group and is filled from the start again each time.
      for (; i < owned && records[i].owner == owner; ++i) {
        const VrLinkBody& b = records[i].record->link;
        items[count++] = {b.start_x, b.start_y, b.end_x, b.end_y, 0, 0, 0};
        met += MeetsOtherStrokes(records[i].record);
      }
      // The dashes of a dashed line are strokes of their own, met by another stroke only where
      // one crosses the line. Pieces most of which other strokes meet (the stems of figures
      // stacked in a table's column, each with its flag, foot or bar) are no dashes, whatever
      // their spacing.
      if (count >= 3 && 2 * met <= count) r2vDashRuns(items, count, owner);
    }
    ScratchFree(items);
    ScratchFree(records);
  }
  // Deletion has to wait until the last group is done, since the collected list points at these
  // records.
  DeleteOwnedRecords();
}

void r2vPromoteAlignments(int dashes) {
  CloseNearlyCompleteArcs();
  NodesToBlobs();
  // Stopping here comes before any piece is deleted.
  if (!JunctionsReferToOwners()) return;
  r2vRegulariseDashes(dashes);
  SettleCompoundReferences();
  // The kinds change last because the earlier steps pick out compounds, and choose between line
  // and curve geometry, by their joined kinds.
  V_Revert_line_type(kVrJoinedLine, kVrLine);
  V_Revert_line_type(kVrJoinedStroke, kVrStroke);
  V_Revert_line_type(kVrJoinedArc, kVrArc);
  V_Revert_line_type(kVrJoinedCircle, kVrCircle);
}
