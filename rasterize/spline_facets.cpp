/*
 * Turns a spline into a chain of points whose chords stay near the curve. Build seeds a linked
 * list with nodes at the distinct knots, Refine walks it pair by pair and inserts midpoints until
 * AcceptInterval passes the interval, and GetPoints copies the result out, running Refine first
 * when it has not finished. The spline is kept as a plain pointer and evaluated again at each
 * split, so it must stay readable until refining ends.
 */
#include "rasterize/spline_facets.h"

#include <cmath>
#include <iterator>

#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/spline_evaluation.h"
#include "platform/host/editor/command_line.h"

bool FacetSpline::MakeNode(double parameter, Node& node) const {
  node.parameter = parameter;
  return SplinePointAndDerivative(*spline_, parameter, node.point, node.derivative) == Zcad::eOk;
}

bool FacetSpline::Build(const ZcDbSpline* spline, double tolerance, std::int32_t nodeLimit) {
  spline_ = spline;
  tolerance_ = tolerance;
  nodeLimit_ = nodeLimit;
  nodeCount_ = 0;
  nodes_.clear();
  done_ = false;
  double first = 0, last = 0;
  if (spline == nullptr || !SplineParameterRange(*spline, first, last)) {
    zcutPrintf(L"Problems extracting Nurbs Data\n");
    return false;
  }
  // The distinct knots within the spline's range, from the last to the first, each put in
  // front so that the list runs by increasing parameter.
  const std::vector<double>& knots = spline->knots();
  // The merge distance grows with the parameter range but does not drop below 1e-10: a range of 50
  // gives 5e-9.
  const double knotTolerance = 1e-10 * std::fmax(1.0, std::fabs(last - first));
  bool any = false;
  double used = 0;
  for (auto knot = knots.rbegin(); knot != knots.rend(); ++knot) {
    if (*knot < first || *knot > last) continue;
    // Repeated knots would make intervals of no length. Knots 0 0 0 0 1 1 1 1 leave two nodes, at
    // 0 and 1.
    if (any && std::fabs(*knot - used) <= knotTolerance) continue;
    Node node{};
    if (!MakeNode(*knot, node)) {
      zcutPrintf(L"Problems extracting Nurbs Data\n");
      nodes_.clear();
      nodeCount_ = 0;
      return false;
    }
    nodes_.push_front(node);
    ++nodeCount_;
    used = *knot;
    any = true;
  }
  return true;
}

bool FacetSpline::Refine() {
  if (nodes_.empty()) return false;
  auto a = nodes_.begin();
  auto b = std::next(a);
  while (b != nodes_.end()) {
    double mid = 0, deviation = 0;
    if (AcceptInterval(*a, *b, mid, deviation)) {
      largestDeviation_ = std::fmax(largestDeviation_, deviation);
      a = b;
      ++b;
      continue;
    }
    Node node{};
    if (!MakeNode(mid, node)) return false;
    // b becomes the new midpoint while a stays, so the left half is tested next: 0 to 1 turns into
    // 0 to 0.5. A list insertion leaves a valid.
    b = nodes_.insert(b, node);
    ++nodeCount_;
    if (nodeCount_ > nodeLimit_) {
      const double span = nodes_.back().parameter - nodes_.front().parameter;
      const double reached = span > 0 ? (a->parameter - nodes_.front().parameter) / span : 0;
      zcutPrintf(L"%s\n", FormatPrompt(prompt::kSplinePartlyFaceted,
                                       {nodeLimit_, static_cast<int>(reached * 100)})
                              .c_str());
      return false;
    }
  }
  done_ = true;
  return true;
}

bool FacetSpline::GetPoints(std::vector<ZcGePoint3d>& points) {
  if (!done_ && !Refine()) return false;
  // The vector only grows; when it was longer already, nodeCount() tells how many entries belong
  // to this spline.
  if (points.size() < nodes_.size()) points.resize(nodes_.size());
  std::size_t i = 0;
  for (const Node& node : nodes_) points[i++] = node.point;
  return true;
}

namespace {

double DistanceToLine(const ZcGePoint3d& p, const ZcGePoint3d& origin, const ZcGeVector3d& direction) {
  const double length = direction.length();
  if (length == 0) return p.distanceTo(origin);
  return (p - origin).crossProduct(direction).length() / length;
}

}  // namespace

bool FacetSplineChordal::AcceptInterval(const Node& a, const Node& b, double& mid, double& deviation) const {
  mid = (a.parameter + b.parameter) / 2;
  const ZcGeVector3d chord = b.point - a.point;
  // Where a tangent vanishes the chord stands in for it.
  const ZcGeVector3d da = a.derivative.length() > 0 ? a.derivative : chord;
  const ZcGeVector3d db = b.derivative.length() > 0 ? b.derivative : chord;
  // The points of closest approach of the two tangent lines.
  const ZcGeVector3d w = a.point - b.point;
  const double aa = da.dotProduct(da), ab = da.dotProduct(db), bb = db.dotProduct(db);
  const double d = da.dotProduct(w), e = db.dotProduct(w);
  const double denominator = aa * bb - ab * ab;
  // The denominator is aa * bb times the squared sine of the angle between the tangents, so the
  // test does not depend on their lengths. The negated form also sends a zero or NaN denominator
  // here.
  if (!(std::fabs(denominator) > 1e-12 * aa * bb)) {
    // Parallel tangents: straight when both lie on the chord, else the curve turns both ways.
    deviation = std::fmax(DistanceToLine(a.point + da, a.point, chord), DistanceToLine(b.point + db, a.point, chord));
    if (chord.length() == 0) deviation = a.point.distanceTo(b.point);
    return !(tolerance() < deviation);
  }
  // With a (0,0), b (2,0), da (1,1) and db (1,-1), s is 1 and t is -1; both points are (1,1) and
  // the deviation is 1.
  const double s = (ab * e - bb * d) / denominator;
  const double t = (aa * e - ab * d) / denominator;
  const ZcGePoint3d onA = a.point + da * s;
  const ZcGePoint3d onB = b.point + db * t;
  deviation = std::fmin(DistanceToLine(onA, a.point, chord), DistanceToLine(onB, a.point, chord));
  return !(tolerance() < deviation);
}
