#include "platform/host/editor/jig.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "platform/host/editor/input.h"
#include "platform/host/editor/script_answers.h"

namespace {

bool ParsePoint(const std::wstring& text, ZcGePoint3d& point) {
  double x = 0, y = 0;
  wchar_t rest = 0;
  if (std::swscanf(text.c_str(), L"%lf,%lf%lc", &x, &y, &rest) != 2) return false;
  point = ZcGePoint3d(x, y, 0);
  return true;
}

bool RegisterDragDirective() {
  jovhost::RegisterScriptDirective(
      "drag", {[](const std::vector<std::wstring>& arguments, std::string& error) {
                 if (!jovhost::CheckArgumentCount(arguments, 1, 1, "@drag X,Y", error))
                   return false;
                 ZcGePoint3d point;
                 if (!ParsePoint(arguments[0], point)) {
                   error = "usage: @drag X,Y";
                   return false;
                 }
                 jovhost::QueueAnswer("drag", arguments[0]);
                 return true;
               },
               false, "@drag X,Y"});
  return true;
}

[[maybe_unused]] const bool kDragRegistered = RegisterDragDirective();

}  // namespace

void ZcEdJig::setDispPrompt(const ZCHAR* prompt) { prompt_ = prompt != nullptr ? prompt : L""; }

ZcEdJig::DragStatus ZcEdJig::drag() {
  cancelled_ = false;
  while (auto queued = jovhost::TakeAnswer("drag")) {
    if (!ParsePoint(*queued, sample_)) continue;
    sampling_ = true;
    if (sampler() == kNormal) update();
  }
  sampling_ = false;
  const DragStatus status = sampler();
  if (cancelled_ || status == kCancel || status == kOther) return kCancel;
  if (status == kNormal) update();
  return kNormal;
}

ZcEdJig::DragStatus ZcEdJig::acquirePoint(ZcGePoint3d& point, const ZcGePoint3d& base) {
  if (sampling_) {
    point = sample_;
    return kNormal;
  }
  zds_point from = {base.x, base.y, base.z};
  zds_point picked = {0, 0, 0};
  const int status = zcedGetPoint(from, prompt_, picked);
  if (status != RTNORM) {
    cancelled_ = true;
    return kCancel;
  }
  point = ZcGePoint3d(picked[0], picked[1], (controls_ & kAccept3dCoordinates) ? picked[2] : 0);
  return kNormal;
}

ZcEdJig::DragStatus ZcEdJig::acquireDist(double& distance, const ZcGePoint3d& base) {
  if (sampling_) {
    const double dx = sample_.x - base.x, dy = sample_.y - base.y;
    distance = std::sqrt(dx * dx + dy * dy);
    return kNormal;
  }
  zds_point from = {base.x, base.y, base.z};
  const int status = zcedGetDist(from, prompt_, &distance);
  if (status != RTNORM) {
    cancelled_ = true;
    return kCancel;
  }
  return kNormal;
}
