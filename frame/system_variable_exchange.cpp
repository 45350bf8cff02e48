#include "frame/system_variable_exchange.h"

#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/sysvars.h"

int ExchangeSysVar(int value) {
  resbuf current{};
  if (zcedGetVar(PromptText(prompt::kCmdEchoVariable), &current) != RTNORM) return 0;
  // A variable the host keeps as a long is written and answered as one, so that the value
  // answered here comes back whole when the caller restores it.
  resbuf next{};
  if (current.restype == RTLONG) {
    next.restype = RTLONG;
    next.resval.rlong = value;
  } else {
    next.restype = RTSHORT;
    next.resval.rint = static_cast<short>(value);
  }
  zcedSetVar(PromptText(prompt::kCmdEchoVariable), &next);
  if (current.restype == RTLONG) return current.resval.rlong;
  return current.restype == RTSHORT ? static_cast<short>(current.resval.rint) : 0;
}
