#include "rasterize/snap_system_variable.h"

#include "frame/prompt_tables.h"
#include "platform/host/editor/sysvars.h"

int GetSnapSysVar() {
  resbuf value{};
  if (zcedGetVar(PromptText(668), &value) != RTNORM) return 0;
  if (value.restype == RTSHORT) return value.resval.rint;
  if (value.restype == RTLONG) return static_cast<int>(value.resval.rlong);
  return 0;
}
