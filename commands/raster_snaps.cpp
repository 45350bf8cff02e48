#include "commands/raster_snaps.h"

#include <charconv>
#include <string>

#include "commands/raster_snap_state.h"
#include "frame/command_input.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/sysvars.h"
#include "raster/picture/geometry/geo_circles.h"
#include "raster/picture/geometry/geo_lines.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

namespace {

constexpr double kMinimumAperture = 10.0;
// The search's answer for an edge of the ink.
constexpr std::int32_t kSnapEdge = 8;
// The host's view is this many screen pixels high: the aperture variable counts them.
constexpr double kViewPixels = 1024.0;

// One transparent command: how many points it asks, the search it runs for each and the main
// prompts it shows (0 none; a first prompt may be two texts shown one after the other).
struct SnapCommand {
  int mode;
  int points;
  std::int32_t search;
  int prompts[3];
  int promptTail;
};

constexpr SnapCommand kSnapCommands[] = {
    {0, 1, 0, {0, 0, 0}, 0},
    {1, 1, 1, {prompt::kRasterEndPoint, 0, 0}, 0},
    {2, 1, 2, {prompt::kRasterJunction, 0, 0}, 0},
    {4, 1, 4, {prompt::kNearestRasterPoint, 0, 0}, 0},
    {8, 1, 8, {prompt::kNearestRasterEdge, 0, 0}, 0},
    {16, 2, 7, {prompt::kMidpointOfTwoRasterPoints, prompt::kSecondPoint, 0},
     prompt::kFirstPointLower},
    {64, 3, 4, {prompt::kCentreOfRasterCircle, prompt::kArcSecondOfThree, prompt::kArcEnd},
     prompt::kArcStart},
    {512, 3, 7,
     {prompt::kMidpointOfRasterArc, prompt::kSecondPointOnArc, prompt::kThirdPointOnArc},
     prompt::kFirstPointOnArcLower},
};

const SnapCommand* FindSnapCommand(int mode) {
  for (const SnapCommand& command : kSnapCommands)
    if (command.mode == mode) return &command;
  return nullptr;
}

double RealSysVar(const wchar_t* name) {
  resbuf value{};
  if (zcedGetVar(name, &value) != RTNORM) return 0;
  if (value.restype == RTREAL) return value.resval.rreal;
  if (value.restype == RTSHORT) return value.resval.rint;
  if (value.restype == RTLONG) return double(value.resval.rlong);
  return 0;
}

std::int16_t ShortSysVar(const wchar_t* name) {
  resbuf value{};
  if (zcedGetVar(name, &value) != RTNORM) return 0;
  if (value.restype == RTSHORT) return static_cast<std::int16_t>(value.resval.rint);
  if (value.restype == RTLONG) return static_cast<std::int16_t>(value.resval.rlong);
  return 0;
}

// The search width in image pixels: the host's aperture box, never below 10 pixels.
void SetAperture(reditSnap& snap) {
  const double drawingLength =
      ShortSysVar(PromptText(prompt::kApertureVariable)) / kViewPixels * RealSysVar(L"VIEWSIZE");
  const double pixels = UcsLengthToPixel(drawingLength);
  snap.APERTURE = pixels >= kMinimumAperture ? pixels : kMinimumAperture;
  snap.TOLERANCE = 0;
}

// The raster snaps show the host's aperture box, and leave it shown.
void ShowApertureBox() {
  resbuf on{};
  on.restype = RTSHORT;
  on.resval.rint = 1;
  zcedSetVar(L"APBOX", &on);
}

// The engine's search around a point of the user coordinate system; 1 with the found point in
// pixels, 0 when nothing was found.
int SearchAt(reditSnap& snap, const double user[2], geoPoint& found) {
  double pixel[2] = {user[0], user[1]};
  UcsToPixel(pixel);
  snap.SOURCE = geoPoint{pixel[0], pixel[1]};
  snap.RESULT = geoPoint{0, 0};
  snap.TYPE = 0;
  if (RasterEdit(REDIT_SNAP, &snap) != kReditDone || snap.TYPE == 0) return 0;
  found = geoPoint{pixel[0] + snap.RESULT.x, pixel[1] + snap.RESULT.y};
  // Ends, junctions and nearest points are pixels of the stroke, counted from pixel centres; an
  // edge is the boundary in front of the pixel found, its corner.
  if (snap.TYPE != kSnapEdge) found = CentredToCornerPixel(found);
  return 1;
}

// "%f" of the C locale: typed numbers always carry a decimal point.
std::wstring FixedSix(double value) {
  char digits[400];
  const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
  return std::wstring(digits, written.ptr);
}

// The command's result from its found points in pixels; false when three points are collinear.
bool ResultPoint(int mode, const geoPoint found[3], geoPoint& result) {
  switch (mode) {
    case 16:
      geoMidPoint(&found[0], &found[1], &result);
      return true;
    case 64: {
      geoCircle circle{};
      if (!geoCircleFrom3Points(&found[0], &found[1], &found[2], &circle)) return false;
      result = geoPoint{circle.cx, circle.cy};
      return true;
    }
    case 512: {
      geoArc arc{};
      if (!geoArcFrom3Points(&found[0], &found[1], &found[2], &arc)) return false;
      geoArcMidPoint(&arc, &result);
      return true;
    }
    default:
      result = found[0];
      return true;
  }
}

}  // namespace

