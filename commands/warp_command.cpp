#include "commands/warp_command.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "commands/warp_markers.h"
#include "frame/command_input.h"
#include "frame/database_utilities.h"
#include "frame/dialog_mode.h"
#include "frame/entity_makers.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "image/activation_steps.h"
#include "platform/companions/warp_dialog.h"
#include "platform/host/database/point_arrays.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

std::int16_t WarpAction = 0;
std::int32_t WarpSelectedPair = 0;

namespace {

constexpr int kActionAdd = 1;
constexpr int kActionDelete = 2;
constexpr int kActionEdit = 3;
constexpr int kActionDeleteAll = 4;
constexpr int kActionGrid = 5;
constexpr int kPointGrowLength = 8;
// Without prompt input (zero, negative and empty answers refused).
constexpr int kPositiveNumberOnly = 7;

std::int16_t WarpContinue = 1;
// The point an Enter at a source prompt stands for: the source given last.
double SourcePointHolder[2] = {0, 0};

struct TextRange {
  int firstKey, count, firstPrompt;
};
constexpr TextRange kDialogTexts[] = {{5001, 17, 119}, {5100, 19, 136}, {5200, 23, 155}};

void PrintPromptLine(int number) { zcutPrintf(L"%s\n", PromptText(number)); }

void PrintPromptBetweenLines(int number) { zcutPrintf(L"\n%s\n", PromptText(number)); }

class WarpRun {
 public:
  WarpRun()
      : sources_(new (std::nothrow) ZcGePoint2dArray(0, kPointGrowLength)),
        destinations_(new (std::nothrow) ZcGePoint2dArray(0, kPointGrowLength)) {
    WarpMarkerLines.setLogicalLength(0);
    WarpSourceMarks.setLogicalLength(0);
    WarpDestinationMarks.setLogicalLength(0);
  }
  ~WarpRun() {
    EraseAllMarkers();
    display_.Restore();
    delete sources_;
    delete destinations_;
  }
  WarpRun(const WarpRun&) = delete;
  WarpRun& operator=(const WarpRun&) = delete;

  bool Created() const { return sources_ != nullptr && destinations_ != nullptr; }
  int RunDialog();
  int RunCommandLine();

 private:
  int ShowDialog();
  bool AddPairs();
  void DeleteSelectedPair();
  bool EditSelectedPair();
  void DeleteAllPairs();
  bool LayGrid();
  int Warp();

  bool DestinationFrom(const ZcGePoint2d& source, ZcGePoint2d& destination);
  bool MovedSource(const ZcGePoint2d& old, ZcGePoint2d& source);
  void AddPairMarkers(const ZcGePoint2d& source, const ZcGePoint2d& destination);
  void EraseAllMarkers() {
    if (markersErased_) return;
    markersErased_ = true;
    EraseWarpMarkers(std::max({WarpMarkerLines.length(), WarpSourceMarks.length(),
                               WarpDestinationMarks.length()}));
  }
  int Pairs() const { return destinations_->length(); }

