// The automatic raster snap's hold on the host: an input context reactor told of the start and end
// of every point prompt, which registers our input point filter for the prompt's length (the
// filter registered before it is registered again afterwards), and the switches shared with the
// transparent snap commands.
#pragma once

#include <cstdint>

#include "platform/host/runtime/input_point.h"

// Replaces the cursor's computed point by a raster snap point for the host's object snap modes.
class JCInputPointFilter : public ZcEdInputPointFilter {
 public:
  Zcad::ErrorStatus processInputPoint(const ZcEdInputPoint& input,
                                      ZcEdInputPointFilterResult& result) override;
};

// Installs the filter at the start of a point prompt and removes it at the end.
class JovContextReactor : public ZcEdInputContextReactor {
 public:
  void beginGetPoint(const zds_point basePoint, const ZCHAR* prompt) override;
  void endGetPoint(int status, const zds_point point) override;
};

class RasterSnapState {
 public:
  ~RasterSnapState() { previousFilter = nullptr; }
  // Each answers 1 on success or when there was nothing to do, 0 when the host state is missing
  // or the host refused.
  int installFilter();
  int removeFilter();
  int attachReactor();
  int detachReactor();

  std::int32_t suspended = 0;
  JovContextReactor reactor;
  std::int32_t reactorAttached = 0;
  ZcEdInputPointManager* pointManager = nullptr;
  JCInputPointFilter filter;
  ZcEdInputPointFilter* previousFilter = nullptr;
  std::int32_t filterInstalled = 0;
  // Point prompts asked inside one another (a transparent command's own prompts) while ours is
  // registered: only the outermost one's end removes it.
  int promptDepth = 0;
};

extern RasterSnapState RasterSnap;
// The automatic raster snap switch, set and cleared by JAUTOSNAP.
extern std::int32_t AutoRasterSnap;

int AddRasterSnapReactor();
int RemoveRasterSnapReactor();
void SuspendRasterSnap();
void ResumeRasterSnap();
int IsRasterSnapSuspended();
int IsAutoRasterSnapOn();
void AutoRasterSnapOff();
void AutoRasterSnapOn();
