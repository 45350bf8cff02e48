// The status-bar progress meter. The headless host draws it as a bar on standard error when that
// is a terminal; it never reaches the transcript.
#pragma once

#include "platform/host/database/resbuf.h"

// Starts a meter with a label over [minimum, maximum]. Answers 0.
int zcedSetStatusBarProgressMeter(const ZCHAR* label, int minimum, int maximum);
// Moves the meter (a value outside the range is clamped). Answers 0, -1 without a meter.
int zcedSetStatusBarProgressMeterPos(int position);
// Takes the meter away.
void zcedRestoreStatusBar();

namespace jovhost {
struct ProgressMeterState {
  bool shown = false;
  int minimum = 0;
  int maximum = 100;
  int position = 0;
  int updates = 0;  // positions set since the meter started
};
const ProgressMeterState& ProgressMeter();
// Whether the bar is drawn on standard error (default: when it is a terminal).
void SetProgressBarOutput(bool draw);
}  // namespace jovhost
