#include "frame/jigs.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "frame/error_reporter.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/jig.h"
#include "raster/picture/geometry/geo_circles.h"
#include "raster/rastedit/redit_answers.h"

namespace {

// No zero or negative answers, 3D points accepted; the same without 3D points.
constexpr int kPointControls = 224;
constexpr int kRectangleControls = 96;

// The samplers' memories carry over from one drag to the next, as the user's cursor does.
ZcGePoint3d lastArcPoint;
ZcGePoint3d lastCirclePoint;
double lastRadius = -1.0;

// Points between the user system and the world.
ZcGePoint3d Transformed(double x, double y, int from, int to) {
  resbuf source{}, target{};
  source.restype = target.restype = RTSHORT;
  source.resval.rint = static_cast<short>(from);
  target.resval.rint = static_cast<short>(to);
  const zds_point in = {x, y, 0};
  zds_point out = {x, y, 0};
  zcedTrans(in, &source, &target, 0, out);
  return ZcGePoint3d(out[0], out[1], 0);
}
ZcGePoint3d ToWorld(double x, double y) { return Transformed(x, y, 1, 0); }
geoPoint ToUser(double x, double y) {
  const ZcGePoint3d p = Transformed(x, y, 0, 1);
  return {p.x, p.y};
}

// The direction of the user system's x axis in the world, in radians.
double UserAxisAngle() {
  const ZcGePoint3d origin = ToWorld(0, 0), xAxis = ToWorld(1, 0);
  return std::atan2(xAxis.y - origin.y, xAxis.x - origin.x);
}

double WrappedAngle(double angle) {
  const double turn = 2 * std::numbers::pi;
  angle = std::fmod(angle, turn);
  return angle < 0 ? angle + turn : angle;
}

ZcDbDatabase* WorkingDatabase() { return zcdbHostApplicationServices()->workingDatabase(); }

class CJovArcJig : public ZcEdJig {
 public:
  CJovArcJig(const ZcGePoint3d& first, const ZcGePoint3d& second, ZcDbArc* preview)
      : preview_(preview),
        basePoint_(second.x, second.y, 0),
        first_{first.x, first.y},
        second_{second.x, second.y} {}
  DragStatus sampler() override {
    setUserInputControls(kPointControls);
    const DragStatus status = acquirePoint(acquired_, basePoint_);
    if (acquired_.isEqualTo(lastArcPoint) && status == kNormal) return kNoChange;
    lastArcPoint = acquired_;
    third_ = {acquired_.x, acquired_.y};
    // Three points on one line make no arc: the preview keeps the last one.
    if (geoArcFrom3Points(&first_, &second_, &third_, &arc_) == 0) return kNoChange;
    return status;
  }
  bool update() override {
    updated_ = true;
    centre3d_ = ZcGePoint3d(arc_.cx, arc_.cy, 0);
    preview_->setCenter(centre3d_);
    preview_->setRadius(arc_.radius);
    preview_->setStartAngle(arc_.startAngle);
    preview_->setEndAngle(arc_.endAngle);
    return true;
  }
  ZcDbEntity* entity() const override { return preview_; }
  const geoArc& arc() const { return arc_; }
  // A drag whose every sample answered "no change" (the first one where the last drag ended)
  // has no arc yet: it is made from the point picked; false when that point makes none.
  bool settle() {
    if (updated_) return true;
    third_ = {acquired_.x, acquired_.y};
    if (geoArcFrom3Points(&first_, &second_, &third_, &arc_) == 0) return false;
    return update();
  }

