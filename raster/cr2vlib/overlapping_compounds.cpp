#include "raster/cr2vlib/overlapping_compounds.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/junction_edits.h"
#include "raster/cr2vlib/link_geometry.h"
#include "raster/cr2vlib/record_names.h"
#include "raster/cr2vlib/topology_references.h"

namespace {

// Links a contained or overlapping compound's shared run may hold before the pair is left as it is.
constexpr int kMaxRun = 20;
constexpr int kMaxRounds = 64;
constexpr std::int64_t kNoCandidate = 0x3fffffff;
constexpr std::uint16_t kPieceKinds = 1u << kVrLine | 1u << kVrStroke | 1u << kVrArc;

struct Point {
  int x, y;
};

int ClampCoordinate(int v) { return std::clamp(v, 0, 0xffff); }

std::uint32_t CountOf(const VrRecord* r) { return r->link.regression ? r->link.regression->n : 0; }

VrRecord* OtherJunction(const VrRecord* link, const VrRecord* junction) {
  return link->link.start_junction == junction ? link->link.end_junction
                                               : link->link.start_junction;
}

// The link's end point at the junction.
Point EndAt(const VrRecord* link, const VrRecord* junction) {
  return link->link.start_junction == junction ? Point{link->link.start_x, link->link.start_y}
                                               : Point{link->link.end_x, link->link.end_y};
}

bool OwnedByBoth(const VrRecord* link, const VrRecord* a, const VrRecord* b) {
  return V_Has_owner(link, a) && V_Has_owner(link, b);
}

bool Reaches(const VrRecord* compound, VrRecord* junction) {
  return junction == compound->link.start_junction || junction == compound->link.end_junction ||
         V_Owner_passes_junction(compound, junction);
}

bool IsDesegCircle(const VrRecord* r) { return VrKind(r) == kVrJoinedCircle; }

void Reverse(VrRecord* piece) {
  VrLinkBody& body = piece->link;
  std::swap(body.start_junction, body.end_junction);
  std::swap(body.start_x, body.end_x);
  std::swap(body.start_y, body.end_y);
}

// Moves the compound's end at `from` (its start when both are) to the node at p.
void MoveCompoundEnd(VrRecord* compound, bool atStart, VrRecord* node, Point p) {
  if (atStart) {
    compound->link.start_junction = node;
    compound->link.start_x = p.x;
    compound->link.start_y = p.y;
  } else {
    compound->link.end_junction = node;
    compound->link.end_x = p.x;
    compound->link.end_y = p.y;
  }
}

// A twin of the piece with its own accumulator and a node at p joining the two, both linked
// into the work object. Everything is allocated before anything is linked, so a failure (or a
// handler that ends the run) leaves the database as it was.
bool SplitPiece(VrRecord* piece, Point p, VrRecord** copy, VrRecord** node) {
  VrRecord* twin = V_Create_record(VrKind(piece));
  if (!twin) return false;
  regres* accumulator = V_Create_regres();
  if (!accumulator) {
    V_Free_record(twin);
    return false;
  }
  *twin = *piece;
  twin->previous = twin->next = nullptr;
  twin->link.regression = accumulator;
  if (piece->link.regression) *accumulator = *piece->link.regression;
  VrRecord* junction = V_Create_record(kVrNode);
  if (!junction) {
    V_Free_record(twin);
    return false;
  }
  junction->width = piece->width;
  junction->junction.center_x = p.x;
  junction->junction.center_y = p.y;
  junction->junction.refs[0] = piece;
  junction->junction.refs[1] = twin;
  V_Link_record(twin);
  V_Link_record(junction);
  *copy = twin;
  *node = junction;
  return true;
}

// Walks from `from` along links owned by both compounds: at each junction the first such link
// other than the one just come from. At most `limit` links (none when it is 0); false when there
// are more, or when the walk comes back onto a link it took (a loop of shared links has no end).
struct Run {
  std::vector<VrRecord*> links;
  std::vector<VrRecord*> after;  // the junction that follows each link
  int count = 0;
  VrRecord* end = nullptr;
};

VrRecord* NextShared(VrRecord* junction, const VrRecord* cameFrom, const VrRecord* a,
                     const VrRecord* b) {
  const int references = VrReferenceCount(junction);
  for (int i = 0; i < references; ++i) {
    VrRecord* link = V_Get_topo_ref(junction, i);
    if (!link || link == cameFrom || VrKind(link) == kVrCrossover) continue;
    if (OwnedByBoth(link, a, b)) return link;
  }
  return nullptr;
}

// Another link at the junction, besides the two given, owned by either compound.
bool Branches(VrRecord* junction, const VrRecord* in, const VrRecord* out, const VrRecord* a,
              const VrRecord* b) {
  const int references = VrReferenceCount(junction);
  for (int i = 0; i < references; ++i) {
    const VrRecord* link = V_Get_topo_ref(junction, i);
    if (!link || link == in || link == out || VrKind(link) == kVrCrossover) continue;
    if (V_Has_owner(link, a) || V_Has_owner(link, b)) return true;
  }
  return false;
}

bool WalkShared(VrRecord* from, const VrRecord* a, const VrRecord* b, bool stopOnBranch, int limit,
                Run* run, const VrRecord* cameFrom = nullptr) {
  VrRecord* junction = from;
  std::unordered_set<const VrRecord*> taken;
  while (junction) {
    VrRecord* next = NextShared(junction, cameFrom, a, b);
    if (!next) break;
    if (stopOnBranch && cameFrom && Branches(junction, cameFrom, next, a, b)) return false;
    if ((limit > 0 && run->count == limit) || !taken.insert(next).second) return false;
    junction = OtherJunction(next, junction);
    run->links.push_back(next);
    run->after.push_back(junction);
    ++run->count;
    cameFrom = next;
  }
  run->end = junction;
  return true;
}

std::uint64_t RunCount(const Run& run, int upTo) {
  std::uint64_t sum = 0;
  for (int i = 0; i < upTo; ++i) sum += CountOf(run.links[i]);
  return sum;
}

// The point projected onto the link, clamped, when it lies within the link's extent.
bool ProjectOntoLink(Point m, const VrRecord* link, Point* p) {
  int x = m.x, y = m.y;
  const VrLinkBody& b = link->link;
  if (VrIsStraightKind(link)) {
    foot_on_line(m.x, m.y, b.mid_x, b.mid_y, b.dir_x, b.dir_y, &x, &y);
    *p = {ClampCoordinate(x), ClampCoordinate(y)};
    return point_in_line_extent(p->x, p->y, link) != 0;
  }
  point_at_distance_towards(m.x, m.y, b.center_x, b.center_y, b.radius, &x, &y);
  *p = {ClampCoordinate(x), ClampCoordinate(y)};
  return point_in_arc_span(p->x, p->y, link) != 0;
}

// The junction both compounds end at, or null.
VrRecord* CommonEnd(const VrRecord* a, const VrRecord* b) {
  for (VrRecord* j : {a->link.start_junction, a->link.end_junction})
    if (j && (j == b->link.start_junction || j == b->link.end_junction)) return j;
  return nullptr;
}

// The link at the junction that the compound owns and the other does not.
VrRecord* OwnLinkAt(VrRecord* junction, const VrRecord* compound, const VrRecord* other) {
  const int references = VrReferenceCount(junction);
  for (int i = 0; i < references; ++i) {
    VrRecord* link = V_Get_topo_ref(junction, i);
    if (!link || VrKind(link) == kVrCrossover) continue;
    if (V_Has_owner(link, compound) && !V_Has_owner(link, other)) return link;
  }
  return nullptr;
}

}  // namespace

