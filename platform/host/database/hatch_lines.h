// The pattern lines of a hatch: what the host's explode makes of a hatch that is not filled
// solid. The boundary paths (polylines with bulges, and edges: lines, circular and elliptical
// arcs) are closed into polygons, and each line family of the pattern is cut to the inside of
// them (even-odd) and laid out in its dashes.
#pragma once

#include <string>
#include <vector>

#include "platform/host/database/dxf_group.h"

struct HatchSegment {
  double x1, y1, x2, y2;  // a dot when both ends are the same point
};

// The segments of the hatch given by its groups (angles in radians); false with the reason for a
// hatch without a pattern line or a closed boundary, or one whose pattern would make more than
// maxSegments segments.
bool HatchPatternSegments(const DxfGroupList& groups, std::vector<HatchSegment>& segments,
                          std::string& reason, std::size_t maxSegments = 200000);
