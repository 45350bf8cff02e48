/*
 * Searches the scanned records for the point to snap to, with a SnapQuery carrying the best
 * candidate from one handler to the next. A handler picks records by kind mask, turns their
 * coordinates into pixels and offers points; the offers all end in Offer, which alone replaces the
 * best point. A query has to come from MakeSnapQuery first, because Offer compares against the
 * starting distance and the aperture set there. Handlers can then be called singly or through
 * r2vSnapDispatch, and their order decides between candidates at equal distance.
 */
#include "raster/cr2vlib/raster_object_snap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster/cr2vlib/topology_references.h"
#include "raster/picture/geometry/geo_circles.h"
#include "raster/picture/geometry/geo_lines.h"

namespace {

// Record coordinates and radii are divided by this to get pixels, so 2560 becomes 2.5.
constexpr double kPerPixel = 1024.0;
constexpr std::uint16_t kJunctionKinds = (1u << kVrBlob) | (1u << kVrNode);
constexpr std::uint16_t kSegmentKinds =
    (1u << kVrLine) | (1u << kVrStroke) | (1u << kVrJoinedLine) | (1u << kVrJoinedStroke);
constexpr std::uint16_t kArcKinds = (1u << kVrArc) | (1u << kVrJoinedArc);
constexpr std::uint16_t kCircleKinds = (1u << kVrCircle) | (1u << kVrJoinedCircle);

// reach is measured as the aperture's shape asks: the larger offset for the square, the
// distance for the circle.
void Offer(SnapQuery* query, double x, double y, std::int32_t kind, double reach,
           double distance) {
  // Both tests are strict and written negated, so a NaN is refused as well. An aperture of 0
  // accepts nothing, since reach is at least 0.
  if (!(reach < query->aperture) || !(distance < query->best_distance)) return;
  query->best_x = x;
  query->best_y = y;
  query->kind = kind;
  query->best_distance = distance;
}

// A link that starts or ends at the junction without owner, or whose owner has the junction as
// exactly one of its two ends.
bool EndsAtJunction(const VrRecord* link, const VrRecord* junction) {
  const VrRecord* owner = VrOwner(link, 0);
  if (owner == nullptr) return true;
  const bool atStart = owner->link.start_junction == junction;
  const bool atEnd = owner->link.end_junction == junction;
  // An owner closed on this junction gives true on both sides and counts as passing through, just
  // like one that touches it with neither end.
  return atStart != atEnd;
}

bool IsLineEnd(VrRecord* junction) {
  const int count = VrReferenceCount(junction);
  for (int i = 0; i < count; ++i) {
    const VrRecord* link = V_Get_topo_ref(junction, i);
    // One ending link is enough. Empty reference slots are skipped, and a junction without
    // references is no line end.
    if (link != nullptr && EndsAtJunction(link, junction)) return true;
  }
  return false;
}

// The mask has bit 1 << kind set for each wanted kind. A return inside visit leaves only that
// record, so the scan still runs on to its closing call.
template <typename Visit>
void ScanRecords(VrDatabaseHandle* handle, std::uint16_t mask, Visit visit) {
  vrStartRecordScan(handle, mask);
  for (VrRecord* r = vrNextRecord(); r != nullptr; r = vrNextRecord()) visit(r);
  vrEndRecordScan();
}

// The geometry functions answer the squared distance of the point they found.
void OfferNearest(SnapQuery* query, double squared, const geoPoint& point) {
  // The aperture and the best distance are plain pixels, so the root must be taken before
  // comparing: 9 becomes 3.
  const double distance = std::sqrt(squared);
  Offer(query, point.x, point.y, kSnapNearest, distance, distance);
}

}  // namespace

SnapQuery MakeSnapQuery(double pickX, double pickY, double aperture, std::int32_t mode) {
  SnapQuery q{};
  q.pick_x = pickX;
  q.pick_y = pickY;
  q.mode = mode;
  q.kind = 0;
  q.best_distance = std::numeric_limits<double>::max();
  // An aperture of 7.9 becomes 7, and a candidate at exactly 7 is already outside; anything below
  // 1 becomes 0 and finds nothing.
  q.aperture = std::trunc(aperture);
  return q;
}