  ZcGePoint2dArray* sources_;
  ZcGePoint2dArray* destinations_;
  WarpPointDisplay display_;
  bool markersErased_ = false;
};

// A point rubber-banded from the given one with the prompt formatted with it; Enter keeps it.
bool PointFrom(int promptNumber, const ZcGePoint2d& from, ZcGePoint2d& to) {
  const std::wstring prompt = FormatPrompt(promptNumber, {from.x, from.y});
  const double first[2] = {from.x, from.y};
  geoLine pair{from.x, from.y, from.x, from.y};
  if (InputPointPair(nullptr, nullptr, nullptr, prompt.c_str(), first, pair) != 1) return false;
  to = ZcGePoint2d(pair.x2, pair.y2);
  return true;
}

bool WarpRun::DestinationFrom(const ZcGePoint2d& source, ZcGePoint2d& destination) {
  return PointFrom(1007, source, destination);
}

bool WarpRun::MovedSource(const ZcGePoint2d& old, ZcGePoint2d& source) {
  return PointFrom(1009, old, source);
}

void WarpRun::AddPairMarkers(const ZcGePoint2d& source, const ZcGePoint2d& destination) {
  const double s[2] = {source.x, source.y}, d[2] = {destination.x, destination.y};
  WarpMarkerLines.append(AddMarkerLine(s, d));
  WarpSourceMarks.append(AddMarkerPoint(s, kSourceMarkColour));
  WarpDestinationMarks.append(AddMarkerPoint(d, kDestinationMarkColour));
}

int WarpRun::ShowDialog() {
  auto show = reinterpret_cast<Zelk28ShowDialog>(Zelk28Ordinal(2));
  return show != nullptr &&
         show(nullptr, &WarpAction, &WarpContinue, sources_, destinations_, &WarpSelectedPair) != 0;
}

bool WarpRun::AddPairs() {
  for (;;) {
    const std::wstring prompt = FormatPrompt(prompt::kSourcePoint, {Pairs() + 1});
    const int answer = InputPointOrEnter(prompt.c_str(), SourcePointHolder);
    if (answer == 0) return false;
    if (answer == RTNONE) return true;
    zcutPrintf(L"\n");
    const ZcGePoint2d source(SourcePointHolder[0], SourcePointHolder[1]);
    sources_->append(source);
    zcutPrintf(L"\n");
    ZcGePoint2d destination;
    if (!DestinationFrom(source, destination)) return false;
    destinations_->append(destination);
    AddPairMarkers(source, destination);
  }
}

void WarpRun::DeleteSelectedPair() {
  const int i = WarpSelectedPair;
  if (i < 0 || i >= Pairs()) {
    PrintPromptBetweenLines(prompt::kSelectPairFirst);
    return;
  }
  sources_->removeAt(i);
  destinations_->removeAt(i);
  EraseWarpPairMarkers(i);
  RunZoomCommand();
  WarpMarkerLines.removeAt(i);
  WarpSourceMarks.removeAt(i);
  WarpDestinationMarks.removeAt(i);
}

bool WarpRun::EditSelectedPair() {
  const int i = WarpSelectedPair;
  if (i < 0 || i >= Pairs()) {
    PrintPromptBetweenLines(prompt::kSelectPairFirst);
    return true;
  }
  ZcGePoint2d source;
  if (!MovedSource(sources_->at(i), source)) return false;
  sources_->setAt(i, source);
  ZcGePoint2d destination;
  if (!DestinationFrom(source, destination)) return false;
  destinations_->setAt(i, destination);
  EraseWarpPairMarkers(i);
  const double s[2] = {source.x, source.y}, d[2] = {destination.x, destination.y};
  WarpMarkerLines[std::size_t(i)] = AddMarkerLine(s, d);
  WarpSourceMarks[std::size_t(i)] = AddMarkerPoint(s, kSourceMarkColour);
  WarpDestinationMarks[std::size_t(i)] = AddMarkerPoint(d, kDestinationMarkColour);
  RunZoomCommand();
  return true;
}

void WarpRun::DeleteAllPairs() {
  sources_->setLogicalLength(0);
  destinations_->setLogicalLength(0);
  EraseAllMarkers();
  WarpMarkerLines.setLogicalLength(0);
  WarpSourceMarks.setLogicalLength(0);
  WarpDestinationMarks.setLogicalLength(0);
  markersErased_ = false;
  RunZoomCommand();
}

// Two corners of a window: the first with the first prompt, the other dragged from it.
bool AskWindow(int firstPrompt, int cornerPrompt, double& xmin, double& ymin, double& xmax,
               double& ymax) {
  zcutPrintf(L"\n");
  zds_point a = {0, 0, 0}, b = {0, 0, 0};
  if (zcedGetPoint(nullptr, PromptText(firstPrompt), a) != RTNORM) return false;
  if (zcedGetCorner(a, PromptText(cornerPrompt), b) != RTNORM) return false;
  xmin = std::fmin(a[0], b[0]), xmax = std::fmax(a[0], b[0]);
  ymin = std::fmin(a[1], b[1]), ymax = std::fmax(a[1], b[1]);
  return true;
}

bool WarpRun::LayGrid() {
  DeleteAllPairs();
  double xmin, ymin, xmax, ymax;
  if (!AskWindow(1010, 1011, xmin, ymin, xmax, ymax)) return false;
  long long columns = 0, rows = 0;
  double cw = 0, ch = 0;
  for (;;) {
    double x0, y0, x1, y1;
    if (!AskWindow(1012, 1013, x0, y0, x1, y1)) return false;
    cw = x1 - x0, ch = y1 - y0;
    columns = WarpGridCount(xmin, xmax, cw);
    rows = WarpGridCount(ymin, ymax, ch);
    // A cell so fine that it would lay out more points than anyone can answer is refused like
    // one larger than the window.
    if (cw <= xmax - xmin && ch <= ymax - ymin && columns * rows <= kWarpGridPointLimit) break;
    PrintPromptBetweenLines(prompt::kGridCellTooLarge);
  }
  if (columns == 0 || rows == 0) return true;
  double y = ymin;
  for (long long r = 0; r < rows; ++r) {
    double x = xmin;
    for (long long c = 0; c < columns; ++c) {
      destinations_->append(ZcGePoint2d(x, y));
      const double point[2] = {x, y};
      WarpDestinationMarks.append(AddMarkerPoint(point, kDestinationMarkColour));
      x = xmax - x > cw ? x + cw : xmax;
    }
    y = ymax - y > ch ? y + ch : ymax;
  }
  for (int i = 0; i < destinations_->length(); ++i) {
    const ZcGePoint2d grid = destinations_->at(i);
    ZcGePoint2d source;
    if (!MovedSource(grid, source)) return false;
    sources_->append(source);
    const double s[2] = {source.x, source.y}, g[2] = {grid.x, grid.y};
    WarpMarkerLines.append(AddMarkerLine(s, g));
    WarpSourceMarks.append(AddMarkerPoint(s, kSourceMarkColour));
  }
  return true;
}

int WarpRun::RunDialog() {
  auto setText = reinterpret_cast<Zelk28SetTextCallback>(Zelk28Ordinal(3));
  if (setText != nullptr) setText(nullptr, WarpDialogText);
  WarpContinue = 1;
  if (!ShowDialog()) return 0;
  display_.ShowMarkers();
  for (;;) {
    if (WarpContinue != 1) return Warp();
    bool going = true;
    switch (WarpAction) {
      case kActionAdd: going = AddPairs(); break;
      case kActionDelete: DeleteSelectedPair(); break;
      case kActionEdit: going = EditSelectedPair(); break;
      case kActionDeleteAll: DeleteAllPairs(); break;
      case kActionGrid: going = LayGrid(); break;
      default: break;  // no action to take: the dialog is asked again
    }
    if (!going || !ShowDialog()) return 0;
  }
}

int WarpRun::RunCommandLine() {
  zcedInitGet(kPositiveNumberOnly, nullptr);
  zcutPrintf(L"\n");
  int count = 0;
  if (zcedGetInt(PromptText(prompt::kPairCount), &count) != RTNORM) return 0;
  if (count <= 1) {
    PrintPromptLine(prompt::kTwoPairsNeeded);
    return 0;
  }
  display_.ShowMarkers();
  for (int i = 1; i <= count; ++i) {
    const std::wstring prompt = FormatPrompt(prompt::kSourcePoint, {i});
    if (InputPointOrEnter(prompt.c_str(), SourcePointHolder) == 0) return 0;
    zcutPrintf(L"\n");
    const ZcGePoint2d source(SourcePointHolder[0], SourcePointHolder[1]);
    sources_->append(source);
    ZcGePoint2d destination;
    if (!DestinationFrom(source, destination)) return 0;
    destinations_->append(destination);
    AddPairMarkers(source, destination);
  }
  return Warp();
}

int WarpRun::Warp() {
  EraseAllMarkers();
  display_.Restore();
  const int count = std::min(sources_->length(), destinations_->length());
  if (count == 0) {
    PrintPromptLine(prompt::kTwoPairsNeeded);
    return 0;
  }
  std::vector<geoPoint> from(static_cast<std::size_t>(count)), to(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    double s[2] = {sources_->at(i).x, sources_->at(i).y};
    double d[2] = {destinations_->at(i).x, destinations_->at(i).y};
    UcsToPixel(s);
    UcsToPixel(d);
    from[std::size_t(i)] = {s[0], s[1]};
    to[std::size_t(i)] = {d[0], d[1]};
  }
  sources_->setLogicalLength(0);
  destinations_->setLogicalLength(0);
  PrintPromptBetweenLines(prompt::kWarping);
  reditWarp record{CurrentImageRecord->switch78 != 0 ? 1 : 2, count, from.data(), to.data()};
  const int status = RasterEdit(REDIT_WARP, &record);
  if (status == 0) {
    IsmRefreshAndRedraw();
  } else {
    PrintPromptLine(prompt::kImageNotWarped);
  }
  return status == 0 ? 1 : 0;
}

}  // namespace

long long WarpGridCount(double low, double high, double cell) {
  if (!(cell > 0)) return 0;
  const double whole = std::trunc((high - low) / cell);
  if (!(whole < double(1LL << 40))) return 1LL << 40;
  const long long cells = static_cast<long long>(whole);
  return low + double(cells) * cell == high ? cells + 1 : cells + 2;
}

const wchar_t* WarpDialogText(int key) {
  for (const TextRange& range : kDialogTexts) {
    if (key >= range.firstKey && key < range.firstKey + range.count) {
      return DialogPromptText(range.firstPrompt + key - range.firstKey);
    }
  }
  return nullptr;
}

int CmdJWARP() {
  if (!EnsureActiveImage(CurrentImageRecord)) return 0;
  WarpRun run;
  if (!run.Created()) return 0;
  DialogSwitches = DialogModeFlags();
  if (HostVersion > 11 && (DialogSwitches & 1) != 0) return run.RunDialog();
  return run.RunCommandLine();
}
