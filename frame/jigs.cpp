#include "frame/jigs.h"

#include <cmath>
#include <memory>

#include "frame/error_reporter.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/jig.h"
#include "raster/picture/geometry/geo_circles.h"

namespace {

constexpr int kPointControls = 224;
constexpr int kRectangleControls = 96;

bool SamePoint(const ZcGePoint3d& a, const ZcGePoint3d& b) { return a.isEqualTo(b); }

// The samplers' memories carry over from one drag to the next, as the user's cursor does.
ZcGePoint3d lastArcPoint;
ZcGePoint3d lastCirclePoint;
double lastRadius = -1.0;

class CJovArcJig : public ZcEdJig {
 public:
  CJovArcJig(const double first[2], const double second[2], ZcDbArc* preview)
      : preview_(preview),
        basePoint_(second[0], second[1], 0),
        first_{first[0], first[1]},
        second_{second[0], second[1]} {}
  DragStatus sampler() override {
    setUserInputControls(kPointControls);
    const DragStatus status = acquirePoint(acquired_, basePoint_);
    if (SamePoint(acquired_, lastArcPoint) && status == kNormal) return kNoChange;
    lastArcPoint = acquired_;
    third_ = {acquired_.x, acquired_.y};
    geoArc arc{};
    if (geoArcFrom3Points(&first_, &second_, &third_, &arc) == 0) return kNoChange;
    arc_ = arc;
    return status;
  }
  bool update() override {
    preview_->setCenter(ZcGePoint3d(arc_.cx, arc_.cy, 0));
    preview_->setRadius(arc_.radius);
    preview_->setStartAngle(arc_.startAngle);
    preview_->setEndAngle(arc_.endAngle);
    return true;
  }
  ZcDbEntity* entity() const override { return preview_; }
  const geoArc& arc() const { return arc_; }

 private:
  geoArc arc_{};
  ZcDbArc* preview_;
  ZcGePoint3d basePoint_, acquired_;
  geoPoint first_, second_, third_{0, 0};
};

class CJovCircleJig : public ZcEdJig {
 public:
  CJovCircleJig(const double point[3], ZcDbCircle* preview)
      : preview_(preview), centre_(point[0], point[1], point[2]), first_(centre_) {}
  void setRadiusMode(bool mode) { radiusMode_ = mode; }
  DragStatus sampler() override {
    setUserInputControls(kPointControls);
    if (radiusMode_) {
      const DragStatus status = acquireDist(radius_, centre_);
      if (radius_ != lastRadius) {
        lastRadius = radius_;
        return status;
      }
      return status != kNormal ? status : kNoChange;
    }
    const DragStatus status = acquirePoint(acquired_, first_);
    if (SamePoint(acquired_, lastCirclePoint) && status == kNormal) return kNoChange;
    lastCirclePoint = acquired_;
    return status;
  }
  bool update() override {
    if (!radiusMode_) {
      centre_ = ZcGePoint3d((first_.x + acquired_.x) / 2, (first_.y + acquired_.y) / 2,
                            (first_.z + acquired_.z) / 2);
      const double d = std::hypot(acquired_.x - first_.x, acquired_.y - first_.y);
      if (d > 0) radius_ = d / 2;
    }
    preview_->setCenter(centre_);
    if (radius_ > 0) preview_->setRadius(radius_);
    return true;
  }
  ZcDbEntity* entity() const override { return preview_; }
  geoCircle circle() const { return {centre_.x, centre_.y, radius_}; }