void SnapToRaster(int mode) {
  if (mode == 32 || mode == 128) {
    zcedPrompt(L"Perpendicular Raster Snaps are not fully implemented.");
    return;
  }
  if (mode == 256) {
    zcedPrompt(L"Tangent Raster Snap not yet fully implemented,");
    return;
  }
  const SnapCommand* command = FindSnapCommand(mode);
  if (command == nullptr) return;
  if (EnsureActiveImage(CurrentImageRecord) == 0) return;
  reditSnap snap{};
  SetAperture(snap);
  ShowApertureBox();
  snap.MODE = command->search;
  geoPoint found[3] = {};
  bool repeated = false;
  for (int n = 0; n < command->points;) {
    std::wstring prompt;
    if (command->prompts[n] != 0) prompt = PromptText(command->prompts[n]);
    if (n == 0 && command->promptTail != 0) prompt += PromptText(command->promptTail);
    zds_point picked = {0, 0, 0};
    if (zcedGetPoint(nullptr, prompt.empty() ? nullptr : prompt.c_str(), picked) != RTNORM) return;
    const double user[2] = {picked[0], picked[1]};
    if (SearchAt(snap, user, found[n])) {
      ++n;
      continue;
    }
    // One more try per command, not per point.
    if (repeated) return;
    repeated = true;
    zcedPrompt(PromptText(prompt::kNoRasterPointThere));
  }
  geoPoint result{};
  if (!ResultPoint(mode, found, result)) return;
  double user[2] = {result.x, result.y};
  PixelToUcs(user);
  SendTextToCommandLine((FixedSix(user[0]) + L"," + FixedSix(user[1])).c_str());
}

int RunRasterSnap(int mode) {
  SuspendRasterSnap();
  SnapToRaster(mode);
  ResumeRasterSnap();
  return 1;
}

int TryAutoRasterSnap(int hostBit, const double computed[2], const double /*last*/[2],
                      double point[2]) {
  std::int32_t search = 0;
  switch (hostBit) {
    case 1: search = 1; break;
    case 8: search = 8; break;
    case 32: search = 2; break;
    case 512: search = 4; break;
    default: return 0;
  }
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  reditSnap snap{};
  SetAperture(snap);
  snap.MODE = search;
  double pixel[2] = {computed[0], computed[1]};
  UcsToPixel(pixel);
  // A point on the image's far edge is still tried.
  if (pixel[0] < 0 || pixel[1] < 0 || pixel[0] > CurrentImageRecord->pixelWidth ||
      pixel[1] > CurrentImageRecord->pixelHeight)
    return 0;
  ShowApertureBox();
  geoPoint found{};
  if (!SearchAt(snap, computed, found)) return 0;
  double user[2] = {found.x, found.y};
  PixelToUcs(user);
  point[0] = user[0];
  point[1] = user[1];
  return 1;
}

int CmdJAUTOSNAP() {
  const std::wstring prompt = L" " + std::wstring(PromptText(prompt::kAutomaticRasterSnap)) +
                              (AutoRasterSnap ? L": 0,<1> : " : L": <0>,1 : ");
  int value = -1;
  if (InputInteger(RSG_NONEG, prompt.c_str(), &value) == 0 || value == -1) return 1;
  if (value != 0 && value != 1) {
    zcutPrintf(L"%s: %d", PromptText(prompt::kFactorsOrBoxInvalid), value);
    return 0;
  }
  AutoRasterSnap = value;
  return 1;
}
