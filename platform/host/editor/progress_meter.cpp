/*
 * Keeps a single status-bar meter for the process and redraws it as a text bar on standard error.
 * Starting a meter sets its label and range, each later position is clamped into that range and
 * counted, and restoring wipes the bar's line. The state changes whether or not the bar is drawn,
 * so ProgressMeter() can be read without a terminal.
 */
#include "platform/host/editor/progress_meter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/host/editor/command_line.h"

namespace jovhost {
namespace {
ProgressMeterState state;
std::wstring label;
int drawMode = -1;  // -1: decide by whether standard error is a terminal

bool Drawing() {
  if (drawMode < 0) drawMode = isatty(STDERR_FILENO) ? 1 : 0;
  return drawMode == 1;
}

void Draw() {
  if (!Drawing()) return;
  constexpr int kWidth = 40;
  long span = static_cast<long>(state.maximum) - state.minimum;
  // An empty range draws an empty bar instead of dividing by zero; position 50 of 0 to 200 gives
  // 50 * 40 / 200 = 10 marks.
  long done = span > 0 ? (static_cast<long>(state.position) - state.minimum) * kWidth / span : 0;
  std::string bar(static_cast<std::size_t>(std::clamp(done, 0L, static_cast<long>(kWidth))), '#');
  bar.resize(kWidth, '-');
  std::fprintf(stderr, "\r%s [%s] %d/%d", WideToUtf8(label).c_str(), bar.c_str(),
               state.position - state.minimum, state.maximum - state.minimum);
  std::fflush(stderr);
}
}  // namespace

const ProgressMeterState& ProgressMeter() { return state; }
void SetProgressBarOutput(bool draw) { drawMode = draw ? 1 : 0; }
}  // namespace jovhost

int zcedSetStatusBarProgressMeter(const ZCHAR* label, int minimum, int maximum) {
  using jovhost::state;
  jovhost::label = label != nullptr ? label : L"";
  state.shown = true;
  state.minimum = minimum;
  // Keeps the bounds in order, which std::clamp requires when a position is set.
  state.maximum = std::max(minimum, maximum);
  state.position = minimum;
  state.updates = 0;
  jovhost::Draw();
  return 0;
}

int zcedSetStatusBarProgressMeterPos(int position) {
  using jovhost::state;
  if (!state.shown) return -1;
  state.position = std::clamp(position, state.minimum, state.maximum);
  ++state.updates;
  jovhost::Draw();
  return 0;
}

void zcedRestoreStatusBar() {
  using jovhost::state;
  if (state.shown && jovhost::Drawing()) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  state.shown = false;
}
