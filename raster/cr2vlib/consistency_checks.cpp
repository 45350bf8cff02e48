/*
 * Checks the vector database in memory for broken pointers, wrong record kinds and impossible
 * field values, and prints what it finds without repairing anything. The checks share one OK flag,
 * which the public entry points set to 1 before a run and return after it. They do nothing but
 * answer 1 until an error site with a record has been set. A full check first proves that the
 * object list and record chains are intact, since the later passes follow those pointers blindly,
 * and then looks at junctions, back links, links, crossovers, curves and rings. A check through a
 * database handle makes that database current for the run and then puts the former one back.
 */
#include "raster/cr2vlib/consistency_checks.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/error_log.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrcheck";
constexpr std::uint32_t kCompactCoordinateLimit = 65535;
// The product is 67,107,840, which fits in 32 bits and stays far below the unsigned form of a
// negative coordinate.
constexpr std::uint32_t kExtendedCoordinateLimit = 65535u * 1024u;
constexpr int kMinimumWidth = 10;
// A lower level is stricter: levels up to and including 214 also report surplus references to a
// link, higher ones let them pass.
constexpr int kLooseStrictness = 214;

// A non-null record here is the switch that turns the checks on; the site number is only kept for
// the caller.
ErrorSiteRecord errorSite{0, nullptr};
// Findings only ever clear this flag, so it must be set back to 1 before each run or an old
// finding would leak into the new answer.
int ok = 1;
// Keeps the level of the last full check; CheckLink reads it.
int strictness = 0;

// Two records whose addresses differ only above bit 31 print alike, so the result serves for
// messages and not for comparing records. The return type matches the %lx in the formats.
unsigned long Low32(const void* address) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address) & 0xFFFFFFFFu);
}

// Every finding goes to standard output as one line and clears the OK flag.
template <typename... Args>
void Finding(const char* format, Args... args) {
  // The arguments pass through a C variable argument list, so each must have exactly the type its
  // format names; this is why addresses go through Low32 and widths are cast. Text beyond 255
  // characters would be cut, the newline with it.
  char line[256];
  std::snprintf(line, sizeof line, format, args...);
  std::fputs(line, stdout);
  ok = 0;
}

// The head is read anew for each walk, so switching the current first object redirects all checks
// at once.
VrObject* FirstObject() { return V_Get_scan_state()->next; }

bool KindIn(const VrRecord* record, std::initializer_list<int> kinds) {
  for (int kind : kinds) {
    if (VrKind(record) == kind) return true;
  }
  return false;
}

bool IsJoined(const VrRecord* record) {
  return KindIn(record, {kVrJoinedLine, kVrJoinedStroke, kVrJoinedArc, kVrJoinedCircle});
}

// The place of reference i of a blob, or null when it lies in a continuation record that does
// not exist.
VrRecord** BlobPlace(VrRecord* blob, int i) {
  // The index is not compared with topo_count, because CheckBlob uses this function to look at the
  // place just past the last reference.
  if (i < 0) return nullptr;
  if (i < kVrBlobInlineRefs) return &blob->junction.refs[i];
  VrContinuation* more = blob->junction.continuation;
  // Places after the inline ones are numbered on through the continuation records. Index
  // kVrBlobInlineRefs gives skip 0 and place 0 of the first record; kVrContinuationRefs further on
  // gives skip 1 and place 0 of the second.
  for (int skip = (i - kVrBlobInlineRefs) / kVrContinuationRefs; more && skip > 0; --skip) {
    more = more->next;
  }
  return more ? &more->refs[(i - kVrBlobInlineRefs) % kVrContinuationRefs] : nullptr;
}

// A node has two fixed places whatever its count field says. A negative blob count is taken as 0,
// which keeps the loops and the continuation arithmetic in CheckBlob from starting below zero.
int ReferenceCount(VrRecord* junction) {
  if (VrKind(junction) == kVrNode) return 2;
  return junction->junction.topo_count > 0 ? junction->junction.topo_count : 0;
}

// The count matters and not just the presence: a link that starts and ends at the same junction is
// referenced there twice.
int Occurrences(VrRecord* junction, const VrRecord* record) {
  int count = 0;
  const int n = ReferenceCount(junction);
  for (int i = 0; i < n; ++i) count += DBG_Get_topo_ref(junction, i) == record;
  return count;
}

bool EndsAt(const VrRecord* link, const VrRecord* junction) {
  return link->link.start_junction == junction || link->link.end_junction == junction;
}