 private:
  ZcDbCircle* preview_;
  ZcGePoint3d centre_, first_, acquired_;
  double radius_ = 0.025;
  bool radiusMode_ = false;
};

// A rectangle on the base line p1-p2 whose far side follows the cursor: p3 is the foot of the
// cursor on the perpendicular to p1-p2 at p2, p4 = p1 + (p3 - p2).
class CJovRotatedRectangleJig : public ZcEdJig {
 public:
  CJovRotatedRectangleJig(const geoPoint& p1, const geoPoint& p2)
      : preview_(std::make_unique<ZcDbPolyline>()), p1_(p1), p2_(p2), p3_(p2), p4_(p1) {
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    direction_ = length > 0 ? geoPoint{(p2.x - p1.x) / length, (p2.y - p1.y) / length}
                            : geoPoint{1, 0};
    preview_->setClosed(true);
    for (const geoPoint& p : {p1, p2, p2, p1})
      preview_->addVertexAt(preview_->numVerts(), ZcGePoint2d(p.x, p.y));
  }
  DragStatus sampler() override {
    setUserInputControls(kRectangleControls);
    setSpecialCursorType(kCrosshair);
    const DragStatus status = acquirePoint(acquired_, ZcGePoint3d(p2_.x, p2_.y, 0));
    if (SamePoint(acquired_, previous_) && status == kNormal) return kNoChange;
    previous_ = acquired_;
    return status;
  }
  bool update() override {
    // The cursor's offset from p2 across the base line.
    const double across = -(acquired_.x - p2_.x) * direction_.y +
                          (acquired_.y - p2_.y) * direction_.x;
    p3_ = {p2_.x - across * direction_.y, p2_.y + across * direction_.x};
    p4_ = {p1_.x + (p3_.x - p2_.x), p1_.y + (p3_.y - p2_.y)};
    return true;
  }
  ZcDbEntity* entity() const override { return preview_.get(); }
  geoPoint p3() const { return p3_; }
  geoPoint p4() const { return p4_; }

 private:
  std::unique_ptr<ZcDbPolyline> preview_;
  geoPoint p1_, p2_, p3_, p4_;
  geoPoint direction_;
  ZcGePoint3d acquired_, previous_;
};

int Drag(ZcEdJig& jig, const wchar_t* prompt) {
  jig.setDispPrompt(prompt);
  return jig.drag() == ZcEdJig::kNormal ? 1 : 0;
}

}  // namespace

int JigArc(const double first[2], const double second[2], const wchar_t* prompt, geoArc& arc) {
  zcedPrompt(L"\n");
  ZcDbArc preview;
  CJovArcJig jig(first, second, &preview);
  if (Drag(jig, prompt) == 0) return 0;
  arc = jig.arc();
  return 1;
}

int RunCircleJig(const wchar_t* prompt, const double point[3], geoCircle& circle,
                 int radiusMode) {
  ZcDbCircle preview;
  CJovCircleJig jig(point, &preview);
  if (radiusMode != 0) jig.setRadiusMode(true);
  if (Drag(jig, prompt) == 0) return 0;
  circle = jig.circle();
  return 1;
}

int JigCircleAtCenter(const wchar_t* prompt, const double point[2], geoCircle& circle) {
  const double at[3] = {point[0], point[1], 0};
  return RunCircleJig(prompt, at, circle, 0);
}

int JigCircleFromPoint(const wchar_t* prompt1, const wchar_t* prompt2, geoCircle& circle) {
  if (prompt1 == nullptr || prompt2 == nullptr) return 0;
  zcedPrompt(L"\n");
  zds_point centre = {0, 0, 0};
  if (zcedGetPoint(nullptr, prompt1, centre) != RTNORM) return 0;
  zcedPrompt(L"\n");
  resbuf user{};
  user.restype = RTSHORT;
  user.resval.rint = 1;
  resbuf world{};
  world.restype = RTSHORT;
  world.resval.rint = 0;
  zds_point inWorld = {centre[0], centre[1], centre[2]};
  zcedTrans(centre, &user, &world, 0, inWorld);
  return RunCircleJig(prompt2, inWorld, circle, 1);
}

int JigRotatedRectangle(geoPoint corners[4], const wchar_t* prompt) {
  std::unique_ptr<CJovRotatedRectangleJig> jig;
  try {
    jig = std::make_unique<CJovRotatedRectangleJig>(corners[0], corners[1]);
  } catch (...) {
    ReportEditError(27);
    return 0;
  }
  zcedPrompt(L"\n");
  if (Drag(*jig, prompt) == 0) return 0;
  corners[2] = jig->p3();
  corners[3] = jig->p4();
  return 1;
}
