// What the entity walk keeps while one rasterizing command runs.
#pragma once

#include <cstdint>

#include "platform/host/database/resbuf.h"

struct RasterizeWalkState {
  std::int64_t total = 1;      // entities the progress meter counts
  std::int64_t remaining = 1;
  int lastPercent = -1;
  int depth = 0;               // block nesting, 0 at top level
  bool nestingExceeded = false;  // a block reference nested too deep: its enclosing walk stops
  std::int64_t cellDraws = 0;   // block members drawn for the array cells of one top-level entity
  bool limitReported = false;   // a refusal naming its limit was printed (once a command)
  int limitRefusals = 0;        // drawings refused at a limit, each named by a message
  zds_name selection = {0, 0};  // the command's selection set
};

// Reset by each command.
extern RasterizeWalkState WalkState;

// The pen width in pixels of the mode's line width (drawing units), 1 to 32767.
int LineWidthPixels(int imageMode);

// Block nesting deeper than this is taken for a block that contains itself.
inline constexpr int kMaxBlockNesting = 64;

// The most block members the array cells under one top-level entity may draw (cells that
// cannot reach the image are not drawn and do not count): about what a burn draws in a second.
inline constexpr std::int64_t kMaxCellDraws = std::int64_t(1) << 18;

// a * b and a + b for counts that are not negative, held at the largest count instead of
// overflowing: a drawing's numbers multiply through nested arrays.
std::int64_t SaturatingProduct(std::int64_t a, std::int64_t b);
std::int64_t SaturatingSum(std::int64_t a, std::int64_t b);