 private:
  bool updated_ = false;
  geoArc arc_{};
  ZcDbArc* preview_;
  ZcGePoint3d basePoint_, acquired_;
  geoPoint first_, second_, third_{0, 0};
  ZcGePoint3d centre3d_;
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
    if (acquired_.isEqualTo(lastCirclePoint) && status == kNormal) return kNoChange;
    lastCirclePoint = acquired_;
    return status;
  }
  bool update() override {
    updated_ = true;
    if (!radiusMode_) {
      // The midpoint of the two ends of the diameter; a cursor on the given point keeps the
      // radius it had.
      centre_ = acquired_;
      centre_.scaleBy(0.5, first_);
      const double d = first_.distanceTo(acquired_);
      if (d > 0) radius_ = d / 2;
    }
    preview_->setCenter(centre_);
    preview_->setRadius(radius_);
    return true;
  }
  ZcDbEntity* entity() const override { return preview_; }
  geoCircle circle() const { return {centre_.x, centre_.y, radius_}; }
  // The circle of the point picked when no sample of the drag changed it yet.
  bool settle() { return updated_ || update(); }

 private:
  bool updated_ = false;
  ZcDbCircle* preview_;
  ZcGePoint3d centre_, first_, acquired_;
  double radius_ = 0.025;
  bool radiusMode_ = false;
};

geoPoint Vertex(const ZcDbPolyline& polyline, unsigned i) {
  ZcGePoint2d p;
  polyline.getPointAt(i, p);
  return {p.x, p.y};
}

// The preview of the rectangle jigs: a closed polyline in the plane of the user system, drawn
// with the drawing's line type scale.
std::unique_ptr<ZcDbPolyline> MakeRectanglePreview(const ZcGePoint3d* corners) {
  auto preview = std::make_unique<ZcDbPolyline>();
  ZcDbDatabase* db = WorkingDatabase();
  const ZcGeVector3d ucsX = db != nullptr ? db->ucsxdir() : ZcGeVector3d(1, 0, 0);
  const ZcGeVector3d ucsY = db != nullptr ? db->ucsydir() : ZcGeVector3d(0, 1, 0);
  if (preview->setElevation(0) != Zcad::eOk || preview->setThickness(0) != Zcad::eOk ||
      preview->setConstantWidth(0) != Zcad::eOk || preview->setClosed(true) != Zcad::eOk ||
      preview->setNormal(ucsX.crossProduct(ucsY)) != Zcad::eOk ||
      preview->setLinetypeScale(db != nullptr ? db->celtscale() : 1.0) != Zcad::eOk)
    throw std::bad_alloc();
  for (unsigned i = 0; i < 4; ++i) {
    if (preview->addVertexAt(i, ZcGePoint2d(corners[i].x, corners[i].y)) != Zcad::eOk)
      throw std::bad_alloc();
  }
  return preview;
}

// A rectangle on the base line p1-p2 whose far side follows the cursor: p3 is the foot of the
// cursor on the perpendicular to p1-p2 at p2, p4 = p1 + (p3 - p2).
class CJovRotatedRectangleJig : public ZcEdJig {
 public:
  CJovRotatedRectangleJig(const ZcGePoint3d& p1, const ZcGePoint3d& p2)
      : p1_(p1.x, p1.y, 0), p2_(p2.x, p2.y, 0) {
    const ZcGePoint3d corners[4] = {p1_, p2_, p2_, p1_};
    preview_ = MakeRectanglePreview(corners);
    direction_ = (p2_ - p1_).normal();
    sideLine_.set(p2_, direction_.perpVector());
  }
  DragStatus sampler() override {
    setUserInputControls(kRectangleControls);
    setSpecialCursorType(kCrosshair);
    const DragStatus status = acquirePoint(acquired_, p2_);
    if (acquired_.isEqualTo(previous_) && status == kNormal) return kNoChange;
    previous_ = acquired_;
    return status;
  }
  bool update() override {
    updated_ = true;
    placeFarSide();
    preview_->setPointAt(2, ZcGePoint2d(acquired_.x, acquired_.y));
    preview_->setPointAt(3, ZcGePoint2d(p4_.x, p4_.y));
    return true;
  }
  ZcDbEntity* entity() const override { return preview_.get(); }
  geoPoint vertex(unsigned i) const { return Vertex(*preview_, i); }
  // The rectangle of the point picked when no sample of the drag changed it yet.
  bool settle() { return updated_ || update(); }

