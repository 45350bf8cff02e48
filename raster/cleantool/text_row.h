// One text row of a page: a chain of character-sized objects along one band, with its box and the
// two text lines; and where the page's character-height statistics sit in the page record.
#pragma once

#include <cstdint>

#include "raster/cleantool/object_grabber.h"

struct PageContext;

struct TextRow {
  TextRow* next;
  TextRow* prev;
  std::int32_t xmin, ymin, xmax, ymax;  // inclusive
  std::int32_t width, height;           // xmax - xmin + 1, ymax - ymin + 1
  std::uint8_t swapped;                 // 1 while x and y of the row and its members are exchanged
  std::int32_t topline, baseline;
  std::int32_t textheight;
  scObject* members;  // ordered along the row, linked through next and prev
  std::int32_t nmembers;
  std::uint32_t horizontal;  // 1 when traced along x
  std::int32_t fitcode;      // 4: lines reset to the row box
  std::int32_t rhoCache;     // 0, or the row's speck density + 1
  std::int32_t nbig;
};

// Indices into PageContext::rowStatistics.
enum RowStatistic : int {
  kCharHeight = 0,
  kCharLow,
  kCharHigh,
  kBigHeight,
  kBigLow,
  kBigHigh,
  kThirdHeight,
  kThirdLow,
  kThirdHigh,
  kHalfHeight,
  kHalfLow,
  kHalfHigh,
};

// Sets the row's lines and, with a positive target, stretches it to that height; 1, or 0 when no
// object list could be had.
int CompleteRow(PageContext* context, TextRow* row, std::int32_t targetHeight);
