#include "commands/warp_markers.h"

#include <algorithm>

#include "frame/database_utilities.h"
#include "frame/image_record.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/resbuf.h"
#include "platform/host/editor/sysvars.h"

ZcDbObjectIdArray WarpMarkerLines;
ZcDbObjectIdArray WarpSourceMarks;
ZcDbObjectIdArray WarpDestinationMarks;

namespace {

constexpr short kMarkerPointMode = 34;
constexpr double kMarkerPointSize = -2;

ZcDbObjectId AddMarker(ZcDbEntity* entity, int colour) {
  ZcDbObjectId id;
  if (AppendToModelSpace(id, entity) != Zcad::eOk) {
    delete entity;
    return ZcDbObjectId();
  }
  entity->setColorIndex(std::uint16_t(colour));
  entity->close();
  return id;
}

void EraseAt(const ZcDbObjectIdArray& ids, int i) {
  if (i < ids.length() && !ids.at(i).isNull()) EraseObjectById(ids.at(i));
}

}  // namespace

ZcDbObjectId AddMarkerLine(const double start[2], const double end[2]) {
  return AddMarker(new ZcDbLine(ZcGePoint3d(start[0], start[1], 0), ZcGePoint3d(end[0], end[1], 0)),
                   CurrentImageRecord->highlightColor);
}

ZcDbObjectId AddMarkerPoint(const double position[2], int colour) {
  return AddMarker(new ZcDbPoint(ZcGePoint3d(position[0], position[1], 0)), colour);
}

void EraseWarpPairMarkers(int i) {
  EraseAt(WarpMarkerLines, i);
  EraseAt(WarpSourceMarks, i);
  EraseAt(WarpDestinationMarks, i);
}

void EraseWarpMarkers(int n) {
  for (int i = 0; i < n; ++i) EraseWarpPairMarkers(i);
}

WarpPointDisplay::WarpPointDisplay() {
  resbuf value{};
  if (zcedGetVar(L"PDMODE", &value) == RTNORM) mode_ = value.resval.rint;
  if (zcedGetVar(L"PDSIZE", &value) == RTNORM) size_ = value.resval.rreal;
}

namespace {

void SetPointDisplay(short mode, double size) {
  resbuf value{};
  value.restype = RTSHORT;
  value.resval.rint = mode;
  zcedSetVar(L"PDMODE", &value);
  value.restype = RTREAL;
  value.resval.rreal = size;
  zcedSetVar(L"PDSIZE", &value);
}

}  // namespace

void WarpPointDisplay::ShowMarkers() {
  SetPointDisplay(kMarkerPointMode, kMarkerPointSize);
  changed_ = true;
}

void WarpPointDisplay::Restore() {
  if (!changed_) return;
  SetPointDisplay(mode_, size_);
  changed_ = false;
}
