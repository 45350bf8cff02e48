// Splines cut into facets: the spline is sampled at its distinct knots and each parameter
// interval is halved until a test accepts it or the number of points passes a limit.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "platform/host/database/entities.h"

class FacetSpline {
 public:
  struct Node {
    double parameter;
    ZcGeVector3d derivative;
    ZcGePoint3d point;
  };

  FacetSpline() = default;
  FacetSpline(const FacetSpline&) = delete;
  FacetSpline& operator=(const FacetSpline&) = delete;

  // Takes the spline (kept open by the caller while facetting), the test's tolerance and the
  // node limit, and places the first nodes on the distinct knots. False, after a message, when
  // the spline's NURBS data cannot be read or evaluated.
  bool Build(const ZcDbSpline* spline, double tolerance, std::int32_t nodeLimit);
  // Halves intervals until every one is accepted (true) or the nodes pass the limit (false,
  // after a message saying how far it came).
  bool Refine();
  // The nodes' points in parameter order, refining first; false when refining failed.
  bool GetPoints(std::vector<ZcGePoint3d>& points);

  std::int32_t nodeCount() const { return nodeCount_; }
  double largestDeviation() const { return largestDeviation_; }

 protected:
  // Whether the spline between the two nodes may be drawn as their chord; when not, the
  // parameter to split at. `deviation` is how far the spline may stray from the chord.
  virtual bool AcceptInterval(const Node& a, const Node& b, double& mid, double& deviation) const = 0;
  double tolerance() const { return tolerance_; }

 private:
  bool MakeNode(double parameter, Node& node) const;

  const ZcDbSpline* spline_ = nullptr;
  std::list<Node> nodes_;
  bool done_ = false;
  double tolerance_ = 0;
  double largestDeviation_ = 0;
  std::int32_t nodeCount_ = 0;
  std::int32_t nodeLimit_ = 0;
};

// Accepts an interval when the point where the end tangents come closest lies within the
// tolerance of the chord: a curve that turns one way between them cannot stray farther.
class FacetSplineChordal : public FacetSpline {
 protected:
  bool AcceptInterval(const Node& a, const Node& b, double& mid, double& deviation) const override;
};
