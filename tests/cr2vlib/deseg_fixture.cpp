/*
 * Builds small vector databases by hand and reports on them as text. Each factory method creates a
 * record, fills in its geometry, wires it to its junctions or members, and finally links it into
 * the database; the private lines and nodes inside curves and crossovers skip that last step.
 * Straight and arc links are first drawn as pixels, whose regression sums then supply the default
 * weight and, for straight ones, the mid point and direction. Junctions must exist before their
 * links, and links before the rings, crossovers and compounds made from them. The dump and the
 * problem report label records in the same order, so their labels agree while the database is
 * unchanged.
 */
#include "tests/cr2vlib/deseg_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "raster/cr2vlib/consistency_checks.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/record_names.h"
#include "raster/cr2vlib/regression_accumulators.h"
#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/ogmm.h"

namespace {

// Records the link at one of its junctions. A null junction is skipped, a blob takes the reference
// through the record layer, and a node uses the first free one of its two slots. A third link at a
// node fails the test without stopping it, and is not recorded there.
void Reference(VrRecord* junction, VrRecord* link) {
  if (!junction) return;
  if (VrKind(junction) == kVrBlob) {
    V_Add_topo_ref(junction, link);
    return;
  }
  VrRecord** refs = junction->junction.refs;
  if (refs[0] && refs[1]) {
    ADD_FAILURE() << "a node holds two references; use a blob";
    return;
  }
  (refs[0] ? refs[1] : refs[0]) = link;
}

// Takes the first free slot, so the order in which compounds are made over a piece is the order of
// its owners. Full slots fail the test and leave the piece as it was.
void AddOwner(VrRecord* piece, VrRecord* owner) {
  for (VrRecord*& slot : piece->link.owners) {
    if (!slot) {
      slot = owner;
      return;
    }
  }
  ADD_FAILURE() << "owner slots full";
}

// The weight is capped before it is narrowed to 16 bits, so a large count ends at kVrWeightCap and
// does not wrap to a small number.
void SetLook(VrRecord* record, DesegLinkLook look, std::size_t drawn) {
  record->width = static_cast<std::uint16_t>(look.width);
  const std::size_t weight = look.weight ? static_cast<std::size_t>(look.weight) : drawn;
  record->weight = static_cast<std::uint16_t>(std::min<std::size_t>(weight, kVrWeightCap));
}

// Reads the regression sums, so these must be complete before the call; the mid point and
// direction are overwritten.
void FitStraight(VrRecord* line) {
  VrLineFit fit{};
  V_Fit_line_regres(line->link.regression, 0, &fit);
  line->link.mid_x = fit.center_x;
  line->link.mid_y = fit.center_y;
  line->link.dir_x = fit.dir_x;
  line->link.dir_y = fit.dir_y;
}

// A straight record between two points, not linked anywhere.
VrRecord* PrivateLine(DesegPoint start, DesegPoint end) {
  VrRecord* line = V_Create_record(kVrLine);
  line->link.start_x = start.x;
  line->link.start_y = start.y;
  line->link.end_x = end.x;
  line->link.end_y = end.y;
  const std::vector<DesegPoint> pixels = SegmentPixels(start, end);
  line->link.regression = RegresOf(pixels);
  SetLook(line, {}, pixels.size());
  FitStraight(line);
  return line;
}

// The table is indexed by kind number, so its order must follow the kind constants: 6 is the
// circle and 10 the joined circle. The mask keeps the index inside the 16 entries.
const char* KindName(int kind) {
  static const char* const names[] = {"blob",   "line",        "stroke",    "arc",
                                      "curve",  "joined-line", "circle",    "joined-stroke",
                                      "joined-arc", "polyline", "joined-circle", "linestyle",
                                      "node",   "crossover",   "connector", "object"};
  return names[kind & 15];
}

// Turns a record into its label. A null record gives "-", and one that has no label gives "?" and
// its address, so a stray pointer can still be printed without being read.
struct Labels {
  std::map<const VrRecord*, std::string> names;
  std::string operator()(const VrRecord* record) const {
    if (!record) return "-";
    auto found = names.find(record);
    if (found != names.end()) return found->second;
    char text[32];
    std::snprintf(text, sizeof text, "?%p", static_cast<const void*>(record));
    return text;
  }
};

Labels LabelsOf(const std::vector<VrRecord*>& records) {
  Labels labels;
  int next = 1;
  // A record that turns up twice keeps its first label and uses up no further number.
  for (VrRecord* record : records)
    if (!labels.names.count(record)) labels.names[record] = "R" + std::to_string(next++);
  return labels;
}

}  // namespace

