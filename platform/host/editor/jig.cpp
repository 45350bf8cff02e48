#include "platform/host/editor/jig.h"

#include <cmath>
#include <cwchar>
#include <charconv>
#include <string>

#include "platform/host/database/entities.h"
#include "platform/numbers/classic_numbers.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/script_answers.h"

namespace {

jovhost::DragRecord lastDrag;

// A drag sample "X,Y": two numbers and nothing else.
bool ParsePointText(const std::wstring& text, double point[3]) {
  const std::size_t comma = text.find(L',');
  double x = 0, y = 0;
  if (comma == std::wstring::npos || !ReadNumber(text.substr(0, comma), x) ||
      !ReadNumber(text.substr(comma + 1), y))
    return false;
  point[0] = x;
  point[1] = y;
  point[2] = 0;
  return true;
}

// Between the user system (1) and the world (0).
void Translate(const double from[3], int source, int target, double to[3]) {
  resbuf a{}, b{};
  a.restype = b.restype = RTSHORT;
  a.resval.rint = static_cast<short>(source);
  b.resval.rint = static_cast<short>(target);
  zds_point in = {from[0], from[1], from[2]};
  zds_point out = {from[0], from[1], from[2]};
  zcedTrans(in, &a, &b, 0, out);
  to[0] = out[0];
  to[1] = out[1];
  to[2] = out[2];
}

ZcGePoint3d UserToWorld(const double user[3]) {
  double world[3];
  Translate(user, 1, 0, world);
  return ZcGePoint3d(world[0], world[1], world[2]);
}

void WorldToUser(const ZcGePoint3d& world, double user[3]) {
  const double in[3] = {world.x, world.y, world.z};
  Translate(in, 0, 1, user);
}

bool IsSample(const std::wstring& text) {
  double ignored[3];
  double number = 0;
  return ParsePointText(text, ignored) || ReadNumber(text, number);
}

bool RegisterDragDirective() {
  jovhost::RegisterScriptDirective(
      "drag", {[](const std::vector<std::wstring>& arguments, std::string& error) {
                 if (!jovhost::CheckArgumentCount(arguments, 1, 1000, "@drag SAMPLE...", error))
                   return false;
                 for (const std::wstring& sample : arguments) {
                   if (!IsSample(sample)) {
                     error = "usage: @drag SAMPLE... (X,Y or a distance)";
                     return false;
                   }
                 }
                 for (const std::wstring& sample : arguments) jovhost::QueueAnswer("drag", sample);
                 return true;
               },
               false,
               "@drag SAMPLE... (cursor samples X,Y or distances D for the next drag, given "
               "before the answer that starts it; @dump drag shows the last drag)"});
  jovhost::RegisterDumpTopic("drag", [](const std::vector<std::wstring>& arguments,
                                        std::string& error) {
    if (!jovhost::CheckArgumentCount(arguments, 0, 0, "@dump drag", error)) return false;
    std::wstring text = L"\n= drag \"" + lastDrag.prompt + L"\" samplers";
    for (int answer : lastDrag.samplerAnswers) text += L" " + std::to_wstring(answer);
    text += L" updates " + std::to_wstring(lastDrag.updates) + L" controls " +
            std::to_wstring(lastDrag.userInputControls) + L" cursor " +
            std::to_wstring(lastDrag.cursor) + L" result " + std::to_wstring(lastDrag.result);
    jovhost::TranscriptNote(text);
    jovhost::TranscriptNote(L"\n= preview " + lastDrag.preview);
    return true;
  });
  return true;
}

[[maybe_unused]] const bool kDragRegistered = RegisterDragDirective();

// "%.6g" of the C locale, whatever locale a module switched to.
std::wstring Number(double value) {
  char text[64];
  const double shown = std::fabs(value) < 5e-13 ? 0.0 : value;
  const auto written = std::to_chars(text, text + sizeof text, shown, std::chars_format::general, 6);
  return std::wstring(text, written.ptr);
}

std::wstring PointText(double x, double y) { return L"(" + Number(x) + L"," + Number(y) + L")"; }

}  // namespace

