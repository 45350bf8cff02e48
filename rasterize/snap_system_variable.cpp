/*
 * Reads integer host system variables, taking short and long results alike; a failed read or a
 * result of another type gives the caller's fallback instead.
 */
#include "rasterize/snap_system_variable.h"

#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/sysvars.h"

int GetSnapSysVar() { return IntegerSystemVariable(PromptText(prompt::kOsModeVariable)); }

int IntegerSystemVariable(const wchar_t* name, int fallback) {
  resbuf value{};
  if (zcedGetVar(name, &value) != RTNORM) return fallback;
  if (value.restype == RTSHORT) return value.resval.rint;
  if (value.restype == RTLONG) return static_cast<int>(value.resval.rlong);
  return fallback;
}
