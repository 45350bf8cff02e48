// Input point filters and input-context reactors of a document: a module may register one filter
// that sees, and may replace, every point the user gives, and reactors told when input starts.
#pragma once

#include <vector>

#include "platform/host/database/error_status.h"
#include "platform/host/runtime/rx_object.h"

// The point the user gave; a filter may hand back another one.
class ZcEdInputPoint {
 public:
  explicit ZcEdInputPoint(const zds_point point) : point_{point[0], point[1], point[2]} {}
  const double* rawPoint() const { return point_; }

 private:
  double point_[3];
};

class ZcEdInputPointFilterResult {
 public:
  void setNewPoint(const zds_point point) {
    for (int i = 0; i < 3; ++i) point_[i] = point[i];
    changed_ = true;
  }
  bool changed() const { return changed_; }
  const double* newPoint() const { return point_; }

 private:
  double point_[3] = {0, 0, 0};
  bool changed_ = false;
};

class ZcEdInputPointFilter {
 public:
  virtual ~ZcEdInputPointFilter() = default;
  virtual Zcad::ErrorStatus processInputPoint(const ZcEdInputPoint& input,
                                              ZcEdInputPointFilterResult& output) = 0;
};

class ZcEdInputContextReactor {
 public:
  virtual ~ZcEdInputContextReactor() = default;
  virtual void beginGetPoint(const zds_point basePoint, const ZCHAR* prompt);
  virtual void endGetPoint(int status, const zds_point point);
};

class ZcEdInputPointManager {
 public:
  // One filter at a time: a second one is refused with eNotApplicable.
  Zcad::ErrorStatus registerPointFilter(ZcEdInputPointFilter* filter);
  Zcad::ErrorStatus revokePointFilter(ZcEdInputPointFilter* filter);
  ZcEdInputPointFilter* currentPointFilter() const { return filter_; }
  Zcad::ErrorStatus addInputContextReactor(ZcEdInputContextReactor* reactor);
  Zcad::ErrorStatus removeInputContextReactor(ZcEdInputContextReactor* reactor);
  const std::vector<ZcEdInputContextReactor*>& inputContextReactors() const { return reactors_; }

 private:
  ZcEdInputPointFilter* filter_ = nullptr;
  std::vector<ZcEdInputContextReactor*> reactors_;
};
