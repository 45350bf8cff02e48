/*
 * Scans DXF text as pairs of code and value lines and collects the vertex widths of polylines in
 * the ENTITIES and BLOCKS sections, in file order. Group 0 switches the current kind, and the
 * groups after it are read according to that kind. LWPOLYLINE holds its vertices itself, while
 * POLYLINE is followed by separate VERTEX records.
 */
#include "platform/host/database/dxf_polyline_widths.h"
#include "platform/numbers/classic_numbers.h"

#include <cstdlib>
#include <sstream>

namespace {

std::string Trim(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

}  // namespace

std::vector<DxfPolylineWidths> ReadDxfPolylineWidths(const std::string& text) {
  std::vector<DxfPolylineWidths> polylines;
  std::istringstream in(text);
  std::string codeLine, valueLine, section, kind;
  bool expectSectionName = false;
  // An old-style polyline's own start and end widths stand for vertices that give none.
  double defaultStart = 0, defaultEnd = 0;
  bool inOldPolyline = false;
  while (std::getline(in, codeLine) && std::getline(in, valueLine)) {
    const int code = std::atoi(Trim(codeLine).c_str());
    const std::string value = Trim(valueLine);
    if (code == 0) {
      if (value == "SECTION") expectSectionName = true;
      if (value == "ENDSEC") section.clear();
      // Elsewhere the kind is empty, so the groups there are passed over.
      kind = section == "ENTITIES" || section == "BLOCKS" ? value : std::string();
      if (kind == "LWPOLYLINE" || kind == "POLYLINE") {
        polylines.emplace_back();
        inOldPolyline = kind == "POLYLINE";
        defaultStart = defaultEnd = 0;
      } else if (kind == "VERTEX" && inOldPolyline) {
        // The vertex starts with the polyline's widths, and its own 40 and 41 overwrite them.
        // After a POLYLINE with 40 = 0.5, a vertex without a 40 starts at 0.5.
        polylines.back().vertices.push_back({0, defaultStart, defaultEnd});
      } else if (kind != "VERTEX") {
        // Any other record ends the polyline, so a stray VERTEX later is ignored.
        inOldPolyline = false;
      }
      continue;
    }
    if (expectSectionName && code == 2) {
      section = value;
      expectSectionName = false;
      continue;
    }
    const double number = ReadDecimal(value.c_str(), nullptr);
    if (kind == "LWPOLYLINE") {
      std::vector<DxfVertexWidths>& vertices = polylines.back().vertices;
      // Group 10 opens a vertex and later widths go to the newest: 10 = 5, 40 = 0.2, 41 = 0.4 give
      // {5, 0.2, 0.4}. Widths before the first vertex are ignored.
      if (code == 10) vertices.push_back({number, 0, 0});
      else if (code == 43) polylines.back().constantWidth = number;
      else if (code == 40 && !vertices.empty()) vertices.back().startWidth = number;
      else if (code == 41 && !vertices.empty()) vertices.back().endWidth = number;
    } else if (kind == "POLYLINE") {
      if (code == 40) defaultStart = number;
      else if (code == 41) defaultEnd = number;
    } else if (kind == "VERTEX" && inOldPolyline) {
      // A vertex exists here, because the group 0 that set this kind pushed one under the same
      // condition.
      DxfVertexWidths& vertex = polylines.back().vertices.back();
      if (code == 10) vertex.x = number;
      else if (code == 40) vertex.startWidth = number;
      else if (code == 41) vertex.endWidth = number;
    }
  }
  return polylines;
}