void CheckWidth(const VrRecord* record) {
  if (record->width < kMinimumWidth) {
    Finding("DBG: record 0x%lx has invalid width 0x%lx\n", Low32(record),
            static_cast<unsigned long>(record->width));
  }
}

void CheckCoordinate(const VrRecord* record, std::int32_t value, const char* format) {
  const std::uint32_t limit =
      VrIsExtended(record) ? kExtendedCoordinateLimit : kCompactCoordinateLimit;
  // The unsigned cast lets one comparison catch negative values too: -1 becomes 4,294,967,295,
  // above either limit. A value equal to the limit passes.
  if (static_cast<std::uint32_t>(value) > limit) {
    Finding(format, Low32(record), static_cast<unsigned long>(static_cast<std::uint32_t>(value)));
  }
}

// CheckFields and CheckOwners call each other. The recursion stops after one level, because only
// joined records are passed on as owners and CheckFields does not look at the owners of joined
// records.
void CheckFields(VrRecord* record);

void CheckOwners(VrRecord* line) {
  // Owners must fill the slots from the front. Slots A, null, null are fine, while A, null, B
  // gives a finding for B, which is then still checked like any other owner.
  bool gap = false;
  for (int slot = 0; slot < VrOwnerSlotCount(line); ++slot) {
    VrRecord* owner = line->link.owners[slot];
    if (!owner) {
      gap = true;
      continue;
    }
    if (gap) Finding("DBG: line 0x%lx has NULL owner\n", Low32(line));
    if (!IsJoined(owner)) {
      Finding("DBG: line 0x%lx has owner 0x%lx of wrong type\n", Low32(line), Low32(owner));
    } else {
      CheckFields(owner);
    }
  }
}

void CheckFields(VrRecord* record) {
  const int kind = VrKind(record);
  // These kinds are accepted without looking at their fields, so reaching one through a reference
  // proves its kind and nothing more.
  if (kind == kVrCrossover || kind == kVrConnector || kind == kVrObject) return;
  if (kind == kVrLinestyle) return;
  if (kind == kVrBlob || kind == kVrNode) {
    CheckWidth(record);
    CheckCoordinate(record, record->junction.center_x,
                    "DBG: record 0x%lx has invalid center x 0x%lx\n");
    CheckCoordinate(record, record->junction.center_y,
                    "DBG: record 0x%lx has invalid center y 0x%lx\n");
    return;
  }
  if (KindIn(record, {kVrLine, kVrStroke, kVrArc, kVrCircle})) {
    CheckOwners(record);
    CheckWidth(record);
  }
  if (KindIn(record, {kVrLine, kVrStroke, kVrArc, kVrCircle, kVrJoinedLine, kVrJoinedStroke,
                      kVrJoinedArc, kVrJoinedCircle})) {
    // A link without an accumulator is valid; when there is one, only its point count is tested,
    // and 65,535 still passes.
    if (record->link.regression && record->link.regression->n > 65535) {
      Finding("DBG: record 0x%lx has invalid regres data\n", Low32(record));
    }
  }
  CheckWidth(record);
  // End points are tested on extended links only, so the limit that applies in these four calls is
  // 67,107,840.
  if (VrIsExtended(record)) {
    CheckCoordinate(record, record->link.start_x, "DBG: record 0x%lx has invalid start x 0x%lx\n");
    CheckCoordinate(record, record->link.start_y, "DBG: record 0x%lx has invalid start y 0x%lx\n");
    CheckCoordinate(record, record->link.end_x, "DBG: record 0x%lx has invalid end x 0x%lx\n");
    CheckCoordinate(record, record->link.end_y, "DBG: record 0x%lx has invalid end y 0x%lx\n");
  }
}

// Reference i of a junction must name a record a junction of its kind may hold.
void CheckReference(VrRecord* junction, int i) {
  // Null also comes back when a continuation record is missing. CheckBlob rules that out before it
  // calls here, so for a blob null means an empty place.
  VrRecord* ref = DBG_Get_topo_ref(junction, i);
  if (!ref) {
    Finding("DBG: junction 0x%lx points to null link #%d\n", Low32(junction), i);
    return;
  }
  const int kind = VrKind(ref);
  // The range test relies on the numeric order of the kind constants: a new kind placed between
  // kVrLine and kVrCircle would be accepted here without further change. A crossover is allowed in
  // a blob but not in a node.
  const bool allowed = (kind >= kVrLine && kind <= kVrCircle) || kind == kVrJoinedStroke ||
                       kind == kVrJoinedArc || kind == kVrJoinedCircle || kind == kVrConnector ||
                       (kind == kVrCrossover && VrKind(junction) == kVrBlob);
  if (!allowed) {
    Finding("DBG: junction 0x%lx points to link 0x%lx #%d of wrong type\n", Low32(junction),
            Low32(ref), i);
    return;
  }
  CheckFields(ref);
}