void Orient_piece_to_compound(VrRecord* piece, const VrRecord* compound, int x, int y) {
  const VrLinkBody& c = compound->link;
  if (VrKind(compound) != kVrJoinedLine) {
    V_Orient_line(piece, c.center_x, c.center_y, piece->link.start_x, piece->link.start_y, x, y);
    return;
  }
  const bool alongX = std::abs(c.end_y - c.start_y) < std::abs(c.end_x - c.start_x);
  const int compoundStep = alongX ? c.end_x - c.start_x : c.end_y - c.start_y;
  const int pieceStep =
      alongX ? piece->link.end_x - piece->link.start_x : piece->link.end_y - piece->link.start_y;
  if ((pieceStep < 0 && compoundStep > 0) || (pieceStep > 0 && compoundStep < 0)) Reverse(piece);
}

int Dissolve_contained_compound(VrRecord* piece, VrRecord* a, VrRecord* b) {
  VrRecord* contained;
  if (Reaches(b, a->link.start_junction) && Reaches(b, a->link.end_junction))
    contained = a;
  else if (Reaches(a, b->link.start_junction) && Reaches(a, b->link.end_junction))
    contained = b;
  else
    return 0;
  Run run;
  if (!WalkShared(contained->link.start_junction, a, b, false, kMaxRun, &run)) return 0;
  if (run.end != contained->link.end_junction) return 0;
  if (RunCount(run, run.count) != CountOf(contained)) return 0;
  for (int i = 0; i < run.count; ++i) V_Remove_owner(run.links[i], contained);
  V_Remove_owner(piece, contained);
  V_Delete_record(contained);
  return 1;
}