// Takes one step per pixel along the longer axis, with both ends included, and rounds the other
// axis. From (0,0) to (4,2) there are 4 steps, giving (0,0), (1,1), (2,1), (3,2), (4,2). Equal
// ends give zero steps and a single pixel; the test on steps avoids dividing by zero.
std::vector<DesegPoint> SegmentPixels(DesegPoint from, DesegPoint to) {
  const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
  std::vector<DesegPoint> pixels;
  for (int i = 0; i <= steps; ++i) {
    const double t = steps ? static_cast<double>(i) / steps : 0.0;
    pixels.push_back({static_cast<int>(std::lround(from.x + t * (to.x - from.x))),
                      static_cast<int>(std::lround(from.y + t * (to.y - from.y)))});
  }
  return pixels;
}

std::vector<DesegPoint> ArcPixels(int cx, int cy, int radius, DesegPoint from, DesegPoint to,
                                  bool full) {
  // Angles are measured in picture coordinates, where y grows downwards. From (40,40) to (80,40)
  // about (60,40) the start angle is pi and the end angle 0, so the sweep is pi and passes through
  // (60,60). Equal ends give a difference of 0, which the loop turns into a full turn.
  const double start = std::atan2(from.y - cy, from.x - cx);
  double end = std::atan2(to.y - cy, to.x - cx);
  // The sweep runs towards decreasing angle.
  double sweep = start - end;
  while (sweep <= 0) sweep += 2 * M_PI;
  if (full) sweep = 2 * M_PI;
  // The arc length in pixels, rounded up, so that neighbouring samples are at most one pixel
  // apart: a half circle of radius 20 is 62.8 long and takes 63 steps. At least one step is kept
  // because the loop divides by this number.
  const int steps = std::max(1, static_cast<int>(std::ceil(sweep * radius)));
  std::vector<DesegPoint> pixels;
  for (int i = 0; i <= steps; ++i) {
    const double a = start - sweep * i / steps;
    DesegPoint p{static_cast<int>(std::lround(cx + radius * std::cos(a))),
                 static_cast<int>(std::lround(cy + radius * std::sin(a)))};
    // Neighbouring samples can round to the same pixel, which would then count twice in the sums.
    // The comparison is with the previous pixel alone, so a full circle may end on the pixel it
    // started from.
    if (pixels.empty() || p.x != pixels.back().x || p.y != pixels.back().y) pixels.push_back(p);
  }
  return pixels;
}

// Coordinates are narrowed to 16 bits, so they must lie between 0 and 65535.
regres* RegresOf(const std::vector<DesegPoint>& pixels) {
  regres* accumulator = V_Create_regres();
  for (const DesegPoint& p : pixels)
    V_Add_point_regres(accumulator, static_cast<std::uint16_t>(p.x),
                       static_cast<std::uint16_t>(p.y));
  return accumulator;
}

DesegDatabase::DesegDatabase() {
  object_ = V_Create_record(kVrObject);
  V_Set_first_object(object_);
  V_Set_work_object(object_);
}

VrRecord* DesegDatabase::Node(int x, int y) {
  VrRecord* node = V_Create_record(kVrNode);
  node->junction.center_x = x;
  node->junction.center_y = y;
  node->width = 10;
  V_Link_record(node);
  return node;
}

VrRecord* DesegDatabase::Blob(int x, int y) {
  VrRecord* blob = V_Create_record(kVrBlob);
  blob->junction.center_x = x;
  blob->junction.center_y = y;
  blob->width = 10;
  V_Link_record(blob);
  return blob;
}

VrRecord* DesegDatabase::Line(VrRecord* a, VrRecord* b, DesegLinkLook look, int kind) {
  return LineAt(a, b, {a->junction.center_x, a->junction.center_y},
                {b->junction.center_x, b->junction.center_y}, look, kind);
}

VrRecord* DesegDatabase::LineAt(VrRecord* a, VrRecord* b, DesegPoint start, DesegPoint end,
                                DesegLinkLook look, int kind) {
  VrRecord* line = PrivateLine(start, end);
  // Replaces the whole flags word, turning the plain line into the wanted kind. This comes before
  // V_Link_record because the object keeps its chains by kind.
  line->flags = static_cast<std::uint16_t>(kind << kVrKindShift);
  // Sets width and weight again, now from the caller's look; n is the number of pixels drawn.
  SetLook(line, look, line->link.regression->n);
  line->link.start_junction = a;
  line->link.end_junction = b;
  Reference(a, line);
  Reference(b, line);
  V_Link_record(line);
  return line;
}