// Filters the references before their end junctions or crossover fields are read, since those
// fields have no meaning in records of other kinds.
bool ReferenceKindAllowed(const VrRecord* ref) {
  const int kind = VrKind(ref);
  return (kind >= kVrLine && kind <= kVrJoinedArc && kind != kVrPolyline) ||
         kind == kVrJoinedCircle || kind == kVrCrossover || kind == kVrConnector;
}

void CheckBlobBackLinks(VrRecord* blob) {
  const int n = ReferenceCount(blob);
  for (int i = 0; i < n; ++i) {
    VrRecord* ref = DBG_Get_topo_ref(blob, i);
    if (!ref || !ReferenceKindAllowed(ref)) continue;
    // A crossover must occur exactly twice in its blob. For other links an odd count, such as 1 or
    // 3, means that one end should lie here, while an even count is accepted without looking at
    // the ends. A record referenced twice is visited twice, so its finding can be printed twice.
    const int times = Occurrences(blob, ref);
    if (VrKind(ref) == kVrCrossover) {
      if (times != 2) {
        Finding("DBG: junction 0x%lx points to crossover 0x%lx an invalid nr of times\n",
                Low32(blob), Low32(ref));
      }
      if (ref->crossover.blob != blob) {
        Finding("DBG: crossover 0x%lx does not point back to junction 0x%lx\n", Low32(ref),
                Low32(blob));
      }
    } else if (times % 2 == 1 && !EndsAt(ref, blob)) {
      Finding("DBG: link 0x%lx does not point back to junction 0x%lx\n", Low32(ref), Low32(blob));
    }
  }
}

void CheckNodeBackLinks(VrRecord* node) {
  VrRecord* refs[2] = {node->junction.refs[0], node->junction.refs[1]};
  // Two equal references are the even count of the blob rule and are accepted the same way; this
  // also covers two nulls.
  if (refs[0] == refs[1]) return;
  for (VrRecord* ref : refs) {
    // A crossover held by a node is left out here because CheckReference already reports it as a
    // wrong type.
    if (ref && ReferenceKindAllowed(ref) && VrKind(ref) != kVrCrossover && !EndsAt(ref, node)) {
      Finding("DBG: link 0x%lx does not point back to junction 0x%lx\n", Low32(ref), Low32(node));
    }
  }
}

// Calls visit(record) for every record of the kind's chains that carries that kind.
template <typename Visit>
void ForEachOfKind(int kind, Visit visit) {
  for (VrObject* object = FirstObject(); object; object = object->next) {
    for (VrRecord* record = object->object.chains[kind]; record; record = record->next) {
      // Records of another kind are skipped silently; CheckJunctionChains and CheckChainKinds
      // report those. The next pointer is read after the visit, so a visitor must not unlink or
      // free its record.
      if (VrKind(record) == kind) visit(record);
    }
  }
}

void CheckBlob(VrRecord* blob) {
  const int n = ReferenceCount(blob);
  // Rounds up to whole continuation records: one reference more than the inline places needs 1
  // record, a further kVrContinuationRefs - 1 still need 1, and the next one needs 2.
  const int needed =
      n > kVrBlobInlineRefs
          ? (n - kVrBlobInlineRefs + kVrContinuationRefs - 1) / kVrContinuationRefs
          : 0;
  // Points at the pointer to the next record rather than at the record, so that after the loop it
  // names the place where the list has to end.
  VrContinuation** pointerAfter = &blob->junction.continuation;
  for (int k = 0; k < needed; ++k) {
    if (!*pointerAfter) {
      Finding("DBG: blob 0x%lx has insufficient continue records\n", Low32(blob));
      // Stopping here keeps each reference in the missing records from being reported as a null
      // link as well.
      return;
    }
    pointerAfter = &(*pointerAfter)->next;
  }
  for (int i = 0; i < n; ++i) CheckReference(blob, i);
  // True when place n still lies in the storage that n references need. If they fill the last
  // record exactly, place n would be in a further record, and the surplus record test below covers
  // that case.
  const bool placeInside = n < kVrBlobInlineRefs || (n - kVrBlobInlineRefs) % kVrContinuationRefs;
  if (placeInside) {
    VrRecord** place = BlobPlace(blob, n);
    if (place && *place) {
      Finding("DBG: blob 0x%lx has too many links 0x%lx\n", Low32(blob), Low32(*place));
    }
  }
  // Anything after the last needed record is a finding, even if it holds no references; only the
  // first surplus record is named.
  if (*pointerAfter) {
    Finding("DBG: blob 0x%lx has too many continue records 0x%lx\n", Low32(blob),
            Low32(*pointerAfter));
  }
}