namespace jovhost {

const DragRecord& LastDrag() { return lastDrag; }

std::wstring DescribePreview(const ZcDbEntity* entity) {
  if (entity == nullptr) return L"";
  std::wstring text;
  if (auto* arc = dynamic_cast<const ZcDbArc*>(entity)) {
    text = L"ARC centre " + PointText(arc->center().x, arc->center().y) + L" radius " +
           Number(arc->radius()) + L" angles " + Number(arc->startAngle()) + L" " +
           Number(arc->endAngle());
  } else if (auto* circle = dynamic_cast<const ZcDbCircle*>(entity)) {
    text = L"CIRCLE centre " + PointText(circle->center().x, circle->center().y) + L" radius " +
           Number(circle->radius());
  } else if (auto* polyline = dynamic_cast<const ZcDbPolyline*>(entity)) {
    text = std::wstring(L"LWPOLYLINE") + (polyline->isClosed() ? L" closed" : L" open");
    for (const ZcDbPolylineVertex& vertex : polyline->vertices())
      text += L" " + PointText(vertex.point.x, vertex.point.y);
    const ZcGeVector3d n = polyline->normal();
    text += L" normal (" + Number(n.x) + L"," + Number(n.y) + L"," + Number(n.z) + L")";
  } else if (auto* line = dynamic_cast<const ZcDbLine*>(entity)) {
    text = L"LINE " + PointText(line->startPoint().x, line->startPoint().y) + L" " +
           PointText(line->endPoint().x, line->endPoint().y);
  } else if (auto* point = dynamic_cast<const ZcDbPoint*>(entity)) {
    text = L"POINT " + PointText(point->position().x, point->position().y);
  } else {
    text = entity->dxfName();
  }
  text += L" colour " + std::to_wstring(entity->colorIndex()) + L" ltscale " +
          Number(entity->linetypeScale());
  return text;
}

}  // namespace jovhost

void ZcEdJig::setDispPrompt(const ZCHAR* prompt) { prompt_ = prompt != nullptr ? prompt : L""; }

ZcEdJig::DragStatus ZcEdJig::drag() {
  lastDrag = jovhost::DragRecord{};
  lastDrag.prompt = prompt_;
  ending_ = kNormal;
  while (auto queued = jovhost::TakeAnswer("drag")) {
    double user[3];
    if (ParsePointText(*queued, user)) {
      sample_ = Sample{false, UserToWorld(user), 0};
    } else if (!ReadNumber(*queued, sample_.distance)) {
      continue;
    } else {
      sample_.isDistance = true;
    }
    sampling_ = true;
    const DragStatus status = sampler();
    lastDrag.samplerAnswers.push_back(status);
    if (status == kNormal) {
      update();
      ++lastDrag.updates;
    }
  }
  sampling_ = false;
  const DragStatus status = sampler();
  lastDrag.samplerAnswers.push_back(status);
  lastDrag.userInputControls = controls_;
  lastDrag.cursor = cursor_;
  DragStatus result = kNormal;
  if (ending_ != kNormal) {
    result = ending_;
  } else if (status == kCancel || status == kOther || status == kNull) {
    result = status;
  } else if (status == kNormal) {
    update();
    ++lastDrag.updates;
  }
  lastDrag.preview = jovhost::DescribePreview(entity());
  lastDrag.result = result;
  return result;
}

ZcEdJig::DragStatus ZcEdJig::acquired(DragStatus status) {
  if (status != kNormal) ending_ = status;
  return status;
}

ZcEdJig::DragStatus ZcEdJig::acquirePoint(ZcGePoint3d& point, const ZcGePoint3d& base) {
  if (sampling_) {
    // A distance sample puts the cursor that far from the base point along the x axis.
    point = sample_.isDistance ? ZcGePoint3d(base.x + sample_.distance, base.y, base.z)
                               : sample_.point;
    return kNormal;
  }
  double from[3];
  WorldToUser(base, from);
  zds_point rubber = {from[0], from[1], from[2]};
  zds_point picked = {0, 0, 0};
  const int status = zcedGetPoint(rubber, prompt_, picked);
  if (status == RTNONE) return acquired(kNull);
  if (status != RTNORM) return acquired(kCancel);
  const double user[3] = {picked[0], picked[1],
                          (controls_ & kAccept3dCoordinates) != 0 ? picked[2] : 0.0};
  point = UserToWorld(user);
  return kNormal;
}

ZcEdJig::DragStatus ZcEdJig::acquireDist(double& distance, const ZcGePoint3d& base) {
  if (sampling_) {
    distance = sample_.isDistance ? sample_.distance
                                  : std::hypot(sample_.point.x - base.x, sample_.point.y - base.y);
    return kNormal;
  }
  double from[3];
  WorldToUser(base, from);
  zds_point rubber = {from[0], from[1], from[2]};
  const int status = zcedGetDist(rubber, prompt_, &distance);
  if (status == RTNONE) return acquired(kNull);
  if (status != RTNORM) return acquired(kCancel);
  return kNormal;
}
