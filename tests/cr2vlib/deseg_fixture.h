// Pixel-form vector databases made from a short description, for testing the passes that run
// after recognition without the vectoriser: junctions, links between them with their end points,
// widths and weights, and regression sums taken from the pixels of the drawn figure. Also a text
// dump of the current database for readable failures, and a check that runs the library's
// consistency walk and looks for records that name a record no longer in the database.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "raster/cr2vlib/vector_records.h"

struct DesegPoint {
  int x, y;
};

// Width in 1/5 pixel; a weight of 0 takes the number of drawn points.
struct DesegLinkLook {
  int width = 10;
  int weight = 0;
};

// One object that is the whole current database and the work object; records are made through
// the record layer and wired both ways. The object and what hangs on it go with the pooled heap.
class DesegDatabase {
 public:
  DesegDatabase();
  VrObject* object() const { return object_; }

  // A node holds exactly two references, a blob any number.
  VrRecord* Node(int x, int y);
  VrRecord* Blob(int x, int y);
  // Links are referenced by both their junctions (a loop twice by its one junction).
  // A straight link (line, stroke, joined line, connector) from junction a to junction b, its
  // ends at their centres, or at the points given; mid point and direction from the fit of its
  // drawn pixels.
  VrRecord* Line(VrRecord* a, VrRecord* b, DesegLinkLook look = {}, int kind = kVrLine);
  VrRecord* LineAt(VrRecord* a, VrRecord* b, DesegPoint start, DesegPoint end,
                   DesegLinkLook look = {}, int kind = kVrLine);
  // An arc-geometry link on the circle (cx, cy, radius) from a to b, drawn from the start towards
  // decreasing angle in pixel coordinates (counterclockwise as displayed). Full circles (kinds 6,
  // 10) start and end at a.
  VrRecord* Arc(VrRecord* a, VrRecord* b, int cx, int cy, int radius, DesegLinkLook look = {},
                int kind = kVrArc);
  // A curve through the points (first and last at the junctions), with its two private end
  // lines.
  VrRecord* Curve(VrRecord* a, VrRecord* b, const std::vector<DesegPoint>& points,
                  DesegLinkLook look = {});
  // A polyline ring of the members, each running forwards (start to end) or not.
  VrRecord* Polyline(const std::vector<std::pair<VrRecord*, bool>>& members);
  VrRecord* Linestyle(const std::vector<std::pair<VrRecord*, bool>>& members);
  // Two links ending at a blob become a crossover there: each link ends instead at a private
  // node of its own, and a private line joins the two nodes.
  VrRecord* Crossover(VrRecord* blob, VrRecord* link1, VrRecord* link2);
  // A joined record of the kind over its pieces, which are marked and owned by it.
  VrRecord* Compound(int kind, const std::vector<VrRecord*>& pieces);

 private:
  VrRecord* Ring(int kind, const std::vector<std::pair<VrRecord*, bool>>& members);
  VrObject* object_;
};

// Regression sums of the pixels of a segment and of an arc, as the vectoriser would leave them.
std::vector<DesegPoint> SegmentPixels(DesegPoint from, DesegPoint to);
std::vector<DesegPoint> ArcPixels(int cx, int cy, int radius, DesegPoint from, DesegPoint to,
                                  bool full);
regres* RegresOf(const std::vector<DesegPoint>& pixels);

// The records of one chain of the object, head first, and the topology references of a junction
// in order.
std::vector<VrRecord*> ChainRecords(VrObject* object, int kind);
std::vector<VrRecord*> TopoReferences(VrRecord* junction);

// Every record of the current database, chain by chain, with short labels (R1, R2, ...) in
// place of addresses.
std::string DumpDatabase();
// Empty when the consistency walk at the given strictness finds nothing and no record names a
// record outside the database; otherwise the findings, one a line.
std::string DatabaseProblems(int strictness = 350);