void CheckJunctionChains() {
  for (VrObject* object = FirstObject(); object; object = object->next) {
    for (VrRecord* r = object->object.chains[kVrBlob]; r; r = r->next) {
      if (VrKind(r) != kVrBlob) {
        Finding("DBG: record 0x%lx in blob chain has wrong type\n", Low32(r));
        // A record of the wrong kind is not examined further, because its junction fields could
        // not be trusted, but the walk goes on along its next pointer.
        continue;
      }
      CheckFields(r);
      CheckBlob(r);
    }
    for (VrRecord* r = object->object.chains[kVrNode]; r; r = r->next) {
      if (VrKind(r) != kVrNode) {
        Finding("DBG: record 0x%lx in node chain has wrong type\n", Low32(r));
        continue;
      }
      CheckFields(r);
      CheckReference(r, 0);
      CheckReference(r, 1);
    }
  }
}

bool IsLinkChainKind(int kind) { return kind >= kVrLine && kind <= kVrJoinedCircle; }

void CheckChainKinds() {
  for (VrObject* object = FirstObject(); object; object = object->next) {
    for (int kind = kVrLine; kind < kVrChainCount; ++kind) {
      // Blob and node chains are handled by CheckJunctionChains. Kinds that are neither links,
      // crossovers nor connectors are passed over.
      if (!(IsLinkChainKind(kind) || kind == kVrCrossover || kind == kVrConnector)) continue;
      for (VrRecord* r = object->object.chains[kind]; r; r = r->next) {
        if (VrKind(r) != kind) {
          Finding("DBG: record 0x%lx in line chain #%d has wrong type\n", Low32(r), kind);
        }
      }
    }
  }
}

// A link's end must be a junction, and the junction must reference it the right number of times.
bool CheckEndJunction(VrRecord* link, VrRecord* junction, const char* nullText,
                      const char* wrongText) {
  // The first text is formatted with the link's address alone and the second with link and
  // junction, so the two cannot be exchanged.
  if (!junction) {
    Finding(nullText, Low32(link));
    return false;
  }
  if (!VrIsJunction(junction)) {
    Finding(wrongText, Low32(link), Low32(junction));
    return false;
  }
  // Bad fields in the junction give their own findings but do not change the answer: true means
  // only that the pointer names a junction whose references may be counted.
  CheckFields(junction);
  return true;
}

void CheckLink(VrRecord* link) {
  VrRecord* start = link->link.start_junction;
  VrRecord* end = link->link.end_junction;
  const bool startOk = CheckEndJunction(link, start, "DBG: link 0x%lx points to null start junction\n",
                                        "DBG: link 0x%lx points to start junction 0x%lx of wrong type\n");
  const bool endOk = CheckEndJunction(link, end, "DBG: link 0x%lx points to null end junction\n",
                                      "DBG: link 0x%lx points to end junction 0x%lx of wrong type\n");
  // Other kinds, such as joined lines and connectors, need valid end junctions, but their
  // references are not counted.
  if (!KindIn(link, {kVrLine, kVrStroke, kVrArc, kVrCurve, kVrCircle})) return;
  const bool strict = strictness <= kLooseStrictness;
  if (start == end) {
    if (!startOk) return;
    // A closed link needs one reference for each end: 1 is too few, 2 is right, and 3 is a finding
    // only at levels up to 214.
    const int times = Occurrences(start, link);
    if (times < 2) {
      Finding("DBG: junction 0x%lx does not point to link 0x%lx enough times\n", Low32(start),
              Low32(link));
    } else if (strict && times >= 3) {
      Finding("DBG: junction 0x%lx points to link 0x%lx too many times\n", Low32(start),
              Low32(link));
    }
    return;
  }
  // Each end is judged by itself, so a bad junction at one end does not hide a missing reference
  // at the other. One reference is required; a second one passes at level 350 but not at level
  // 214.
  for (auto [junction, valid] : {std::pair{start, startOk}, std::pair{end, endOk}}) {
    if (!valid) continue;
    const int times = Occurrences(junction, link);
    if (times < 1) {
      Finding("DBG: junction 0x%lx does not point back to link 0x%lx\n", Low32(junction),
              Low32(link));
    } else if (strict && times > 1) {
      Finding("DBG: junction 0x%lx points to link 0x%lx too many times\n", Low32(junction),
              Low32(link));
    }
  }
}

