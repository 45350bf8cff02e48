/*
 * Moves the cursor's point onto nearby raster features while the host asks for a point. The
 * reactor, attached to a document's input point manager, is told when a prompt begins and ends; it
 * installs the filter at the start and removes it at the end, when the filter found before comes
 * back. In between the host calls our filter, which tries the active snap modes through
 * TryAutoRasterSnap. All of this shares the one RasterSnap object, whose suspended flag the
 * transparent snap commands raise during their own prompts, and the AutoRasterSnap switch.
 */
#include "commands/raster_snap_state.h"

#include "commands/raster_snaps.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/runtime/doc_manager.h"
#include "rasterize/snap_system_variable.h"

RasterSnapState RasterSnap;
std::int32_t AutoRasterSnap = 0;

namespace {

// The host object snap bits tried, intersection first and node last, with the tooltip of each.
struct AutoSnapRow {
  int hostBit;
  int tooltip;
};
constexpr AutoSnapRow kAutoSnapRows[] = {{32, prompt::kSnapPerpendicular},
                                         {1, prompt::kSnapEndpoint},
                                         {512, prompt::kSnapMidArc},
                                         {8, prompt::kSnapNone}};

// The input point manager of the current document; null when the host has none.
ZcEdInputPointManager* CurrentPointManager() {
  ZcApDocManager* documents = zcDocManagerPtr();
  if (documents == nullptr) return nullptr;
  ZcApDocument* document = documents->curDocument();
  return document != nullptr ? document->inputPointManager() : nullptr;
}

}  // namespace

Zcad::ErrorStatus JCInputPointFilter::processInputPoint(const ZcEdInputPoint& input,
                                                        ZcEdInputPointFilterResult& result) {
  // Answering eOk with the result untouched leaves the host's own point in force. The suspended
  // test keeps the filter out while RunRasterSnap asks its points, which are searched there with
  // the command's own mode.
  if (AutoRasterSnap == 0 || !input.pointComputed() || IsRasterSnapSuspended()) return Zcad::eOk;
  const int bits = GetSnapSysVar();
  const double computed[2] = {input.computedPoint().x, input.computedPoint().y};
  const double last[2] = {input.lastPoint().x, input.lastPoint().y};
  for (const AutoSnapRow& row : kAutoSnapRows) {
    // The first row that finds a point wins, so the table's order is the priority. With bits 33
    // (32 + 1), row 32 is tried first and row 1 when that finds nothing; rows 512 and 8 are
    // skipped.
    if ((bits & row.hostBit) == 0) continue;
    double point[2] = {0, 0};
    if (TryAutoRasterSnap(row.hostBit, computed, last, point) != 1) continue;
    result.setDisplayOsnapGlyph(true);
    result.setNewTooltipString(PromptText(row.tooltip));
    result.setNewPoint(ZcGePoint3d(point[0], point[1], 0));
    break;
  }
  return Zcad::eOk;
}

void JovContextReactor::beginGetPoint(const zds_point, const ZCHAR*) {
  if (AutoRasterSnap == 0) return;
  if (RasterSnap.installFilter() == 0) {
    zcutPrintf(L"Cannot install point filter.\n");
    zcutPrintf(L"%s", PromptText(prompt::kRasterSnapNotStarted));
  }
}

void JovContextReactor::endGetPoint(int, const zds_point) { RasterSnap.removeFilter(); }

int RasterSnapState::installFilter() {
  if (AutoRasterSnap != 1) return 1;
  ZcEdInputPointManager* manager = CurrentPointManager();
  if (manager == nullptr) return 0;
  // A prompt inside a prompt that already has our filter keeps it as it is.
  if (filterInstalled == 1 && manager->currentPointFilter() == &filter) {
    ++promptDepth;
    return 1;
  }
  // The filter found is remembered and revoked before ours is registered. If the host refuses to
  // revoke it, it stays in place and is forgotten here, so that a later removal does not register
  // it a second time.
  previousFilter = manager->currentPointFilter();
  if (previousFilter != nullptr && manager->revokePointFilter(previousFilter) != Zcad::eOk) {
    previousFilter = nullptr;
    return 0;
  }
  if (manager->registerPointFilter(&filter) == Zcad::eOk) {
    filterInstalled = 1;
    promptDepth = 1;
    return 1;
  }
  if (previousFilter != nullptr) manager->registerPointFilter(previousFilter);
  previousFilter = nullptr;
  return 0;
}

int RasterSnapState::removeFilter() {
  if (filterInstalled == 0) return 1;
  ZcEdInputPointManager* manager = CurrentPointManager();
  if (manager == nullptr) return 0;
  // An outer prompt sets the depth to 1 and a nested one raises it to 2; the nested end brings it
  // back to 1 and the filter stays for the outer prompt, whose end removes it.
  if (promptDepth > 1) {
    --promptDepth;
    return 1;
  }
  filterInstalled = 0;
  promptDepth = 0;
  if (manager->revokePointFilter(manager->currentPointFilter()) != Zcad::eOk) {
    previousFilter = nullptr;
    return 0;
  }
  if (previousFilter != nullptr) {
    manager->registerPointFilter(previousFilter);
    previousFilter = nullptr;
  }
  return 1;
}

int RasterSnapState::attachReactor() {
  ZcEdInputPointManager* manager = CurrentPointManager();
  if (manager == nullptr) return 0;
  // Attached already: to this document it stays; from another one it moves here, so the host
  // never keeps a reactor the module has lost track of.
  if (reactorAttached == 1 && pointManager == manager) return 1;
  if (reactorAttached == 1 && detachReactor() == 0) return 0;
  pointManager = manager;
  if (manager->addInputContextReactor(&reactor) == Zcad::eOk) {
    reactorAttached = 1;
    return 1;
  }
  pointManager = nullptr;
  return 0;
}

int RasterSnapState::detachReactor() {
  if (reactorAttached == 1 && pointManager != nullptr) {
    ZcApDocManager* documents = zcDocManagerPtr();
    if (documents == nullptr || documents->curDocument() == nullptr) return 0;
    // pointManager may belong to a document closed since it was stored, so it is compared with the
    // managers of the open documents before it is used. With no match the stored pointer is
    // dropped without a call through it.
    ZcApDocumentIterator* open = documents->newZcApDocumentIterator();
    for (; !open->done(); open->step()) {
      ZcApDocument* document = open->document();
      if (document->inputPointManager() != pointManager) continue;
      reactorAttached = 0;
      if (pointManager->removeInputContextReactor(&reactor) != Zcad::eOk) {
        pointManager = nullptr;
        delete open;
        return 0;
      }
      break;
    }
    delete open;
  }
  reactorAttached = 0;
  pointManager = nullptr;
  return 1;
}

// Free functions, since the image layer registers plain function pointers (image/command_calls.h).
int AddRasterSnapReactor() { return RasterSnap.attachReactor(); }
int RemoveRasterSnapReactor() { return RasterSnap.detachReactor(); }
void SuspendRasterSnap() { RasterSnap.suspended = 1; }
void ResumeRasterSnap() { RasterSnap.suspended = 0; }
int IsRasterSnapSuspended() { return RasterSnap.suspended; }
int IsAutoRasterSnapOn() { return AutoRasterSnap; }
void AutoRasterSnapOff() { AutoRasterSnap = 0; }
void AutoRasterSnapOn() { AutoRasterSnap = 1; }