void OfferSquareCandidate(SnapQuery* query, double x, double y, std::int32_t kind) {
  const double dx = x - query->pick_x;
  const double dy = y - query->pick_y;
  // The larger offset decides whether the point is inside, the true distance how it ranks. Offsets
  // 3 and 4 give reach 4 and distance 5: an aperture of 5 accepts this point here, while
  // OfferCircleCandidate would refuse it.
  Offer(query, x, y, kind, std::max(std::fabs(dx), std::fabs(dy)), std::hypot(dx, dy));
}

void OfferCircleCandidate(SnapQuery* query, double x, double y, std::int32_t kind) {
  const double distance = std::hypot(x - query->pick_x, y - query->pick_y);
  Offer(query, x, y, kind, distance, distance);
}

void r2vSnapEndPoints(VrDatabaseHandle* handle, SnapQuery* query) {
  ScanRecords(handle, kJunctionKinds, [&](VrRecord* junction) {
    if (!IsLineEnd(junction)) return;
    OfferSquareCandidate(query, junction->junction.center_x / kPerPixel,
                         junction->junction.center_y / kPerPixel, kSnapEndPoint);
  });
}

void r2vSnapJunctions(VrDatabaseHandle* handle, SnapQuery* query) {
  ScanRecords(handle, kJunctionKinds, [&](VrRecord* junction) {
    // Only blobs must show a second link; a node is offered whatever its count.
    if (VrKind(junction) == kVrBlob && junction->junction.topo_count <= 1) return;
    OfferSquareCandidate(query, junction->junction.center_x / kPerPixel,
                         junction->junction.center_y / kPerPixel, kSnapJunction);
  });
}

void r2vSnapNearest(VrDatabaseHandle* handle, SnapQuery* query) {
  const geoPoint pick{query->pick_x, query->pick_y};
  ScanRecords(handle, kSegmentKinds, [&](VrRecord* r) {
    const VrLinkBody& b = r->link;
    const geoLine segment{b.start_x / kPerPixel, b.start_y / kPerPixel, b.end_x / kPerPixel,
                          b.end_y / kPerPixel};
    geoPoint near{};
    const double squared = geoNearestPointOnSegment(&segment, &pick, &near);
    OfferNearest(query, squared, near);
  });
  ScanRecords(handle, kArcKinds, [&](VrRecord* r) {
    const VrLinkBody& b = r->link;
    const geoPoint centre{b.center_x / kPerPixel, b.center_y / kPerPixel};
    const geoPoint start{b.start_x / kPerPixel, b.start_y / kPerPixel};
    const geoPoint end{b.end_x / kPerPixel, b.end_y / kPerPixel};
    // The records run from start to end towards decreasing angles in pixel coordinates; the
    // arc record sweeps towards increasing ones, so it goes from the end to the start.
    geoArc arc{};
    arc.cx = centre.x;
    arc.cy = centre.y;
    arc.radius = b.radius / kPerPixel;
    // Exchanging the two angles would describe the remaining part of the circle instead of the
    // arc.
    arc.startAngle = geoDirectionAngle(&centre, &end);
    arc.endAngle = geoDirectionAngle(&centre, &start);
    geoPoint near{};
    const double squared = geoNearestPointOnArc(&arc, &pick, &near);
    OfferNearest(query, squared, near);
  });
  ScanRecords(handle, kCircleKinds, [&](VrRecord* r) {
    const VrLinkBody& b = r->link;
    const geoCircle circle{b.center_x / kPerPixel, b.center_y / kPerPixel, b.radius / kPerPixel};
    geoPoint near{};
    const double squared = geoNearestPointOnCircle(&circle, &pick, &near);
    OfferNearest(query, squared, near);
  });
}

void r2vSnapDispatch(VrDatabaseHandle* handle, SnapQuery* query) {
  // Entry i answers mode bit 1 << i, so the order must follow the kSnap constants: mode 5 runs end
  // points and nearest. End points go first, so at equal distance an end point keeps its place
  // against a nearest point.
  static constexpr SnapHandler kHandlers[] = {r2vSnapEndPoints, r2vSnapJunctions, r2vSnapNearest};
  for (int i = 0; i < 3; ++i) {
    if ((query->mode & (1 << i)) != 0) kHandlers[i](handle, query);
  }
}