 protected:
  bool updated_ = false;
  // acquired := p3, the cursor's foot on the side line; p4 from it.
  void placeFarSide() {
    const ZcGeLine3d along(acquired_, direction_);
    sideLine_.intersectWith(along, acquired_);
    ZcGeMatrix3d shift;
    shift.setToTranslation(acquired_ - p2_);
    p4_ = p1_;
    p4_.transformBy(shift);
  }

  ZcGePoint3d previous_;
  std::unique_ptr<ZcDbPolyline> preview_;
  ZcGePoint3d p1_, p2_, acquired_, p4_;
  ZcGeVector3d direction_;
  ZcGeLine3d sideLine_;
};

// The rectangle symmetric about the line p1-p2: its half width is the cursor's distance from
// the line.
class CJovCenterRectangleJig : public CJovRotatedRectangleJig {
 public:
  using CJovRotatedRectangleJig::CJovRotatedRectangleJig;
  bool update() override {
    updated_ = true;
    placeFarSide();
    const ZcGeLine2d centreLine(ZcGePoint2d(p1_.x, p1_.y), ZcGePoint2d(p2_.x, p2_.y));
    const ZcGePoint2d p3(acquired_.x, acquired_.y), p4(p4_.x, p4_.y);
    ZcGePoint2d p3Mirrored = p3, p4Mirrored = p4;
    p3Mirrored.mirror(centreLine);
    p4Mirrored.mirror(centreLine);
    preview_->setPointAt(2, p3);
    preview_->setPointAt(1, p3Mirrored);
    preview_->setPointAt(3, p4);
    preview_->setPointAt(0, p4Mirrored);
    return true;
  }
};

// Four corners moved together by the cursor.
class CJovPolyJig : public ZcEdJig {
 public:
  CJovPolyJig(const ZcGePoint3d& first, const ZcGePoint3d corners[4])
      : basePoint_(first.x, first.y, 0) {
    preview_ = MakeRectanglePreview(corners);
  }
  void expectFirstSample() { firstSample_ = 1; }
  DragStatus sampler() override {
    setUserInputControls(kRectangleControls);
    setSpecialCursorType(kCrosshair);
    const DragStatus status = acquirePoint(acquired_, basePoint_);
    if (firstSample_ == 1) {
      previous_ = acquired_;
      firstSample_ = 0;
      return status;
    }
    if (acquired_.isEqualTo(previous_) && status == kNormal) return kNoChange;
    return status;
  }
  bool update() override {
    const ZcGeVector3d shift = acquired_ - previous_;
    previous_ = acquired_;
    for (int i = 0; i < vertexCount_; ++i) {
      ZcGePoint2d p;
      preview_->getPointAt(unsigned(i), p);
      preview_->setPointAt(unsigned(i), ZcGePoint2d(p.x + shift.x, p.y + shift.y));
    }
    return true;
  }
  ZcDbEntity* entity() const override { return preview_.get(); }
  geoPoint vertex(unsigned i) const { return Vertex(*preview_, i); }
  const ZcGePoint3d& acquired() const { return acquired_; }

 private:
  ZcGePoint3d previous_, acquired_;
  std::unique_ptr<ZcDbPolyline> preview_;
  int vertexCount_ = 4;
  ZcGePoint3d basePoint_;
  unsigned char firstSample_ = 0;
};

int Drag(ZcEdJig& jig, const wchar_t* prompt) {
  jig.setDispPrompt(prompt);
  return jig.drag() == ZcEdJig::kNormal ? 1 : 0;
}

// Builds a rectangle jig, reporting a jig that cannot be made.
template <class Jig, class... Arguments>
std::unique_ptr<Jig> MakeRectangleJig(Arguments&&... arguments) {
  try {
    return std::make_unique<Jig>(std::forward<Arguments>(arguments)...);
  } catch (...) {
    ReportEditError(kReditOutOfMemory);
    return nullptr;
  }
}