int Split_shared_end_piece(VrRecord* piece, VrRecord* a, VrRecord* b) {
  if (!V_Share_junction(piece, a) || !V_Share_junction(piece, b)) return 0;
  if (V_Share_junction(a, b)) return 0;
  if (IsDesegCircle(a) || IsDesegCircle(b)) return 0;

  VrRecord* start = piece->link.start_junction;
  VrRecord* end = piece->link.end_junction;
  const Point middle{(piece->link.start_x + piece->link.end_x) / 2,
                     (piece->link.start_y + piece->link.end_y) / 2};
  int x = middle.x, y = middle.y;
  foot_on_link(middle.x, middle.y, piece, &x, &y);
  const Point p{ClampCoordinate(x), ClampCoordinate(y)};
  VrRecord* copy = nullptr;
  VrRecord* node = nullptr;
  if (!SplitPiece(piece, p, &copy, &node)) return 0;

  for (VrRecord* compound : {a, b}) {
    if (compound->link.start_junction == start || compound->link.end_junction == start) {
      MoveCompoundEnd(compound, compound->link.start_junction == start, node, p);
      V_Remove_owner(piece, compound);
    } else if (compound->link.start_junction == end || compound->link.end_junction == end) {
      MoveCompoundEnd(compound, compound->link.start_junction == end, node, p);
      V_Remove_owner(copy, compound);
    }
  }
  piece->link.end_junction = node;
  piece->link.end_x = p.x;
  piece->link.end_y = p.y;
  copy->link.start_junction = node;
  copy->link.start_x = p.x;
  copy->link.start_y = p.y;
  if (end) V_Replace_topo_references(end, piece, copy);
  return 1;
}

