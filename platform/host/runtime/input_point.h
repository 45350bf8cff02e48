// Input point filters and input-context reactors of a document: a module may register one filter
// that sees, and may replace, every point the user gives, and reactors told when input starts.
#pragma once

#include <string>
#include <vector>

#include "platform/host/database/error_status.h"
#include "platform/host/database/geometry_types.h"
#include "platform/host/runtime/rx_object.h"

// The point the user gave; a filter may hand back another one. The computed point is where the
// input lands after the host's own snapping (for a typed answer: the point typed); the last point
// is the one given before it.
class ZcEdInputPoint {
 public:
  explicit ZcEdInputPoint(const zds_point point)
      : ZcEdInputPoint(point, point, true) {}
  ZcEdInputPoint(const zds_point point, const zds_point last, bool computed)
      : computed_(point[0], point[1], point[2]),
        last_(last[0], last[1], last[2]),
        pointComputed_(computed) {}
  const double* rawPoint() const { return &computed_.x; }
  bool pointComputed() const { return pointComputed_; }
  const ZcGePoint3d& computedPoint() const { return computed_; }
  const ZcGePoint3d& lastPoint() const { return last_; }

 private:
  ZcGePoint3d computed_;
  ZcGePoint3d last_;
  bool pointComputed_;
};

// What a filter hands back: a new point, and whether the host shows its snap glyph with a tooltip.
class ZcEdInputPointFilterResult {
 public:
  void setNewPoint(const zds_point point) { setNewPoint(ZcGePoint3d(point[0], point[1], point[2])); }
  void setNewPoint(const ZcGePoint3d& point) {
    point_[0] = point.x;
    point_[1] = point.y;
    point_[2] = point.z;
    changed_ = true;
  }
  void setDisplayOsnapGlyph(bool display) { glyph_ = display; }
  void setNewTooltipString(const ZCHAR* tooltip) { tooltip_ = tooltip != nullptr ? tooltip : L""; }
  bool changed() const { return changed_; }
  const double* newPoint() const { return point_; }
  bool displayOsnapGlyph() const { return glyph_; }
  const std::wstring& tooltip() const { return tooltip_; }

 private:
  double point_[3] = {0, 0, 0};
  bool changed_ = false;
  bool glyph_ = false;
  std::wstring tooltip_;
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
