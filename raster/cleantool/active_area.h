// The active area of a scanned page: the box around its content, the long dark lines near the
// edges of that box (scanner-lid borders, page edges, frame lines, a book's crease), the split of
// an open book into two pages at its gutter, and the erase of those lines from the page.
#pragma once

#include <cstdint>

#include "raster/cleantool/crease_strips.h"
#include "raster/cleantool/object_sets.h"
#include "raster/cleantool/page_context.h"
#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"

// One long object lifted out of the page for the line analysis.
struct CreaseCandidate {
  CreaseCandidate* next;
  scObject* object;
  TPicture* picture;     // page-sized, holds the lifted object
  TPicture* transposed;  // its diagonal mirror
  std::int32_t stripCount, horizontalStrips, verticalStrips, linkCount;
  std::int32_t sampleSpacing;   // dpi / 10
  std::int32_t maximumSamples;  // max(width, height) / spacing
  CreaseStrip* strips;          // horizontal strips first, then the vertical ones
  CreaseStrip* firstVertical;
  StripLink* links;
};

// Quadrilateral vertices in the order top-left, top-right, bottom-right, bottom-left.
struct PageQuads {
  geoPolyline quad[2];
  geoPoint points[2][4];
};

// Values of CreaseRecord::splitKind.
enum : std::int32_t {
  kSplitNone = 0,        // quad 0 is the active area
  kSplitHorizontal = 1,  // upper page, lower page
  kSplitVertical = 2,    // left page, right page
};

struct CreaseRecord {
  CreaseCandidate* candidates;  // newest first
  std::int32_t* runs;           // one run list for max(width, height) + 3 pixels
  PageQuads quads;
  std::int32_t splitKind;
};

// Whether a deskewed page is small enough for the analysis: size class at most 2 and, for class
// 1, a longer side under 13 inches.
bool ActiveAreaApplies(std::int32_t sizeClass, std::uint32_t rows, std::uint32_t columns, double dpi);
// Measures the content box and runs the crease analysis; 0 when the content box is missing or
// under an inch either way (nothing else done), 1 otherwise.
std::int32_t FindActiveArea(PageContext* context);
// Lifts and analyses the crease candidates; the sum of their line counts.
std::int32_t FindCreases(PageContext* context);
// Puts every candidate back, without its line bands when it holds a line; 0 without a crease
// record, else 1.
std::int32_t ApplyCreases(PageContext* context);
// Frees the pictures of every candidate.
void FreeCreaseCandidates(PageContext* context);
// Box of the objects at least minwidth wide or minheight high, started at (xstart, ystart, 0, 0);
// answers how many objects it used.
std::int32_t ObjectSetBounds(const scObjectSet* set, std::int32_t xstart, std::int32_t ystart,
                             std::int32_t minwidth, std::int32_t minheight, double box[4]);

// Steps of the analysis, open for the cleaning driver's tests.
CreaseCandidate* NewCreaseCandidate(PageContext* context);
// The gutter line among the candidates' line strips, or null.
CreaseStrip* PickGutterLine(PageContext* context);
CreaseStrip* JunctionGutterLine(PageContext* context);
CreaseStrip* SelectGutterLine(PageContext* context);
void SetPageQuads(PageContext* context, const CreaseStrip* gutter);
