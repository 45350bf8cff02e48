#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/heap/win32_heap.h"
#include "raster/cleantool/active_area.h"
#include "tests/cleantool/despeckle_pages.h"
#include "tests/cleantool/page_areas_fixture.h"
#include "tests/support/sanitizer_sample.h"

namespace cleantool_gutter_test {

namespace {

// Rows of character boxes inside [x0, x1] x [y0, y1].
void DrawText(BitPicture& page, int dpi, int x0, int y0, int x1, int y1, unsigned seed) {
  std::mt19937 rng{seed};
  const int pitch = dpi / 6, height = dpi / 10;
  for (int y = y0; y + height <= y1; y += pitch) {
    for (int x = x0; x < x1;) {
      const int w = dpi / 30 + int(rng() % unsigned(dpi / 20));
      FillBox(page, x, y, std::min(x + w, x1), y + height - (rng() % 3 == 0 ? 0 : height / 4));
      x += w + dpi / 50 + int(rng() % unsigned(dpi / 15));
    }
  }
}

// A dark band of about `thickness` pixels whose edges wander by up to `wander` pixels, centred
// on `centre` across and running from `from` to `to` along.
void DrawCrease(BitPicture& page, bool vertical, int centre, int from, int to, int thickness, unsigned seed,
                int wander = 4) {
  std::mt19937 rng{seed};
  for (int a = from; a <= to; ++a) {
    const int lo = centre - thickness / 2 - int(rng() % unsigned(wander));
    const int hi = centre + thickness / 2 + int(rng() % unsigned(wander));
    const int limit = int(vertical ? page.columns : page.rows) - 1;
    for (int c = std::max(lo, 0); c <= std::min(hi, limit); ++c) {
      if (vertical) page.set(std::uint32_t(c), std::uint32_t(a), 1);
      else page.set(std::uint32_t(a), std::uint32_t(c), 1);
    }
  }
}

struct Spread {
  BitPicture page;
  double gutter;  // the crease's centre line
};

// An open book scanned at dpi: two pages of text side by side (vertical crease) or above each
// other (horizontal crease), with a ragged lid band along the left side when asked. The crease
// lies at `gutterShare` of the longer side (the middle unless the book lay off centre).
Spread BookSpread(int dpi, bool sideBySide, bool lid = false, double gutterShare = 0.5) {
  const int longer = 17 * dpi, shorter = 11 * dpi;
  const int half = int(std::lround(longer * gutterShare));
  Spread s{sideBySide ? BitPicture(std::uint32_t(shorter), std::uint32_t(longer))
                      : BitPicture(std::uint32_t(longer), std::uint32_t(shorter)),
           double(half)};
  const int m = dpi;
  if (sideBySide) {
    DrawText(s.page, dpi, m, m, half - m, shorter - m, 1);
    DrawText(s.page, dpi, half + m, m, longer - m, shorter - m, 2);
    DrawCrease(s.page, true, half, dpi / 3, shorter - dpi / 3, dpi / 7, 3);
  } else {
    DrawText(s.page, dpi, m, m, shorter - m, half - m, 1);
    DrawText(s.page, dpi, m, half + m, shorter - m, longer - m, 2);
    DrawCrease(s.page, false, half, dpi / 3, shorter - dpi / 3, dpi / 7, 3);
  }
  if (lid) DrawCrease(s.page, true, dpi / 10, 0, int(s.page.rows) - 1, dpi / 5, 4, dpi / 15);
  return s;
}

TEST(Gutter, SplitKindsAndGutterPosition) {
  for (int dpi : {200, 300, 400}) {
    for (auto [sideBySide, lid] : {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
      RastScratchScope scope;
      Spread spread = BookSpread(dpi, sideBySide, lid);
      OpenPage page(spread.page, dpi);
      PageContext* context = page.context();
      ASSERT_NE(context, nullptr);
      ASSERT_EQ(FindActiveArea(context), 1);
      ASSERT_NE(context->crease, nullptr);
      EXPECT_EQ(ApplyCreases(context), 1);
      const CreaseRecord* record = context->crease;
      const PageQuads& q = record->quads;
      if (sideBySide) {
        ASSERT_EQ(record->splitKind, kSplitVertical) << dpi;
        EXPECT_NEAR(q.points[0][1].x, spread.gutter, 4) << dpi;
        EXPECT_NEAR(q.points[0][2].x, spread.gutter, 4) << dpi;
        EXPECT_EQ(q.points[1][0].x, q.points[0][1].x);
        EXPECT_LT(q.points[0][0].x, q.points[0][1].x);
        EXPECT_GT(q.points[1][1].x, q.points[1][0].x);
      } else {
        ASSERT_EQ(record->splitKind, kSplitHorizontal) << dpi;
        EXPECT_NEAR(q.points[0][3].y, spread.gutter, 4) << dpi;
        EXPECT_NEAR(q.points[0][2].y, spread.gutter, 4) << dpi;
        EXPECT_EQ(q.points[1][0].y, q.points[0][3].y);
      }
      std::printf("%d dpi %s%s: gutter at %.1f, truth %.1f\n", dpi, sideBySide ? "side by side" : "above each other",
                  lid ? ", lid band" : "",
                  sideBySide ? q.points[0][1].x : q.points[0][3].y, spread.gutter);
      if (lid) {
        EXPECT_GE(q.points[0][0].x, dpi / 5.0) << dpi << " the left page starts right of the lid band";
      }
      EXPECT_EQ(q.quad[0].vertices, q.points[0]);
      EXPECT_EQ(q.quad[0].count, 4);
      // The text of both pages is still in the picture.
      const BitPicture after = ReadPixels(page.picture());
      const int probe = dpi + 2;
      EXPECT_EQ(after.at(std::uint32_t(probe), std::uint32_t(probe)), spread.page.at(std::uint32_t(probe), std::uint32_t(probe)));
    }
  }
}

// Where unpaper's two-page layout cuts the same sheet: the width of its first output page.
int UnpaperSplitColumn(const BitPicture& sheet) {
  char folder[] = "/tmp/unpaperXXXXXX";
  if (mkdtemp(folder) == nullptr) return -1;
  const std::string in = std::string(folder) + "/in.pbm";
  const std::string pattern = std::string(folder) + "/out%d.pbm";
  const std::string first = std::string(folder) + "/out1.pbm", second = std::string(folder) + "/out2.pbm";
  int column = -1;
  if (WritePbmFile(sheet, in)) {
    const std::string command = "unpaper --overwrite --layout double --output-pages 2 --no-deskew '" + in +
                                "' '" + pattern + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      const BitPicture left = ReadPbmFile(first);
      if (left.rows == sheet.rows) column = int(left.columns);
    }
  }
  for (const std::string& path : {in, first, second}) std::remove(path.c_str());
  rmdir(folder);
  return column;
}

// The gutter we find next to unpaper's cut, for a book in the middle of the sheet and one lying
// off centre; only our own position is asserted.
TEST(Gutter, PositionBesideUnpaper) {
  const bool haveUnpaper = std::system("command -v unpaper >/dev/null 2>&1") == 0;
  std::printf("%-6s %-8s %8s %8s %10s\n", "dpi", "share", "truth", "ours", "unpaper");
  for (int dpi : {200}) {
    for (double share : {0.5, 0.44}) {
      RastScratchScope scope;
      const Spread spread = BookSpread(dpi, true, false, share);
      OpenPage page(spread.page, dpi);
      ASSERT_NE(page.context(), nullptr);
      ASSERT_EQ(FindActiveArea(page.context()), 1);
      ASSERT_NE(page.context()->crease, nullptr) << dpi << " " << share;
      const double ours = page.context()->crease->quads.points[0][1].x;
      EXPECT_NEAR(ours, spread.gutter, 4) << dpi << " " << share;
      const int theirs = haveUnpaper ? UnpaperSplitColumn(spread.page) : -1;
      std::printf("%-6d %-8.2f %8.1f %8.1f %10s\n", dpi, share, spread.gutter, ours,
                  theirs < 0 ? "-" : std::to_string(theirs).c_str());
    }
  }
  if (!haveUnpaper) std::printf("unpaper is not installed: its column is left empty\n");
}

TEST(Gutter, SizeConditionOfTheAnalysis) {
  struct Case {
    double inches;
    std::int32_t sizeClass;
    bool applies;
  };
  for (const Case& c : {Case{11, 1, true}, Case{12.99, 1, true}, Case{13, 1, false}, Case{17, 2, true},
                        Case{20, 2, true}, Case{21, 3, false}, Case{8, 0, true}}) {
    const std::uint32_t longer = std::uint32_t(std::lround(c.inches * 300));
    TPicture* picture = AllocTPicture(longer, 2550);
    picture->columnDpi = picture->rowDpi = 300;
    EXPECT_EQ(PageSizeClass(picture), c.sizeClass) << c.inches;
    EXPECT_EQ(ActiveAreaApplies(PageSizeClass(picture), picture->rows, picture->columns, 300), c.applies) << c.inches;
    FreeTPicture(picture);
  }
}

TEST(Gutter, ContentBoxMissingOrUnderAnInch) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;  // one box drawn, or none when x1 < x0
  };
  for (const Case& c : {Case{"blank", 0, 0, -1, -1}, Case{"only specks", 500, 500, 503, 503},
                        Case{"under an inch wide", 100, 100, 398, 2000}, Case{"under an inch high", 100, 100, 2000, 398}}) {
    RastScratchScope scope;
    BitPicture sheet(3300, 2550);
    if (c.x1 >= c.x0) {
      FillBox(sheet, c.x0, c.y0, c.x0 + 20, c.y0 + 20);
      FillBox(sheet, c.x1 - 20, c.y1 - 20, c.x1, c.y1);
    }
    OpenPage page(sheet, 300);
    EXPECT_EQ(FindActiveArea(page.context()), 0) << c.name;
    EXPECT_EQ(page.context()->crease, nullptr) << c.name;
    EXPECT_EQ(ApplyCreases(page.context()), 0) << c.name;
  }
}

