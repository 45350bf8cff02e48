#include "raster/cr2vlib/cad_post_passes.h"

#include <cstdint>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/topology_references.h"

namespace {

constexpr int kFullTurn = 2147483647;
constexpr int kRightAngleLow = 477218589;   // 80 degrees
constexpr int kRightAngleHigh = 596523234;  // 100 degrees
constexpr std::uint16_t kSeen = 0x1;

int Wrapped(long long angle) {
  return static_cast<int>(angle < 0 ? angle + kFullTurn : angle);
}

}  // namespace

int JunctionLineAngles(VrRecord* bent, VrRecord* junction, VrRecord** line, int* angle) {
  const int cx = junction->junction.center_x;
  const int cy = junction->junction.center_y;
  const int towards = direction_angle(cx, cy, bent->link.mid_x, bent->link.mid_y);
  const int count = VrReferenceCount(junction);
  VrRecord* best = nullptr;
  int bestTurn = 0;
  int bestAngle = 0;
  for (int i = 0; i < count; ++i) {
    VrRecord* reference = V_Get_topo_ref(junction, i);
    if (!reference || VrKind(reference) != kVrLine) continue;
    bool far_is_end;
    if (reference->flags & kSeen) {
      far_is_end = true;
    } else {
      reference->flags |= kSeen;
      far_is_end = reference->link.start_junction == junction;
    }
    const VrLinkBody& l = reference->link;
    const int a = far_is_end ? direction_angle(cx, cy, l.end_x, l.end_y)
                             : direction_angle(cx, cy, l.start_x, l.start_y);
    const int turn = Wrapped(static_cast<long long>(a) - towards);
    if (!best || turn < bestTurn) {
      best = reference;
      bestTurn = turn;
      bestAngle = a;
    }
  }
  for (int i = 0; i < count; ++i) {
    VrRecord* reference = V_Get_topo_ref(junction, i);
    if (reference) reference->flags &= static_cast<std::uint16_t>(~kSeen);
  }
  if (!best) return 0;
  *line = best;
  *angle = bestAngle;
  return 1;
}

void Retype_right_angle_links() {
  V_Start_scan(1u << kVrStroke, 1);
  while (VrRecord* bent = V_Next_scan_record()) {
    VrRecord* start = bent->link.start_junction;
    VrRecord* end = bent->link.end_junction;
    if (!start || !end) continue;
    VrRecord* line;
    int startAngle, endAngle;
    if (!JunctionLineAngles(bent, start, &line, &startAngle)) continue;
    if (!JunctionLineAngles(bent, end, &line, &endAngle)) continue;
    const int between = Wrapped(static_cast<long long>(endAngle) - startAngle);
    if (between >= kRightAngleLow && between <= kRightAngleHigh) V_Change_record_type(bent, kVrArc);
  }
  V_End_scan();
}