// Link 1 or 2 of a crossover: a line or joined line.
void CheckCrossoverLink(VrRecord* crossover, VrRecord* link, int number) {
  if (!link) {
    Finding("DBG: crossover 0x%lx points to null link%d\n", Low32(crossover), number);
  } else if (!KindIn(link, {kVrLine, kVrJoinedLine})) {
    Finding("DBG: crossover 0x%lx points to link%d 0x%lx of wrong type\n", Low32(crossover),
            number, Low32(link));
  } else {
    CheckFields(link);
  }
}

// Node 1 or 2 of a crossover: the intvec's end node that also holds link 1 or 2 (or the curve
// that the link ends).
void CheckCrossoverNode(VrRecord* intvec, VrRecord* node, VrRecord* link, int number) {
  if (!node) {
    Finding("DBG: intvec 0x%lx points to null node%d\n", Low32(intvec), number);
    return;
  }
  if (VrKind(node) != kVrNode) {
    Finding("DBG: intvec 0x%lx points to node%d 0x%lx of wrong type\n", Low32(intvec), number,
            Low32(node));
    return;
  }
  CheckFields(node);
  // The caller passes null when the link itself was faulty, which skips this test but not the one
  // for the intvec.
  if (link) {
    VrRecord* held = link;
    // A line that runs into a curve stores the curve in its start junction field, the same rule
    // CheckCurveEnd enforces. The node then refers to the curve instead of the line, so the curve
    // is what must be found there.
    VrRecord* curve = link->link.start_junction;
    if (curve && VrKind(curve) == kVrCurve) held = curve;
    if (!Occurrences(node, held)) {
      Finding("DBG: node%d 0x%lx does not point to link%d 0x%lx\n", number, Low32(node), number,
              Low32(link));
    }
  }
  if (!Occurrences(node, intvec)) {
    Finding("DBG: node%d 0x%lx does not point to intvec 0x%lx\n", number, Low32(node),
            Low32(intvec));
  }
  CheckNodeBackLinks(node);
}

void CheckCrossover(VrRecord* crossover) {
  VrRecord* link1 = crossover->crossover.link1;
  VrRecord* link2 = crossover->crossover.link2;
  CheckCrossoverLink(crossover, link1, 1);
  CheckCrossoverLink(crossover, link2, 2);
  // The kind is tested again because CheckCrossoverLink reports findings but returns nothing; a
  // faulty link is then handed on as null.
  const bool link1Ok = link1 && KindIn(link1, {kVrLine, kVrJoinedLine});
  const bool link2Ok = link2 && KindIn(link2, {kVrLine, kVrJoinedLine});
  VrRecord* intvec = crossover->crossover.intvec;
  bool intvecOk = false;
  if (!intvec) {
    Finding("DBG: crossover 0x%lx points to null intvec\n", Low32(crossover));
  } else if (VrKind(intvec) != kVrLine) {
    Finding("DBG: crossover 0x%lx points to intvec 0x%lx of wrong type\n", Low32(crossover),
            Low32(intvec));
  } else {
    CheckFields(intvec);
    intvecOk = true;
  }
  VrRecord* blob = crossover->crossover.blob;
  if (!blob) {
    Finding("DBG: crossover 0x%lx points to null blob\n", Low32(crossover));
  } else if (VrKind(blob) != kVrBlob) {
    Finding("DBG: crossover 0x%lx points to blob 0x%lx of wrong type\n", Low32(crossover),
            Low32(blob));
  } else if (!Occurrences(blob, crossover)) {
    Finding("DBG: blob 0x%lx does not point back to crossover 0x%lx\n", Low32(blob),
            Low32(crossover));
  } else {
    CheckBlobBackLinks(blob);
  }
  // The two nodes are reached through the intvec's ends, so without a valid intvec there is
  // nothing more to follow. Link 1 belongs to its start and link 2 to its end.
  if (!intvecOk) return;
  CheckCrossoverNode(intvec, intvec->link.start_junction, link1Ok ? link1 : nullptr, 1);
  CheckCrossoverNode(intvec, intvec->link.end_junction, link2Ok ? link2 : nullptr, 2);
}