int Cut_overlapping_compounds(VrRecord* piece, VrRecord* a, VrRecord* b) {
  (void)piece;
  if (IsDesegCircle(a) || IsDesegCircle(b)) return 0;
  const bool bPassesAStart = V_Owner_passes_junction(b, a->link.start_junction) != 0;
  const bool bPassesAEnd = V_Owner_passes_junction(b, a->link.end_junction) != 0;
  const bool aPassesBStart = V_Owner_passes_junction(a, b->link.start_junction) != 0;
  const bool aPassesBEnd = V_Owner_passes_junction(a, b->link.end_junction) != 0;
  if (!(bPassesAStart || bPassesAEnd) || !(aPassesBStart || aPassesBEnd)) return 0;
  const bool aInnerIsStart = bPassesAStart;
  const bool bInnerIsStart = aPassesBStart;
  VrRecord* aInner = aInnerIsStart ? a->link.start_junction : a->link.end_junction;
  VrRecord* bInner = bInnerIsStart ? b->link.start_junction : b->link.end_junction;

  Run run;
  if (!WalkShared(aInner, a, b, true, kMaxRun, &run) || run.end != bInner || run.count == 0)
    return 0;
  const std::int64_t h = static_cast<std::int64_t>(RunCount(run, run.count));

  // The junction nearest the middle of the overlap, among branching blobs and among the rest.
  int branching = -1, simple = -1;
  std::int64_t eBranching = kNoCandidate, eSimple = kNoCandidate;
  std::int64_t f = 0;
  for (int k = 0; k + 1 < run.count; ++k) {
    f += CountOf(run.links[k]);
    const std::int64_t e = h - 2 * f;
    const VrRecord* j = run.after[k];
    const bool isBranching = VrKind(j) == kVrBlob && VrReferenceCount(j) >= 3;
    int& winner = isBranching ? branching : simple;
    std::int64_t& best = isBranching ? eBranching : eSimple;
    if (winner < 0 || std::abs(e) < std::abs(best)) {
      winner = k;
      best = e;
    }
  }
  int cut = -1;
  if (2 * eBranching < h)
    cut = branching;
  else if (2 * eSimple < h)
    cut = simple;

  if (cut >= 0) {
    VrRecord* junction = run.after[cut];
    MoveCompoundEnd(a, aInnerIsStart, junction, EndAt(run.links[cut + 1], junction));
    MoveCompoundEnd(b, bInnerIsStart, junction, EndAt(run.links[cut], junction));
    for (int i = 0; i <= cut; ++i) V_Remove_owner(run.links[i], a);
    for (int i = cut + 1; i < run.count; ++i) V_Remove_owner(run.links[i], b);
    return 1;
  }

  // Inside a link: the middle of the overlap, on A's geometry.
  const Point aEnd =
      aInnerIsStart ? Point{a->link.start_x, a->link.start_y} : Point{a->link.end_x, a->link.end_y};
  const Point bEnd =
      bInnerIsStart ? Point{b->link.start_x, b->link.start_y} : Point{b->link.end_x, b->link.end_y};
  int mx = (aEnd.x + bEnd.x) / 2, my = (aEnd.y + bEnd.y) / 2;
  foot_on_link(mx, my, a, &mx, &my);
  const Point m{ClampCoordinate(mx), ClampCoordinate(my)};
  int split = -1;
  Point p{};
  for (int i = 0; i < run.count && split < 0; ++i)
    if (ProjectOntoLink(m, run.links[i], &p)) split = i;
  if (split < 0) return 0;

  VrRecord* link = run.links[split];
  VrRecord* copy = nullptr;
  VrRecord* node = nullptr;
  if (!SplitPiece(link, p, &copy, &node)) return 0;
  Orient_piece_to_compound(copy, a, copy->link.end_x, copy->link.end_y);
  Orient_piece_to_compound(link, b, link->link.end_x, link->link.end_y);
  // The link keeps the part towards A's inner end, which B keeps; the copy the part towards B's
  // inner end, which A keeps. The ends that move are chosen by junction, so the topology holds
  // whichever way the orientation turned the two.
  VrRecord* towardsB = run.after[split];
  MoveCompoundEnd(b, bInnerIsStart, node, p);
  MoveCompoundEnd(link, link->link.start_junction == towardsB, node, p);
  V_Remove_owner(copy, b);
  MoveCompoundEnd(a, aInnerIsStart, node, p);
  MoveCompoundEnd(copy, copy->link.start_junction != towardsB, node, p);
  V_Remove_owner(link, a);
  if (towardsB) V_Replace_topo_references(towardsB, link, copy);
  for (int i = 0; i < split; ++i) V_Remove_owner(run.links[i], a);
  for (int i = split + 1; i < run.count; ++i) V_Remove_owner(run.links[i], b);
  return 1;
}

