// The widths of a DXF file's polylines, which the DXF library reads past: per polyline in file
// order (light and old-style alike, in the ENTITIES and BLOCKS sections), its constant width and
// each vertex's start and end widths with the vertex's x to tie them to the vertex read.
#pragma once

#include <string>
#include <vector>

struct DxfVertexWidths {
  double x = 0;
  double startWidth = 0, endWidth = 0;
};

struct DxfPolylineWidths {
  double constantWidth = 0;  // light polylines (group 43)
  std::vector<DxfVertexWidths> vertices;
};

// The text must have passed CheckDxfGroups.
std::vector<DxfPolylineWidths> ReadDxfPolylineWidths(const std::string& text);
