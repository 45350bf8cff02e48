// The erasing's filled-shapes step reads its windows a word of 32 pixels at a time (ink, filled
// ink and cores as bits, the bytes cleared in runs). Random sheets drawn in inches (blobs from a
// note head to a clef, bars of heavy pens, thin strokes through them, pin-holes in the blobs,
// entities standing for the ink in every way a conversion writes them) at 150 to 600 dpi, clean
// and ragged, read in windows of the whole page and of a quarter of a million pixels, must be
// judged exactly as the step judged them when it read every window byte by byte: the hashes
// below are of the footprint it left and of the large shapes it marked left whole then. A
// change to what the step decides changes them on purpose, and then they are recorded anew.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "raster/rastedit/filled_shapes_whole.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/large_shapes_figures.h"
#include "tests/support/picture_model.h"

namespace r2vtool_filled_shapes_whole_pages_test {

namespace {

using fidelity::Figure;
using fidelity::Polygon;
using fidelity::Stroke;

constexpr double kMillimetre = 1 / 25.4;
constexpr double kSheetInches = 3;
constexpr int kBlobs = 25, kBars = 12, kThinStrokes = 40, kPinHoles = 60;
// Blobs' half axes, inches: a small note head to a clef.
constexpr double kSmallestBlob = 0.02, kLargestBlob = 0.15;
// Heavy bars' pens and lengths, and the thin strokes' pens.
constexpr double kHeavyPenLeast = 0.5 * kMillimetre, kHeavyPenMost = 2 * kMillimetre;
constexpr double kBarLeast = 0.1, kBarMost = 1.5;
constexpr double kThinPenLeast = 0.1 * kMillimetre, kThinPenMost = 0.35 * kMillimetre;
// Within a pin-hole's reach every pixel is ink before it is made: the hole lies inside a blob.
constexpr int kPinHoleReach = 3;

struct Sheet {
  Figure ink;
  std::vector<Stroke> entities;
  std::vector<Polygon> solids;
};

// A stroke and what the entities write of it: all, a thinner pen along its middle, part of its
// length, or nothing.
void WriteStroke(Sheet& s, const Stroke& stroke, int way) {
  s.ink.strokes.push_back(stroke);
  const auto& [x0, y0, x1, y1, pen] = stroke;
  if (way == 0) s.entities.push_back(stroke);
  if (way == 1) s.entities.push_back({x0, y0, x1, y1, pen / 2});
  if (way == 2) s.entities.push_back({x0, y0, x0 + 0.6 * (x1 - x0), y0 + 0.6 * (y1 - y0), pen});
}

Sheet RandomSheet(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> place(0.15, kSheetInches - 0.15), unit(0, 1);
  std::uniform_int_distribution<int> way(0, 3);
  const auto between = [&](double least, double most) { return least + (most - least) * unit(random); };
  Sheet s;
  for (int k = 0; k < kBlobs; ++k) {
    const double cx = place(random), cy = place(random);
    const double a = between(kSmallestBlob, kLargestBlob), b = between(kSmallestBlob, a);
    const double tilt = between(-90, 90);
    s.ink.polygons.push_back(large_shapes_figures::Ellipse(cx, cy, a, b, tilt));
    // Solids over its middle, a stroke across it as wide as it is thin, or nothing.
    const int written = way(random);
    if (written == 0) s.solids.push_back(large_shapes_figures::Ellipse(cx, cy, 0.7 * a, 0.7 * b, tilt));
    if (written == 1) s.entities.push_back({cx - a, cy, cx + a, cy, 2 * b});
  }
  for (int k = 0; k < kBars; ++k) {
    const double x = place(random), y = place(random), length = between(kBarLeast, kBarMost);
    const double angle = between(0, 3.14159);
    WriteStroke(s, {x, y, x + length * std::cos(angle), y + length * std::sin(angle),
                    between(kHeavyPenLeast, kHeavyPenMost)},
                way(random));
  }
  for (int k = 0; k < kThinStrokes; ++k) {
    const double x = place(random), y = place(random), length = between(0.2, 2);
    const double angle = between(0, 3.14159);
    WriteStroke(s, {x, y, x + length * std::cos(angle), y + length * std::sin(angle),
                    between(kThinPenLeast, kThinPenMost)},
                way(random) % 3);
  }
  return s;
}

// Pin-holes of one to three pixels deep inside the ink.
void PunchPinHoles(BitPicture& ink, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::uint32_t> x(kPinHoleReach, ink.columns - 1 - kPinHoleReach);
  std::uniform_int_distribution<std::uint32_t> y(kPinHoleReach, ink.rows - 1 - kPinHoleReach);
  for (int made = 0, tries = 0; made < kPinHoles && tries < 100000; ++tries) {
    const std::uint32_t px = x(random), py = y(random);
    bool inside = true;
    for (int dy = -kPinHoleReach; inside && dy <= kPinHoleReach; ++dy) {
      for (int dx = -kPinHoleReach; inside && dx <= kPinHoleReach; ++dx)
        inside = ink.at(px + std::uint32_t(dx), py + std::uint32_t(dy)) != 0;
    }
    if (!inside) continue;
    ink.set(px, py, 0);
    if (made % 3 > 0) ink.set(px + 1, py, 0);
    if (made % 3 > 1) ink.set(px, py + 1, 0);
    ++made;
  }
}

TPicture* AtResolution(const BitPicture& model, double dpi) {
  TPicture* p = MakePicture(model);
  if (p != nullptr) p->rowDpi = p->columnDpi = float(dpi);
  return p;
}

std::uint64_t Hash(std::uint64_t hash, const BitPicture& picture) {
  for (const std::uint8_t pixel : picture.pixels) hash = (hash ^ pixel) * 0x100000001b3ull;
  return hash;
}

// The hash of the footprint the step leaves and of the large shapes it marks left whole (0 when
// it failed), and how many pixels it changed of the footprint and marked.
struct Judgement {
  std::uint64_t hash = 0;
  std::size_t changed = 0, marked = 0;
};

Judgement Judged(const BitPicture& ink, const BitPicture& entities, const BitPicture& bodies,
                     const BitPicture& solids, double dpi, std::size_t windowPixels) {
  TPicture* selection = AtResolution(ink, dpi);
  TPicture* footprint = AtResolution(entities, dpi);
  TPicture* bodyPicture = AtResolution(bodies, dpi);
  TPicture* solidPicture = AtResolution(solids, dpi);
  TPicture* leftWhole = AtResolution(BitPicture(ink.rows, ink.columns), dpi);
  Judgement j;
  if (selection != nullptr && footprint != nullptr && bodyPicture != nullptr &&
      solidPicture != nullptr && leftWhole != nullptr) {
    const DrawingMeasures measures = DrawingMeasuresOf(selection);
    const bool done = TakeOrLeaveFilledShapesWhole(selection, footprint, solidPicture, bodyPicture,
                                                   measures, windowPixels) == 1 &&
                      MarkLargeShapesLeftWhole(selection, solidPicture, bodyPicture, leftWhole,
                                               measures, windowPixels) == 1;
    if (done) {
      const BitPicture taken = ReadPixels(footprint), marked = ReadPixels(leftWhole);
      j.hash = Hash(Hash(0xcbf29ce484222325ull, taken), marked);
      for (std::size_t i = 0; i < taken.pixels.size(); ++i) j.changed += taken.pixels[i] != entities.pixels[i];
      j.marked = marked.blackCount();
    }
  }
  for (TPicture* p : {selection, footprint, bodyPicture, solidPicture, leftWhole}) {
    if (p != nullptr) FreeTPicture(p);
  }
  return j;
}

// What the step answered reading byte by byte: by resolution, seed, clean or ragged.
struct Recorded {
  double dpi;
  unsigned seed;
  bool ragged;
  std::uint64_t hash;
};
constexpr Recorded kRecorded[] = {
    {150, 1, false, 0x39cba3ba294b42d1ull}, {150, 1, true, 0x242fcc2e05d1813full},
    {150, 2, false, 0x3c150abf57e206b6ull}, {150, 2, true, 0xce7e67c5b1ae057cull},
    {200, 1, false, 0x203aa56da0e2d863ull}, {200, 1, true, 0x42d447fefd4ee00full},
    {200, 2, false, 0x242f18837fc9ecdcull}, {200, 2, true, 0x5ca98c230c95eb10ull},
    {300, 1, false, 0x7f9fe4f5c335f739ull}, {300, 1, true, 0x70b1f958274ef55dull},
    {300, 2, false, 0x3c35131c9593ef20ull}, {300, 2, true, 0xd252ac3ae29bda4bull},
    {400, 1, false, 0xbf3a1c7ef8ac2f29ull}, {400, 1, true, 0x8bc732808d2a6b4dull},
    {400, 2, false, 0x9fad053251af0e53ull}, {400, 2, true, 0x4cfc39dc6c7fb860ull},
    {600, 1, false, 0x88c94db996bad513ull}, {600, 1, true, 0xd661a12783fd289eull},
    {600, 2, false, 0x77e567f3abeb8d44ull}, {600, 2, true, 0x7e26f53a845ee31bull},
};

}  // namespace

TEST(FilledShapesWholePages, RandomSheetsAreJudgedAsWhenEveryWindowWasReadByteByByte) {
  constexpr std::size_t kWholePage = std::numeric_limits<std::size_t>::max();
  std::size_t changed = 0, marked = 0;
  for (const Recorded& r : kRecorded) {
    const Sheet sheet = RandomSheet(r.seed);
    const int side = int(kSheetInches * r.dpi);
    BitPicture ink = fidelity::Render(fidelity::ScaledFigure(sheet.ink, r.dpi), side, side);
    if (r.ragged) ink = fidelity::RaggedEdges(ink, r.seed);
    PunchPinHoles(ink, r.seed);
    Figure solidFigure;
    solidFigure.polygons = sheet.solids;
    const BitPicture solids = fidelity::Render(fidelity::ScaledFigure(solidFigure, r.dpi), side, side);
    // The entities take their pens' pixels and the solids'; their bodies are a pixel wider each
    // side.
    const auto drawn = [&](double pad) {
      Figure f;
      for (const Stroke& e : sheet.entities)
        f.strokes.push_back({e.x0 * r.dpi, e.y0 * r.dpi, e.x1 * r.dpi, e.y1 * r.dpi, e.width * r.dpi + pad});
      return Or(fidelity::Render(f, side, side), solids);
    };
    const BitPicture entities = drawn(0), bodies = drawn(2);
    const std::string where = std::to_string(int(r.dpi)) + " dpi, seed " + std::to_string(r.seed) +
                              (r.ragged ? ", ragged" : ", clean");
    for (const std::size_t window : {kWholePage, std::size_t(1) << 18}) {
      const Judgement judged = Judged(ink, entities, bodies, solids, r.dpi, window);
      EXPECT_EQ(judged.hash, r.hash) << where << ", windows of " << window << " px";
      changed += judged.changed, marked += judged.marked;
    }
  }
  // The sheets hold shapes the step takes whole or leaves whole, and large ones it marks.
  EXPECT_GT(changed, 0u);
  EXPECT_GT(marked, 0u);
}

}  // namespace r2vtool_filled_shapes_whole_pages_test
