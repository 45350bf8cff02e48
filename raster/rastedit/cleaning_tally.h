// What an automatic cleaning erased, by what it took it for, handed back to whoever asked.
#pragma once

#include <cstdint>

struct CleaningTally {
  // Black pixels of what lay outside the page's active area or its text block: the scan's border.
  std::uint64_t borderPixels = 0;
  // Black pixels of the dark border and crease lines the page analysis found (a scanner's lid
  // band, a gutter's shadow).
  std::uint64_t linePixels = 0;
  // Black pixels of the specks and other loose marks inside the page.
  std::uint64_t speckPixels = 0;
};