TEST(Gutter, ObjectSetBoundsUsesLargeObjects) {
  RastScratchScope scope;
  BitPicture sheet(1000, 1000);
  FillBox(sheet, 100, 200, 110, 210);
  FillBox(sheet, 700, 800, 702, 802);  // too small
  FillBox(sheet, 300, 50, 301, 400);   // tall enough
  OpenPage page(sheet, 300);
  double box[4];
  EXPECT_EQ(ObjectSetBounds(page.context()->sets, 1000, 1000, 5, 5, box), 2);
  EXPECT_EQ(box[0], 100);
  EXPECT_EQ(box[1], 50);
  EXPECT_EQ(box[2], 301);
  EXPECT_EQ(box[3], 400);
}

// Blobs and objects well inside the content box are no candidates: no crease record.
TEST(Gutter, NoCandidates) {
  RastScratchScope scope;
  BitPicture sheet(3300, 2550);
  DrawText(sheet, 300, 300, 300, 2250, 3000, 5);
  FillBox(sheet, 300, 300, 600, 600);     // a solid blob at the corner
  FillBox(sheet, 1000, 1200, 1002, 2400);  // a long rule well inside
  OpenPage page(sheet, 300);
  ASSERT_EQ(FindActiveArea(page.context()), 1);
  EXPECT_EQ(page.context()->crease, nullptr);
}