int Cut_forked_compounds(VrRecord* piece, VrRecord* a, VrRecord* b) {
  if (IsDesegCircle(a) || IsDesegCircle(b)) return 0;
  VrRecord* common = CommonEnd(a, b);
  if (!common) return 0;
  Run run;
  // Two compounds that left one joint together share everything up to the fork: along a staff
  // line or a long rule joined from many short pieces that is any number of links, and stopping
  // short would hand out the whole shared stretch twice.
  if (!WalkShared(common, a, b, true, 0, &run) || run.count == 0) return 0;
  VrRecord* fork = run.end;
  if (!V_Owner_passes_junction(a, fork) || !V_Owner_passes_junction(b, fork)) return 0;
  // The compound with more pixels keeps the shared run; the other ends at the fork.
  VrRecord* keeper = CountOf(b) > CountOf(a) ? b : a;
  VrRecord* loser = keeper == a ? b : a;
  VrRecord* kept = OwnLinkAt(fork, loser, keeper);
  if (!kept) return 0;
  for (int i = 0; i < run.count; ++i) V_Remove_owner(run.links[i], loser);
  const VrRecord* far = OtherJunction(kept, fork);
  const bool lone = far && (far == loser->link.start_junction || far == loser->link.end_junction) &&
                    CountOf(kept) + RunCount(run, run.count) == CountOf(loser);
  if (lone) {
    // What is left is one piece: it stands for itself.
    V_Remove_owner(kept, loser);
    V_Remove_owner(piece, loser);
    V_Delete_record(loser);
    return 1;
  }
  MoveCompoundEnd(loser, loser->link.start_junction == common, fork, EndAt(kept, fork));
  return 1;
}

int Undo_crossing_compound(VrRecord* piece, VrRecord* a, VrRecord* b) {
  if (IsDesegCircle(a) || IsDesegCircle(b)) return 0;
  // The shared run through the piece, walked out from both its ends.
  Run before, after;
  if (!WalkShared(piece->link.start_junction, a, b, false, kMaxRun, &before, piece) ||
      !WalkShared(piece->link.end_junction, a, b, false, kMaxRun, &after, piece))
    return 0;
  // Both compounds go on past both ends of the run: they cross along it.
  for (VrRecord* end : {before.end, after.end}) {
    if (!end || !V_Owner_passes_junction(a, end) || !V_Owner_passes_junction(b, end)) return 0;
  }
  const std::uint64_t shared =
      CountOf(piece) + RunCount(before, before.count) + RunCount(after, after.count);
  VrRecord* loser = CountOf(b) < CountOf(a) ? b : a;
  if (2 * shared < CountOf(loser)) return 0;
  // Mostly the other's stroke: the compound stands for nothing of its own, and its pieces off the
  // run come out as they were found.
  Run own;
  if (!WalkShared(loser->link.start_junction, loser, loser, false, 0, &own) ||
      own.end != loser->link.end_junction)
    return 0;
  for (VrRecord* link : own.links) V_Remove_owner(link, loser);
  V_Remove_owner(piece, loser);
  V_Delete_record(loser);
  return 1;
}

void Resolve_shared_pieces() {
  V_Start_scan(kPieceKinds, 0);
  while (VrRecord* piece = V_Next_scan_record()) {
    VrRecord* j = piece->link.start_junction;
    if (!piece->link.owners[0] || !j || j != piece->link.end_junction) continue;
    bool startsHere = false;
    for (int slot = 0; slot < kVrOwnerSlots && piece->link.owners[slot]; ++slot)
      if (piece->link.owners[slot]->link.start_junction == j) startsHere = true;
    // A node holds exactly its two references; the loop stays rather than leave it naming
    // nothing.
    if (startsHere || VrKind(j) != kVrBlob) continue;
    V_Remove_topo_references(j, piece);
    V_Delete_record(piece);
  }
  V_End_scan();

  V_Start_scan(kPieceKinds, 0);
  while (VrRecord* piece = V_Next_scan_record()) {
    for (int i = 0; i < 3; ++i) {
      // A change re-examines slot i, whose owners have moved. Every change takes an owner off a
      // piece or deletes a compound, so a few rounds suffice; the bound only keeps two compounds
      // that share pieces in separate places from holding the pass.
      bool changed = true;
      for (int round = 0; changed && round < kMaxRounds; ++round) {
        changed = false;
        for (int k = i + 1; k < kVrOwnerSlots && !changed; ++k) {
          VrRecord* a = piece->link.owners[i];
          VrRecord* b = piece->link.owners[k];
          if (!a || !b) break;
          changed = Split_shared_end_piece(piece, a, b) ||
                    Dissolve_contained_compound(piece, a, b) ||
                    Cut_overlapping_compounds(piece, a, b) ||
                    Cut_forked_compounds(piece, a, b) || Undo_crossing_compound(piece, a, b);
        }
      }
    }
  }
  V_End_scan();
  assert(VrDanglingNames().empty() && "a compound or a junction names a deleted record");
}