VrRecord* DesegDatabase::Arc(VrRecord* a, VrRecord* b, int cx, int cy, int radius,
                             DesegLinkLook look, int kind) {
  const bool full = kind == kVrCircle || kind == kVrJoinedCircle;
  // A full circle ignores the second junction. Its one junction is then referenced twice below,
  // which fills both slots when it is a node.
  if (full) b = a;
  VrRecord* arc = V_Create_record(kind);
  arc->link.start_junction = a;
  arc->link.end_junction = b;
  arc->link.start_x = a->junction.center_x;
  arc->link.start_y = a->junction.center_y;
  arc->link.end_x = b->junction.center_x;
  arc->link.end_y = b->junction.center_y;
  arc->link.center_x = cx;
  arc->link.center_y = cy;
  arc->link.radius = radius;
  // The stored end points are the junction centres, but the pixels are taken on the circle itself,
  // so the two can differ slightly when a centre is not exactly at the radius.
  const std::vector<DesegPoint> pixels =
      ArcPixels(cx, cy, radius, {arc->link.start_x, arc->link.start_y},
                {arc->link.end_x, arc->link.end_y}, full);
  arc->link.regression = RegresOf(pixels);
  SetLook(arc, look, pixels.size());
  Reference(a, arc);
  Reference(b, arc);
  V_Link_record(arc);
  return arc;
}

// Needs at least two points, because the end lines read the second and the last but one. No
// regression sums are made for the curve itself; its default weight is the number of points.
VrRecord* DesegDatabase::Curve(VrRecord* a, VrRecord* b, const std::vector<DesegPoint>& points,
                               DesegLinkLook look) {
  VrRecord* curve = V_Create_record(kVrCurve);
  VrLinkBody& body = curve->link;
  body.start_junction = a;
  body.end_junction = b;
  body.start_x = points.front().x;
  body.start_y = points.front().y;
  body.end_x = points.back().x;
  body.end_y = points.back().y;
  body.point_count = static_cast<std::int32_t>(points.size());
  // Points are stored in blocks of kVrBlockPoints. place is the pointer that must receive the next
  // block: first the one in the curve, later the next field of the block before. The first block's
  // back pointer names the curve itself.
  VrPointBlock** place = &body.point_blocks;
  VrPointBlock* previous = nullptr;
  for (std::size_t i = 0; i < points.size(); i += kVrBlockPoints) {
    auto* block = static_cast<VrPointBlock*>(JOV_callocOGMM(1, sizeof(VrPointBlock)));
    block->previous = previous ? static_cast<void*>(previous) : static_cast<void*>(curve);
    for (std::size_t j = i; j < points.size() && j < i + kVrBlockPoints; ++j)
      block->points[j - i] = VrPackPoint(static_cast<std::uint16_t>(points[j].x),
                                         static_cast<std::uint16_t>(points[j].y));
    *place = block;
    place = &block->next;
    previous = block;
  }
  const std::size_t n = points.size();
  // Both end lines run outwards, from the neighbouring point to the end of the curve, so each has
  // the curve as its start and the junction as its end. The junctions get no reference to them.
  body.line1 = PrivateLine(points[1], points[0]);
  body.line2 = PrivateLine(points[n - 2], points[n - 1]);
  body.line1->link.start_junction = curve;
  body.line1->link.end_junction = a;
  body.line2->link.start_junction = curve;
  body.line2->link.end_junction = b;
  SetLook(curve, look, n);
  Reference(a, curve);
  Reference(b, curve);
  V_Link_record(curve);
  return curve;
}

VrRecord* DesegDatabase::Polyline(const std::vector<std::pair<VrRecord*, bool>>& members) {
  return Ring(kVrPolyline, members);
}

VrRecord* DesegDatabase::Linestyle(const std::vector<std::pair<VrRecord*, bool>>& members) {
  return Ring(kVrLinestyle, members);
}