// Scanner-lid bands on one to three sides and frame lines: one page, bounded 3 pixels inside
// each line, the bands erased while the text touching them stays.
TEST(Gutter, LidBandsBoundTheActiveArea) {
  struct Case {
    bool left, top, right;
  };
  for (const Case& c : {Case{true, false, false}, Case{true, true, false}, Case{true, true, true}}) {
    RastScratchScope scope;
    const int dpi = 300;
    BitPicture sheet(3300, 2550);
    DrawText(sheet, dpi, 300, 300, 2250, 3000, 9);
    const int band = 60;
    // Ragged like the shadow of a lid; a clean solid band would count as part of the page.
    if (c.left) DrawCrease(sheet, true, band / 2, 0, 3299, band, 11, 16);
    if (c.top) DrawCrease(sheet, false, band / 2, 0, 2549, band, 12, 16);
    if (c.right) DrawCrease(sheet, true, 2549 - band / 2, 0, 3299, band, 13, 16);
    // A character touching the left band (whose edge wanders up to band + 15).
    FillBox(sheet, band + 16, 1500, band + 80, 1540);
    FillBox(sheet, band - 5, 1510, band + 16, 1520);
    OpenPage page(sheet, dpi);
    ASSERT_EQ(FindActiveArea(page.context()), 1);
    ASSERT_NE(page.context()->crease, nullptr);
    EXPECT_EQ(ApplyCreases(page.context()), 1);
    const CreaseRecord* record = page.context()->crease;
    EXPECT_EQ(record->splitKind, kSplitNone);
    const geoPoint* q = record->quads.points[0];
    // 3 pixels inside the band's edge where the line was first cut.
    EXPECT_NEAR(q[0].x, band + 3 + 8, 9);
    if (c.top) {
      EXPECT_NEAR(q[0].y, band + 3 + 8, 9);
    }
    if (c.right) {
      EXPECT_NEAR(q[1].x, 2549 - band - 3 - 8, 9);
    }
    const BitPicture after = ReadPixels(page.picture());
    int bandLeft = 0;
    for (int y = 100; y < 3200; y += 10) bandLeft += after.at(10, std::uint32_t(y));
    EXPECT_EQ(bandLeft, 0) << "left band erased";
    EXPECT_EQ(after.at(band + 70, 1520), 1) << "character touching the band kept";
    EXPECT_EQ(after.at(600, 300), sheet.at(600, 300));
    std::printf("lid bands %d%d%d: active area (%.0f, %.0f) - (%.0f, %.0f)\n", c.left, c.top, c.right, q[0].x, q[0].y,
                q[2].x, q[2].y);
  }
}