// The base line drags: corners 0 and 1 given, the preview's vertices handed back.
template <class Jig>
int DragOnBaseLine(geoPoint corners[4], const wchar_t* prompt, int firstWritten) {
  auto jig = MakeRectangleJig<Jig>(ToWorld(corners[0].x, corners[0].y),
                                   ToWorld(corners[1].x, corners[1].y));
  if (!jig) return 0;
  zcedPrompt(L"\n");
  if (Drag(*jig, prompt) == 0 || !jig->settle()) return 0;
  for (int i = firstWritten; i < 4; ++i) {
    const geoPoint p = jig->vertex(unsigned(i));
    corners[i] = ToUser(p.x, p.y);
  }
  return 1;
}

}  // namespace

int JigArc(const double first[2], const double second[2], const wchar_t* prompt, geoArc& arc) {
  zcedPrompt(L"\n");
  std::unique_ptr<ZcDbArc> preview(new (std::nothrow) ZcDbArc());
  if (!preview) return 0;
  CJovArcJig jig(ToWorld(first[0], first[1]), ToWorld(second[0], second[1]), preview.get());
  if (Drag(jig, prompt) == 0 || !jig.settle()) return 0;
  arc = jig.arc();
  const geoPoint centre = ToUser(arc.cx, arc.cy);
  const double turn = UserAxisAngle();
  arc.cx = centre.x;
  arc.cy = centre.y;
  if (turn != 0) {
    arc.startAngle = WrappedAngle(arc.startAngle - turn);
    arc.endAngle = WrappedAngle(arc.endAngle - turn);
  }
  return 1;
}

int RunCircleJig(const wchar_t* prompt, const double point[3], geoCircle& circle,
                 int radiusMode) {
  std::unique_ptr<ZcDbCircle> preview(new (std::nothrow) ZcDbCircle());
  if (!preview) return 0;
  CJovCircleJig jig(point, preview.get());
  if (radiusMode != 0) jig.setRadiusMode(true);
  if (Drag(jig, prompt) == 0 || !jig.settle()) return 0;
  circle = jig.circle();
  return 1;
}

namespace {

int CircleBackToUser(int result, geoCircle& circle) {
  if (result == 1) {
    const geoPoint centre = ToUser(circle.cx, circle.cy);
    circle.cx = centre.x;
    circle.cy = centre.y;
  }
  return result;
}

}  // namespace

int JigCircleAtCenter(const wchar_t* prompt, const double point[2], geoCircle& circle) {
  const ZcGePoint3d world = ToWorld(point[0], point[1]);
  const double at[3] = {world.x, world.y, 0};
  return CircleBackToUser(RunCircleJig(prompt, at, circle, 0), circle);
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
  return CircleBackToUser(RunCircleJig(prompt2, inWorld, circle, 1), circle);
}

int JigRotatedRectangle(geoPoint corners[4], const wchar_t* prompt) {
  return DragOnBaseLine<CJovRotatedRectangleJig>(corners, prompt, 2);
}

int JigCenterRectangle(geoPoint corners[4], const wchar_t* prompt) {
  return DragOnBaseLine<CJovCenterRectangleJig>(corners, prompt, 0);
}

int JigRectangle(geoPoint corners[4], const double first[2], double point[2],
                 const wchar_t* prompt) {
  ZcGePoint3d world[4];
  for (int i = 0; i < 4; ++i) world[i] = ToWorld(corners[i].x, corners[i].y);
  auto jig = MakeRectangleJig<CJovPolyJig>(ToWorld(first[0], first[1]), world);
  if (!jig) return 0;
  jig->expectFirstSample();
  zcedPrompt(L"\n");
  if (Drag(*jig, prompt) == 0) return 0;
  const geoPoint at = ToUser(jig->acquired().x, jig->acquired().y);
  point[0] = at.x;
  point[1] = at.y;
  for (int i = 0; i < 4; ++i) {
    const geoPoint p = jig->vertex(unsigned(i));
    corners[i] = ToUser(p.x, p.y);
  }
  return 1;
}