// Shared by both ring kinds. The list must not be empty, and a member should be in one ring at a
// time, since a second ring would overwrite its member_link. The junctions at the ends are named
// by the ring but get no reference to it.
VrRecord* DesegDatabase::Ring(int kind, const std::vector<std::pair<VrRecord*, bool>>& members) {
  VrRecord* ring = V_Create_record(kind);
  VrListlink* first = nullptr;
  VrListlink* last = nullptr;
  for (const auto& [member, forwards] : members) {
    VrListlink* link = V_Create_listlink();
    link->member = member;
    link->flags = forwards ? 1u : 0u;
    member->link.member_link = link;
    (kind == kVrPolyline ? member->link.polyline_owner : member->link.linestyle_owner) = ring;
    member->flags |= kVrMarkMember;
    if (!first) first = link;
    if (last) {
      last->next = link;
      link->previous = last;
    }
    last = link;
  }
  // Closes the list into a circle in both directions; with a single member its link points to
  // itself.
  first->previous = last;
  last->next = first;
  ring->link.first_link = first;
  ring->link.member_count = static_cast<std::int32_t>(members.size());
  // A member that runs backwards is entered at its end. If the first member goes from A to B but
  // is marked as not forwards, the ring starts at B.
  const auto& [head, headForwards] = members.front();
  const auto& [tail, tailForwards] = members.back();
  ring->link.start_junction = headForwards ? head->link.start_junction : head->link.end_junction;
  ring->link.start_x = headForwards ? head->link.start_x : head->link.end_x;
  ring->link.start_y = headForwards ? head->link.start_y : head->link.end_y;
  ring->link.end_junction = tailForwards ? tail->link.end_junction : tail->link.start_junction;
  ring->link.end_x = tailForwards ? tail->link.end_x : tail->link.start_x;
  ring->link.end_y = tailForwards ? tail->link.end_y : tail->link.start_y;
  ring->width = head->width;
  V_Link_record(ring);
  return ring;
}

// Both links must end at the blob. An end that is not the link's start is taken to be its end,
// without a further check.
VrRecord* DesegDatabase::Crossover(VrRecord* blob, VrRecord* link1, VrRecord* link2) {
  VrRecord* crossover = V_Create_record(kVrCrossover);
  VrRecord* links[2] = {link1, link2};
  VrRecord* nodes[2] = {};
  DesegPoint at[2] = {};
  for (int i = 0; i < 2; ++i) {
    VrLinkBody& body = links[i]->link;
    const bool atStart = body.start_junction == blob;
    // The node goes where the link really stops, which need not be the centre of the blob.
    at[i] = atStart ? DesegPoint{body.start_x, body.start_y} : DesegPoint{body.end_x, body.end_y};
    nodes[i] = V_Create_record(kVrNode);
    nodes[i]->junction.center_x = at[i].x;
    nodes[i]->junction.center_y = at[i].y;
    nodes[i]->width = 10;
    // The first slot of the node holds the link and the second the private line that is made after
    // the loop.
    nodes[i]->junction.refs[0] = links[i];
    (atStart ? body.start_junction : body.end_junction) = nodes[i];
    V_Remove_topo_references(blob, links[i]);
  }
  VrRecord* intvec = PrivateLine(at[0], at[1]);
  intvec->link.start_junction = nodes[0];
  intvec->link.end_junction = nodes[1];
  nodes[0]->junction.refs[1] = intvec;
  nodes[1]->junction.refs[1] = intvec;
  crossover->crossover = {link1, intvec, link2, blob};
  crossover->width = 10;
  // Added twice, once for each link that was taken off the blob.
  V_Add_topo_ref(blob, crossover);
  V_Add_topo_ref(blob, crossover);
  V_Link_record(crossover);
  return crossover;
}

