// Crease line analysis of one lifted candidate object: bands of non-white tiles where it runs
// long (strips), the links where horizontal and vertical strips cross, cuts across each strip at
// a tenth of an inch, and a state per strip that says whether it holds a straight dark line.
#pragma once

#include <cstdint>

#include "platform/heap/win32_heap.h"
#include "raster/picture/tpicture.h"

struct PageContext;
struct CreaseCandidate;

struct StripSample {
  std::int32_t position;  // along the strip
  std::int32_t first;     // first black across the strip, -1 for an empty cut
  std::int32_t last;      // end of the last black run, -1 for an empty cut
  std::int16_t length;    // valid x (last - first + 1); valid is -1 inside a crossing strip
  std::int16_t gaps;      // white between the first and the last black run
};

struct StripPoint {
  std::int32_t x, y;
};

struct ThicknessPeak {
  std::int32_t thickness, count;
};

// Strip states; bit 0 marks a line candidate.
enum StripState : std::int32_t {
  kStripNoLine = 0,
  kStripLine = 1,
  kStripHollow = 2,
  kStripSolidLine = 3,
  kStripRejected = 16,
};

struct CreaseStrip {
  CreaseStrip* next;
  std::int32_t x0, y0, x1, y1;  // inclusive page pixels
  StripPoint s1, s2, e1, e2;    // start and end cut
  std::int32_t side;            // 0..2 horizontal thirds, 3..5 vertical thirds
  std::int32_t distance;
  std::int32_t length;
  std::int32_t thickness;
  std::int32_t state;
  std::int32_t visited;
  std::int32_t sampleCount;
  StripSample* samples;
  ThicknessPeak peaks[3];
};

struct StripLink {
  StripLink* next;
  std::uint8_t code;  // hpos + vpos
  std::uint8_t h;     // index of the horizontal strip
  std::uint8_t hpos;  // 8 left end, 16 right end, 12 between
  std::uint8_t v;     // index of the vertical strip
  std::uint8_t vpos;  // 1 top, 3 bottom, 2 between
};

inline bool IsLineCandidate(const CreaseStrip* strip) { return (strip->state & 1) != 0; }

// The strip of the candidate's list at the index, or null past its end.
CreaseStrip* StripAt(const CreaseCandidate* candidate, std::int32_t index);

std::int32_t FindTileStrips(CreaseCandidate* candidate, const TPicture* picture,
                            std::int32_t threshold, std::int32_t transposed);
std::int32_t AddTileStrip(CreaseCandidate* candidate, std::int32_t c, std::int32_t e,
                          std::int32_t d, std::int32_t b, std::int32_t transposed);
std::int32_t LinkStrips(CreaseCandidate* candidate);
std::int32_t SampleStrip(PageContext* context, CreaseCandidate* candidate, std::int32_t index);
std::int32_t ClassifyStrip(PageContext* context, CreaseStrip* strip, std::int32_t vertical,
                           std::int32_t index);
std::int32_t ClassifyCandidateStrips(PageContext* context);
std::int32_t PruneStripLines(PageContext* context);
// The thickness limit set by the last ClassifyStrip.
std::int32_t StripThickLimit();
// The heap that strips, samples and links come from (the page heap of the analysis); null
// between analyses.
void UseCreaseHeap(HANDLE heap);
