// The looks across a level or upright line, gathered by whole pixels: at every step along such a
// line the looks across meet the same pixels across, so each pixel is read once a step for the
// one or two looks, half a pixel apart, that round onto it. Most lines of a drawing are level or
// upright, and the passes that read a line's stroke take a look across it at every step.
#pragma once

#include <cstdint>
#include <optional>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_point.h"

// The looks across a line parallel to an axis, from `from` across, half a pixel apart, as the
// reader of the ink across takes them; those inside the picture, and the pixels across inside it
// with the looks falling on each. A look outside reads white.
struct R2vAxisLooks {
  bool level;  // the looks across step along y, the line along x
  double from = 0;
  int count = 0;
  std::uint64_t inside = 0;
  int pixels = 0;
  std::uint32_t across[64];
  std::uint64_t looks[64];
};

// The looks within `reach` across the line from a in the unit direction u, its normal n (u turned
// a quarter to the left); none for a slanted line or more looks than a word holds.
std::optional<R2vAxisLooks> r2vAxisLooksOf(const TPicture* picture, R2vPoint a, R2vPoint u,
                                           R2vPoint n, double reach);

// The looks across at a + u t as bits (bit k: look k is black), as InkAcrossRuns reads them there.
std::uint64_t r2vAxisLooksAt(const TPicture* picture, R2vPoint a, R2vPoint u,
                             const R2vAxisLooks& axis, double t);