// The pieces must be given in order and run the same way, because the start comes from the first
// and the end from the last. They stay in the database, and the junctions keep naming the pieces
// and not the compound.
VrRecord* DesegDatabase::Compound(int kind, const std::vector<VrRecord*>& pieces) {
  VrRecord* compound = V_Create_record(kind);
  VrRecord* first = pieces.front();
  VrRecord* last = pieces.back();
  compound->link.start_junction = first->link.start_junction;
  compound->link.start_x = first->link.start_x;
  compound->link.start_y = first->link.start_y;
  compound->link.end_junction = last->link.end_junction;
  compound->link.end_x = last->link.end_x;
  compound->link.end_y = last->link.end_y;
  compound->link.regression = V_Create_regres();
  int weight = 0;
  for (VrRecord* piece : pieces) {
    // A pixel shared by two pieces counts in both: lines from x = 40 to 60 and 60 to 80 have 21
    // pixels each, so the sum holds 42.
    V_Add_regres(compound->link.regression, piece->link.regression, compound->link.regression);
    AddOwner(piece, compound);
    piece->flags |= kVrMarkMember;
    weight += piece->weight;
  }
  compound->width = first->width;
  compound->weight = static_cast<std::uint16_t>(std::min(weight, int{kVrWeightCap}));
  // The fit has to wait until the sums of all pieces are in. The other kinds copy the circle of
  // the first piece, so their pieces should lie on one circle.
  if (kind == kVrJoinedLine || kind == kVrJoinedStroke) {
    FitStraight(compound);
  } else {
    compound->link.center_x = first->link.center_x;
    compound->link.center_y = first->link.center_y;
    compound->link.radius = first->link.radius;
  }
  V_Link_record(compound);
  return compound;
}

std::vector<VrRecord*> ChainRecords(VrObject* object, int kind) {
  std::vector<VrRecord*> records;
  for (VrRecord* r = object->object.chains[kind]; r; r = r->next) records.push_back(r);
  return records;
}

// A loop link or a crossover is listed twice at its junction, once for each reference.
std::vector<VrRecord*> TopoReferences(VrRecord* junction) {
  std::vector<VrRecord*> refs;
  for (int i = 0; i < VrReferenceCount(junction); ++i) refs.push_back(V_Get_topo_ref(junction, i));
  return refs;
}

std::string DumpDatabase() {
  const std::vector<VrRecord*> records = VrLiveRecords();
  const Labels label = LabelsOf(records);
  std::ostringstream out;
  for (VrRecord* record : records) {
    const int kind = VrKind(record);
    out << label(record) << " " << KindName(kind) << " flags=0x" << std::hex << record->flags
        << std::dec << " width=" << record->width << " weight=" << record->weight
        << " work=" << record->work;
    if (kind == kVrObject) {
      out << "\n";
      continue;
    }
    if (kind == kVrBlob || kind == kVrNode) {
      out << " centre=(" << record->junction.center_x << "," << record->junction.center_y
          << ")";
      int pieces = 0;
      for (VrShape* shape = kind == kVrBlob ? record->junction.segments : nullptr; shape;
           shape = shape->next)
        ++pieces;
      if (pieces) out << " pieces=" << pieces;
    } else if (kind != kVrCrossover) {
      const VrLinkBody& b = record->link;
      out << " (" << b.start_x << "," << b.start_y << ")->(" << b.end_x << "," << b.end_y << ")";
      if (kind == kVrArc || kind == kVrCircle || kind == kVrJoinedArc ||
          kind == kVrJoinedCircle || kind == kVrStroke || kind == kVrJoinedStroke)
        out << " circle=(" << b.center_x << "," << b.center_y << " r" << b.radius << ")";
      if (kind == kVrLine || kind == kVrJoinedLine || kind == kVrConnector)
        out << " mid=(" << b.mid_x << "," << b.mid_y << ") dir=(" << b.dir_x << "," << b.dir_y
            << ")";
      // Curves and rings are built without regression sums, so the pointer can be null.
      if (b.regression) out << " n=" << b.regression->n;
    }
    for (const VrNamedRecord& named : VrNamedRecords(record))
      out << " " << named.field << "=" << label(named.record);
    out << "\n";
  }
  return out.str();
}

std::string DatabaseProblems(int strictness) {
  const Labels label = LabelsOf(VrLiveRecords());
  std::string problems;
  for (const VrDanglingName& name : VrDanglingNames())
    problems += label(name.record) + " (" + KindName(VrKind(name.record)) +
                ") names a record not in the database as " + name.field + "\n";
  // The walk follows every name, so it runs only on a database without dangling ones.
  if (!problems.empty()) return problems;
  // The check runs under an error site of its own, and the caller's site is put back afterwards,
  // so calling this in the middle of a test does not disturb what later errors report.
  const ErrorSiteRecord saved = VrErrorSite();
  VrSetErrorSite(1, V_Get_scan_state());
  // The walk prints its findings, so standard output is captured and becomes the result.
  // Googletest allows one capture at a time, so a caller must not be capturing already.
  testing::internal::CaptureStdout();
  DBG_vr_check(strictness);
  problems += testing::internal::GetCapturedStdout();
  VrSetErrorSite(saved.site, saved.record);
  return problems;
}
