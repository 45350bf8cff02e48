/*
 * Holds one file-wide set of pixel runs with a centre and a size, and draws either those runs or
 * the engine's pictures around them through the caller's callback. Each setter drops the previous
 * state first and fills in the rest once the allocation has succeeded, so a failure leaves the
 * state empty. Both drawings map 10 x size picture pixels about the centre to the canvas, which
 * keeps them at one scale.
 */
#include "raster/textrec/text_draw_state.h"

#include <algorithm>

#include "raster/rastedit/rast_display.h"
#include "raster/rastedit/redit_state.h"
#include "raster/textrec/textrec_memory.h"

namespace {

// The state owns runs, and size stays at least 1 because both drawings divide by it.
struct DrawState {
  int centreX = 0;
  int centreY = 0;
  int size = 1;
  TextRun* runs = nullptr;
  std::uint32_t runCount = 0;
};

DrawState state;

}  // namespace

bool textSetDrawState(int centreX, int centreY, int size, const TextRun* runs,
                      std::uint32_t runCount) {
  textClearDrawState();
  state.runs = static_cast<TextRun*>(TextAlloc(runCount, sizeof(TextRun)));
  if (state.runs == nullptr) return false;
  std::copy(runs, runs + runCount, state.runs);
  state.runCount = runCount;
  state.centreX = centreX;
  state.centreY = centreY;
  state.size = std::max(size, 1);
  return true;
}

bool textSetDrawFrame(int centreX, int centreY, int size, int x0, int y0, int x1, int y1) {
  textClearDrawState();
  // These counts must match the loops below, four runs a step, or n would pass the end of the
  // allocation: a box (0, 0)-(10, 6) gives 6 columns and 6 rows, 48 runs.
  const std::int64_t across = std::max(0, x1 - 3 - (x0 + 2) + 1);
  const std::int64_t down = std::max(0, y1 - y0);
  const std::int64_t count = 4 * across + 4 * down;
  state.runs = static_cast<TextRun*>(TextAlloc(std::size_t(count), sizeof(TextRun)));
  if (state.runs == nullptr) return false;
  std::uint32_t n = 0;
  for (int x = x0 + 2; x <= x1 - 3; ++x) {
    for (int y : {y0, y0 + 1, y1, y1 - 1}) state.runs[n++] = TextRun{y, x, x};
  }
  for (int y = y0; y <= y1 - 1; ++y) {
    for (int x : {x0 + 2, x1 - 2, x0 + 1, x1 - 1}) state.runs[n++] = TextRun{y, x, x};
  }
  state.runCount = n;
  state.centreX = centreX;
  state.centreY = centreY;
  state.size = std::max(size, 1);
  return true;
}

void textClearDrawState() {
  TextFree(state.runs);
  state = DrawState{};
}

void textDrawContext(int width, int height, TextRunDraw run) {
  const RasterEditState& e = Engine();
  if (e.workImage == nullptr || run == nullptr) return;
  const double s = state.size;
  double left = state.centreX - 5 * s, top = state.centreY - 5 * s;
  double right = state.centreX + 5 * s, bottom = state.centreY + 5 * s;
  int offsetX = 0, offsetY = 0;
  if (left < 0) {
    // What lies off the picture becomes a margin, computed before width shrinks: centre 20, size
    // 10 and width 200 give left -30, offsetX 60 and width 140.
    offsetX = int(-left * width / (10 * s));
    width += int(left * width / (10 * s));
    left = 0;
  }
  if (top < 0) {
    offsetY = int(-top * height / (10 * s));
    height += int(top * height / (10 * s));
    top = 0;
  }
  const double w = e.workImage->columns, h = e.workImage->rows;
  if (right > w) {
    width -= int(width / (10 * s) * (right - w));
    right = w - 1;
  }
  if (bottom > h) {
    height -= int(height / (10 * s) * (bottom - h));
    bottom = h - 1;
  }
  const geoBox window{left, top, right, bottom};
  for (TPicture* picture : {e.workImage, e.selectImage}) {
    if (picture != nullptr) {
      rastDisplayImageAsLineDraw(picture, run, offsetX, offsetY, width, height, &window);
    }
  }
}

void textDrawCharacter(int width, int height, TextRunDraw run) {
  if (state.runs == nullptr || run == nullptr) return;
  std::sort(state.runs, state.runs + state.runCount, [](const TextRun& a, const TextRun& b) {
    return a.row != b.row ? a.row < b.row : a.first < b.first;
  });
  const int scale = 10 * state.size;
  auto X = [&](int x) { return (x - state.centreX) * width / scale + width / 2; };
  auto Y = [&](int y) { return (y - state.centreY) * height / scale + height / 2; };
  std::uint32_t i = 0;
  while (i < state.runCount) {
    TextRun merged = state.runs[i++];
    // Relies on the sort above: runs 3-5 and 6-9 of a row become 3-9, and points the frame holds
    // twice at its corners collapse.
    while (i < state.runCount && state.runs[i].row == merged.row &&
           state.runs[i].first <= merged.last + 1) {
      merged.last = std::max(merged.last, state.runs[i].last);
      ++i;
    }
    // Starting one canvas pixel early gives a single-pixel run some length even where both its
    // ends scale to the same X.
    run(X(merged.first) - 1, X(merged.last), Y(merged.row));
  }
}
