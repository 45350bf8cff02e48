#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "raster/cleantool/active_area.h"
#include "raster/cleantool/crease_erase.h"
#include "raster/cleantool/crease_strips.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/rastedit/rast_transforms.h"
#include "tests/cleantool/page_areas_fixture.h"

namespace cleantool_crease_tables_test {

namespace {

// One long object near the top of an otherwise empty page, handed to the line analysis as a
// lifted candidate, the way the active-area search does it.
struct BorderCase {
  const char* name;
  std::uint32_t columns, rows;  // 300 dpi
  std::function<void(BitPicture&)> draw;
  std::int32_t classified;  // state of the strip after classification
  std::int32_t pruned;      // and after the revision through links
};

void Band(BitPicture& object, int x0, int x1, int y0, int thickness) { FillBox(object, x0, y0, x1, y0 + thickness - 1); }

const std::vector<BorderCase>& Cases() {
  static const std::vector<BorderCase> cases = {
      {"clean 30 across the page", 2550, 3300, [](BitPicture& o) { Band(o, 0, 2549, 40, 30); }, kStripSolidLine,
       kStripSolidLine},
      {"30 with a character hanging below", 2550, 3300,
       [](BitPicture& o) {
         Band(o, 0, 2549, 40, 30);
         FillBox(o, 1000, 70, 1030, 150);
       },
       kStripLine, kStripLine},
      // Two bars with a gap of a quarter of the cut: a straight hollow line.
      {"hollow 41", 2550, 3300,
       [](BitPicture& o) {
         Band(o, 0, 2549, 40, 16);
         Band(o, 0, 2549, 66, 14);
       },
       kStripHollow, kStripHollow},
      // Starts far right of the content box with a cut wider than 20 pixels.
      {"30 starting late", 2550, 3300, [](BitPicture& o) { Band(o, 600, 2549, 40, 30); }, kStripRejected,
       kStripRejected},
      // Starts late with a narrow cut: kept as a line; too thin for a clean one.
      {"16 starting late", 2550, 3300, [](BitPicture& o) { Band(o, 600, 2549, 40, 16); }, kStripLine, kStripLine},
      {"16 starting late and ending early", 2550, 3300, [](BitPicture& o) { Band(o, 600, 1800, 40, 16); },
       kStripRejected, kStripRejected},
      // A 20-pixel band: thick enough on a letter page, between half and the whole (doubled)
      // limit on a 6 x 8-inch page, where only enough off-thickness cuts make it a line, and a
      // thin line without links is rejected by the revision. The small-page bands stay inside one
      // tile row, so that the cuts see their whole thickness.
      {"20 on a letter page", 2550, 3300, [](BitPicture& o) { Band(o, 0, 2549, 40, 20); }, kStripLine, kStripLine},
      {"clean 20 on a small page", 1800, 2400, [](BitPicture& o) { Band(o, 0, 1799, 34, 20); }, kStripNoLine,
       kStripNoLine},
      {"20 thickening to 26 on a small page", 1800, 2400,
       [](BitPicture& o) {
         Band(o, 0, 1799, 34, 20);
         for (int x = 100; x < 1800; x += 300) FillBox(o, x, 54, x + 99, 59);
       },
       kStripLine, kStripRejected},
  };
  return cases;
}

// What the erase should remove, from the strips' states alone: the object's pixels inside the
// bands of the line strips (widened to the page edge in the outer thirds of the content box),
// minus the boxes of the strips that hold no line. Holds for a candidate without links whose
// line edges do not bulge.
BitPicture ErasedModel(const BitPicture& object, const CreaseCandidate* candidate, const double* box) {
  BitPicture mask(object.rows, object.columns);
  const double w3 = (box[2] - box[0]) * 0.33333, h3 = (box[3] - box[1]) * 0.33333;
  for (const CreaseStrip* s = candidate->strips; s != nullptr; s = s->next) {
    if (s->state == kStripNoLine || s->state == kStripHollow) continue;
    int x0 = s->x0, y0 = s->y0, x1 = s->x1, y1 = s->y1;
    if (w3 > 0 && h3 > 0) {
      if (box[1] + h3 > y0) y0 = 0;
      if (y1 > box[3] - h3) y1 = int(object.rows) - 1;
      if (box[0] + w3 > x0) x0 = 0;
      if (x1 > box[2] - w3) x1 = int(object.columns) - 1;
    }
    FillBox(mask, x0, y0, x1, y1);
  }
  for (const CreaseStrip* s = candidate->strips; s != nullptr; s = s->next) {
    if (s->state != kStripNoLine && s->state != kStripHollow && s->state != kStripRejected) continue;
    for (int y = s->y0; y <= s->y1; ++y)
      for (int x = s->x0; x <= s->x1; ++x) mask.set(std::uint32_t(x), std::uint32_t(y), 0);
  }
  for (std::size_t i = 0; i < mask.pixels.size(); ++i) mask.pixels[i] &= object.pixels[i];
  return mask;
}

TEST(CreaseTables, BorderBandsClassifiedAndErased) {
  for (const BorderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    RastScratchScope scope;
    BitPicture object(c.rows, c.columns);
    c.draw(object);
    // The page as the analysis leaves it: the object lifted out, a block of text inside.
    BitPicture rest(c.rows, c.columns);
    FillBox(rest, 600, 800, 900, 1000);
    OpenPage page(rest, 300);
    PageContext* context = page.context();
    const double box[4] = {100, 100, double(c.columns) - 101, double(c.rows) - 101};
    std::copy_n(box, 4, context->contentBox);
    context->creaseLength[0] = context->creaseLength[1] = 0;
    CreaseCandidate* candidate = NewCreaseCandidate(context);
    ASSERT_NE(candidate, nullptr);
    TPicture* drawn = MakePicture(object);
    ASSERT_NE(rastOrImage(candidate->picture, drawn, 0), 0);
    FreeTPicture(drawn);
    int unused = 0;
    candidate->transposed = rastDiagonalMirrorImage(candidate->picture, &unused, 1);
    ASSERT_NE(candidate->transposed, nullptr);
    const std::int32_t threshold = 300 * 3 / 64;
    candidate->verticalStrips = FindTileStrips(candidate, candidate->transposed, threshold, 1);
    candidate->firstVertical = candidate->strips;
    candidate->horizontalStrips = FindTileStrips(candidate, candidate->picture, threshold, 0);
    candidate->stripCount = candidate->verticalStrips + candidate->horizontalStrips;
    candidate->linkCount = LinkStrips(candidate);
    ASSERT_EQ(candidate->horizontalStrips, 1);
    ASSERT_EQ(candidate->verticalStrips, 0);
    ASSERT_EQ(candidate->linkCount, 0);

    ClassifyCandidateStrips(context);
    EXPECT_EQ(candidate->strips->state, c.classified) << "thickness " << candidate->strips->thickness;
    EXPECT_EQ(StripThickLimit(), c.columns < 2100 ? 30 : 15);
    PruneStripLines(context);
    EXPECT_EQ(candidate->strips->state, c.pruned);

    const BitPicture erased = ErasedModel(object, candidate, box);
    ASSERT_EQ(EraseCreaseLines(context, candidate), 1);
    BitPicture expected = rest;
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
      expected.pixels[i] |= std::uint8_t(object.pixels[i] & !erased.pixels[i]);
    const BitPicture after = ReadPixels(page.picture());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < after.pixels.size(); ++i) wrong += after.pixels[i] != expected.pixels[i];
    EXPECT_EQ(wrong, 0u);
  }
}

}  // namespace

}  // namespace cleantool_crease_tables_test