void CheckCurveEnd(VrRecord* curve, VrRecord* line, VrRecord* junction, int number) {
  if (!line) {
    Finding("DBG: curve 0x%lx points to null line%d\n", Low32(curve), number);
    return;
  }
  if (VrKind(line) != kVrLine) {
    Finding("DBG: curve 0x%lx points to line%d 0x%lx of wrong type\n", Low32(curve), number,
            Low32(line));
    return;
  }
  // The line next to a curve has the curve as its start and shares its end with the curve, so both
  // must name the same junction on that side. The two tests are independent and can both report.
  if (line->link.start_junction != curve) {
    Finding("DBG: curve line%d 0x%lx does not point back to curve 0x%lx\n", number, Low32(line),
            Low32(curve));
  }
  if (line->link.end_junction != junction) {
    Finding("DBG: curve 0x%lx and line%d 0x%lx do not point to same junction\n", Low32(curve),
            number, Low32(line));
  }
  CheckFields(line);
}

// Walks a polyline or linestyle ring member-count steps from its first listlink.
void CheckRing(VrRecord* ring, const char* name, std::initializer_list<int> memberKinds,
               bool linestyle) {
  VrListlink* first = ring->link.first_link;
  if (!first) {
    Finding("DBG: %s 0x%lx has null listlink\n", name, Low32(ring));
    return;
  }
  VrListlink* link = first;
  // The stored count bounds the walk, so it ends even if the listlinks never lead back to the
  // first one.
  const int count = ring->link.member_count;
  for (int step = 0; step < count; ++step) {
    if (!link) {
      Finding("DBG: %s 0x%lx has null listlink\n", name, Low32(ring));
      return;
    }
    if (step > 0 && link == first) break;  // back too early
    VrRecord* member = link->member;
    if (!member) {
      Finding("DBG: %s 0x%lx has listlink 0x%lx pointing to null member\n", name, Low32(ring),
              Low32(link));
    } else if (!KindIn(member, memberKinds)) {
      Finding("DBG: %s 0x%lx has member 0x%lx of wrong type\n", name, Low32(ring), Low32(member));
    } else if ((linestyle ? member->link.linestyle_owner : member->link.polyline_owner) != ring) {
      Finding("DBG: %s 0x%lx has member 0x%lx that does not show %s as owner\n", name,
              Low32(ring), Low32(member), name);
    }
    // Only linestyle rings are tested for matching previous pointers. A null next passes here and
    // is reported by the next step or by the test after the loop.
    if (linestyle && link->next && link->next->previous != link) {
      Finding("DBG: %s 0x%lx has invalid listlink chain \n", name, Low32(ring));
      return;
    }
    link = link->next;
  }
  // After all steps the walk must stand on the first listlink again. With a count of 3 and a ring
  // of 4 it stands on the fourth, which is a finding; a null after the last step is one too.
  if (link != first) Finding("DBG: %s 0x%lx has invalid listlink chain \n", name, Low32(ring));
}

void CheckLinksAndStructures() {
  // This relies on the link kinds being numbered without a break from kVrLine to kVrJoinedCircle.
  for (int kind = kVrLine; kind <= kVrJoinedCircle; ++kind) ForEachOfKind(kind, CheckLink);
  ForEachOfKind(kVrConnector, CheckLink);
  ForEachOfKind(kVrCrossover, CheckCrossover);
  ForEachOfKind(kVrCurve, [](VrRecord* curve) {
    CheckCurveEnd(curve, curve->link.line1, curve->link.start_junction, 1);
    CheckCurveEnd(curve, curve->link.line2, curve->link.end_junction, 2);
  });
  ForEachOfKind(kVrPolyline, [](VrRecord* ring) {
    CheckRing(ring, "polyline", {kVrLine, kVrCurve, kVrJoinedLine, kVrConnector}, false);
  });
  ForEachOfKind(kVrLinestyle, [](VrRecord* ring) {
    CheckRing(ring, "linestyle", {kVrLine, kVrCurve, kVrJoinedLine, kVrPolyline}, true);
  });
}

