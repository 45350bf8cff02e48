// Protection of dotted and dashed lines: small objects whose tops (or left sides) gather in thin
// bands of a coarse grid, and whose centres lie on one straight line, are kept from the erase.
#pragma once

#include <cstdint>

#include "raster/cleantool/page_context.h"

// The per-pass sizes, derived from the resolution.
struct FeatureTableParameters {
  std::int32_t xsize, ysize;  // cell size
  std::int32_t ext;           // window extension along the line
  std::int32_t minsize;
  std::int32_t countsave;
  std::int32_t lthresh;
  double varthresh;
  std::int32_t linetol;
  std::int32_t minmeanmass;
};

FeatureTableParameters HorizontalFeatureParameters(std::int32_t dpi);
FeatureTableParameters VerticalFeatureParameters(std::int32_t dpi);

// Row-major int16 cells of one pass.
struct FeatureTable {
  std::int32_t fmaxx, fmaxy;
  std::int16_t* cells;
};

// The table being tested, module-wide between make and save; null outside a pass.
const FeatureTable* CurrentFeatureTable();

// Each pass builds its table, marks the aligned objects (class 8) and frees it; 1.
std::int32_t run_ftab_h(PageContext* context);
std::int32_t run_ftab_v(PageContext* context);
// Build and filter the table; 0 when it could not be made.
std::int32_t make_ftab_h(PageContext* context, std::int32_t xsize, std::int32_t ysize,
                         std::int32_t minsize, std::int32_t countsave);
std::int32_t make_ftab_v(PageContext* context, std::int32_t xsize, std::int32_t ysize,
                         std::int32_t minsize, std::int32_t countsave);
void save_ftab_h(PageContext* context, std::int32_t xsize, std::int32_t ysize, std::int32_t xext,
                 std::int32_t lthresh, double varthresh, std::int32_t linetol,
                 std::int32_t minmeanmass);
void save_ftab_v(PageContext* context, std::int32_t xsize, std::int32_t ysize, std::int32_t yext,
                 std::int32_t lthresh, double varthresh, std::int32_t linetol,
                 std::int32_t minmeanmass);
void free_ftab();