TEST(Gutter, SetPageQuadsWithoutLinesKeepsTheContentBox) {
  RastScratchScope scope;
  BitPicture sheet(1000, 1000);
  OpenPage page(sheet, 100);
  PageContext* context = page.context();
  const double box[4] = {10, 20, 900, 950};
  std::copy_n(box, 4, context->contentBox);
  ASSERT_NE(NewCreaseCandidate(context), nullptr);
  const PageQuads& q = context->crease->quads;
  EXPECT_EQ(q.points[1][2].x, 999);  // the page box until the quadrilaterals are set
  SetPageQuads(context, nullptr);
  EXPECT_EQ(context->crease->splitKind, kSplitNone);
  EXPECT_EQ(q.points[0][0].x, 10);
  EXPECT_EQ(q.points[0][0].y, 20);
  EXPECT_EQ(q.points[0][2].x, 900);
  EXPECT_EQ(q.points[0][2].y, 950);
  EXPECT_EQ(q.points[1][2].x, 999);
}

// Every allocation of the analysis and the erase failing in turn: the page ends either as the
// undisturbed run leaves it or with a candidate put back whole; nothing is ever added.
TEST(Gutter, NoMemoryNeverHalfErases) {
  RastScratchScope scope;
  Spread spread = BookSpread(100, true);
  DrawCrease(spread.page, true, 20, 0, int(spread.page.rows) - 1, 24, 21);
  BitPicture reference;
  {
    OpenPage page(spread.page, 100);
    ASSERT_EQ(FindActiveArea(page.context()), 1);
    ApplyCreases(page.context());
    reference = ReadPixels(page.picture());
  }
  const int lid = 40;  // columns of the lid band
  for (std::uint64_t n = 1;; ++n) {
    if (!FailsAllocationInSample(n)) continue;
    OpenPage page(spread.page, 100);
    heapfault::FailNthAllocation(n);
    const std::uint64_t before = heapfault::AttemptedAllocations();
    FindActiveArea(page.context());
    ApplyCreases(page.context());
    const std::uint64_t attempted = heapfault::AttemptedAllocations() - before;
    heapfault::FailNthAllocation(0);
    const BitPicture after = ReadPixels(page.picture());
    EXPECT_EQ(AndNot(after, spread.page).blackCount(), 0u) << n;
    // Outside the lid band and the crease, everything is as drawn.
    for (std::uint32_t y = 0; y < after.rows; y += 3)
      for (std::uint32_t x = lid; x < after.columns; x += 3) {
        if (std::abs(int(x) - int(spread.gutter)) < 20) continue;
        ASSERT_EQ(after.at(x, y), spread.page.at(x, y)) << n << " at " << x << "," << y;
      }
    // The lid band is either erased as in the undisturbed run or back whole.
    int asReference = 1, asDrawn = 1;
    for (std::uint32_t y = 0; y < after.rows; ++y)
      for (std::uint32_t x = 0; x < std::uint32_t(lid); ++x) {
        asReference &= after.at(x, y) == reference.at(x, y);
        asDrawn &= after.at(x, y) == spread.page.at(x, y);
      }
    EXPECT_TRUE(asReference || asDrawn) << n;
    if (attempted < n) {
      EXPECT_EQ(after, reference);
      break;
    }
  }
}

}  // namespace

}  // namespace cleantool_gutter_test