// Previous links of the object list and of every chain; the first break ends the check.
bool ChainsIntact() {
  // The first object and the first record of each chain must have a null previous pointer. A list
  // that runs back into itself is caught too: the record reached twice has one previous field,
  // which cannot match both predecessors. So this walk ends, and once it succeeds the later walks
  // along next end as well.
  VrObject* before = nullptr;
  for (VrObject* object = FirstObject(); object; before = object, object = object->next) {
    if (object->previous != before) {
      Finding("DBG: object 0x%lx does not point to previous object 0x%lx\n", Low32(object),
              Low32(before));
      return false;
    }
    for (VrRecord* head : object->object.chains) {
      VrRecord* previous = nullptr;
      for (VrRecord* r = head; r; previous = r, r = r->next) {
        if (r->previous != previous) {
          Finding("DBG: element 0x%lx does not point to previous element 0x%lx\n", Low32(r),
                  Low32(previous));
          return false;
        }
      }
    }
  }
  return true;
}

void BackLinksOfAllJunctions() {
  ForEachOfKind(kVrBlob, CheckBlobBackLinks);
  ForEachOfKind(kVrNode, CheckNodeBackLinks);
}

bool Active() { return errorSite.record != nullptr; }

}  // namespace

ErrorSiteRecord VrErrorSite() { return errorSite; }
// Setting a site with a null record leaves the checks switched off, just as clearing it does.
void VrSetErrorSite(int site, VrRecord* record) { errorSite = {site, record}; }
void VrClearErrorSite() { errorSite = {0, nullptr}; }

VrRecord* DBG_Get_topo_ref(VrRecord* junction, int i) {
  switch (VrKind(junction)) {
    case kVrBlob: {
      // An index outside the count gives null, the same answer as an empty place, so a caller that
      // must tell them apart has to keep within ReferenceCount.
      if (i < 0 || i >= junction->junction.topo_count) return nullptr;
      VrRecord** place = BlobPlace(junction, i);
      return place ? *place : nullptr;
    }
    case kVrNode:
      return i == 0 || i == 1 ? junction->junction.refs[i] : nullptr;
    default:
      Err_Rtn("Error: DBG_Get_topo_ref(): default case", 57);
      return nullptr;
  }
}

// The answer 1 means no finding, but also that nothing was checked because no error site is set.
int DBG_check_chains() {
  if (!Active()) return 1;
  ok = 1;
  ChainsIntact();
  return ok;
}

int DBG_check_back_links() {
  if (!Active()) return 1;
  ok = 1;
  BackLinksOfAllJunctions();
  return ok;
}

int DBG_vr_check(int level) {
  if (!Active()) return 1;
  ok = 1;
  strictness = level;
  // The passes below follow next pointers without testing them, so a broken chain ends the check
  // here.
  if (!ChainsIntact()) return ok;
  CheckJunctionChains();
  BackLinksOfAllJunctions();
  // Runs only when nothing has been found so far. The last pass runs in either case, since it
  // skips records whose kind does not fit their chain.
  if (ok) CheckChainKinds();
  CheckLinksAndStructures();
  return ok;
}

int DBG_vr_data_consistent_level(VrDatabaseHandle* handle, int level) {
  if (!Active() || !handle->first_object) return 1;
  // Both current objects are saved before the switch and restored after the check. There is no
  // return in between, and a new one there would leave the caller working on the wrong database.
  VrObject* savedFirst = FirstObject();
  VrObject* savedWork = V_Get_work_object();
  V_Set_first_object(handle->first_object);
  V_Set_work_object(handle->first_object);
  const int answer = DBG_vr_check(level);
  V_Set_first_object(savedFirst);
  V_Set_work_object(savedWork);
  return answer;
}

int DBG_vr_data_consistent(const char*, int, VrDatabaseHandle* handle) {
  // The level is 350 or 351, above 214 either way, so surplus references are tolerated. The handle
  // is read before the checks are known to be on, so it must not be null even when they are off.
  const int answer =
      DBG_vr_data_consistent_level(handle, 350 + (handle->junctions_processed ? 1 : 0));
  if (!answer) {
    Err_Log(kSource, __LINE__, kErrWarning, kErrCodeInternal,
            "Error found in call to DBG_vr_data_consistent \nat indicated file and line", nullptr, 0);
  }
  return answer;
}

int DBG_stub() { return 1; }
