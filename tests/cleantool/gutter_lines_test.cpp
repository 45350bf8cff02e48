#include <gtest/gtest.h>

#include "raster/cleantool/active_area.h"
#include "raster/cleantool/crease_strips.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_transforms.h"
#include "tests/cleantool/page_areas_fixture.h"

namespace cleantool_gutter_lines_test {

namespace {

// A letter page at 300 dpi with a content box and an empty crease record, for the steps that
// work on strips.
class StripPage : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = std::make_unique<OpenPage>(BitPicture(3300, 2550), 300);
    context_ = page_->context();
    const double box[4] = {100, 100, 2449, 3199};
    std::copy_n(box, 4, context_->contentBox);
    candidate_ = NewCreaseCandidate(context_);
    ASSERT_NE(candidate_, nullptr);
  }
  // A line strip (state 1) with its cuts, as the line analysis leaves it.
  CreaseStrip* Line(int side, int distance, int length, int thickness, StripPoint s1, StripPoint s2, StripPoint e1,
                    StripPoint e2) {
    EXPECT_EQ(AddTileStrip(candidate_, 0, 0, 1, 1, 0), 1);
    CreaseStrip* s = candidate_->strips;
    s->state = kStripLine;
    s->side = side, s->distance = distance, s->length = length, s->thickness = thickness;
    s->s1 = s1, s->s2 = s2, s->e1 = e1, s->e2 = e2;
    return s;
  }
  CreaseStrip* VerticalLine(int side, int x, int thickness, int length = 2800, int distance = 5) {
    return Line(side, distance, length, thickness, {x, 200}, {x + thickness, 200}, {x, 200 + length},
                {x + thickness, 200 + length});
  }
  CreaseStrip* HorizontalLine(int side, int y, int thickness, int length = 2000, int distance = 5) {
    return Line(side, distance, length, thickness, {200, y}, {200, y + thickness}, {200 + length, y},
                {200 + length, y + thickness});
  }
  RastScratchScope scope_;
  std::unique_ptr<OpenPage> page_;
  PageContext* context_ = nullptr;
  CreaseCandidate* candidate_ = nullptr;
};

TEST_F(StripPage, WeakerLinesOfASideAreDropped) {
  struct Case {
    int secondThickness;
    bool secondKept;
  };
  for (const Case& c : {Case{30, true}, Case{20, false}}) {
    SetUp();
    CreaseStrip* first = VerticalLine(3, 120, 30);
    CreaseStrip* second = VerticalLine(3, 180, c.secondThickness);
    PickGutterLine(context_);
    EXPECT_EQ(first->state, kStripLine);
    EXPECT_EQ(second->state, c.secondKept ? kStripLine : kStripNoLine) << c.secondThickness;
  }
}

TEST_F(StripPage, GutterMustBeLongAndCentred) {
  struct Case {
    int length, distance;
    bool gutter;
  };
  // Content box 2349 wide and 3099 high: distance up to 234, length at least 1549.
  for (const Case& c : {Case{2800, 5, true}, Case{2800, 234, true}, Case{2800, 235, false}, Case{1549, 5, true},
                        Case{1548, 5, false}}) {
    SetUp();
    CreaseStrip* line = VerticalLine(4, 1270, 30, c.length, c.distance);
    const CreaseStrip* gutter = SelectGutterLine(context_);
    EXPECT_EQ(gutter, c.gutter ? line : nullptr) << c.length << " " << c.distance;
  }
}

TEST_F(StripPage, QuadrilateralsOfTwoPagesSideBySide) {
  VerticalLine(3, 120, 30);           // left border
  VerticalLine(5, 2400, 30);          // right border
  HorizontalLine(0, 150, 20);         // top border
  HorizontalLine(2, 3100, 20);        // bottom border
  CreaseStrip* gutter = VerticalLine(4, 1260, 20);
  SetPageQuads(context_, gutter);
  const CreaseRecord* r = context_->crease;
  ASSERT_EQ(r->splitKind, kSplitVertical);
  const geoPoint(&left)[4] = r->quads.points[0];
  const geoPoint(&right)[4] = r->quads.points[1];
  EXPECT_EQ(left[0].x, 153);  // S2.x + 3
  EXPECT_EQ(left[0].y, 173);  // S2.y + 3
  EXPECT_EQ(left[1].x, 1270);
  EXPECT_EQ(left[1].y, 173);
  EXPECT_EQ(left[2].x, 1270);
  EXPECT_EQ(left[2].y, 3097);  // S1.y - 3
  EXPECT_EQ(right[0].x, 1270);
  EXPECT_EQ(right[1].x, 2397);  // S1.x - 3
  EXPECT_EQ(right[2].y, 3097);
  EXPECT_EQ(right[3].x, 1270);
}

TEST_F(StripPage, QuadrilateralsOfTwoPagesAboveEachOther) {
  CreaseStrip* gutter = HorizontalLine(1, 1640, 20);
  SetPageQuads(context_, gutter);
  const CreaseRecord* r = context_->crease;
  ASSERT_EQ(r->splitKind, kSplitHorizontal);
  EXPECT_EQ(r->quads.points[0][0].y, 100);
  EXPECT_EQ(r->quads.points[0][2].y, 1650);
  EXPECT_EQ(r->quads.points[0][2].x, 2449);
  EXPECT_EQ(r->quads.points[1][0].y, 1650);
  EXPECT_EQ(r->quads.points[1][2].y, 3199);
  // A middle line that is not the gutter divides nothing.
  SetPageQuads(context_, nullptr);
  EXPECT_EQ(r->splitKind, kSplitNone);
  EXPECT_EQ(r->quads.points[0][2].y, 3199);
}

// A horizontal strip starting at the middle of a vertical one, near the content box's left side
// and reaching its right side, is a T junction.
TEST_F(StripPage, JunctionLines) {
  CreaseStrip* h = HorizontalLine(1, 1640, 20);
  h->x0 = 150, h->x1 = 2400;
  ASSERT_EQ(AddTileStrip(candidate_, 0, 0, 1, 1, 1), 1);
  candidate_->horizontalStrips = 1;
  candidate_->stripCount = 2;
  auto* link = static_cast<StripLink*>(HeapAlloc(context_->heap, 0, sizeof(StripLink)));
  *link = StripLink{nullptr, 10, 1, 8, 0, 2};
  candidate_->links = link;
  EXPECT_EQ(JunctionGutterLine(context_), h);
  EXPECT_EQ(SelectGutterLine(context_), h);
  h->x0 = 100 + 76;  // more than a quarter inch from the side
  EXPECT_EQ(JunctionGutterLine(context_), nullptr);
}

// Runs of non-white tiles shorter than an inch and a half in 32-pixel tiles (14 at 300 dpi)
// open no strip.
TEST(GutterStrips, RunThreshold) {
  for (int tiles : {13, 14}) {
    RastScratchScope scope;
    BitPicture sheet(3300, 2550);
    FillBox(sheet, 64, 640, 64 + 32 * tiles - 1, 660);
    OpenPage page(sheet, 300);
    CreaseCandidate* candidate = NewCreaseCandidate(page.context());
    ASSERT_NE(candidate, nullptr);
    EXPECT_EQ(FindTileStrips(candidate, page.picture(), std::int32_t(300 * 1.5 * 0.03125), 0), tiles >= 14 ? 1 : 0);
    if (tiles >= 14) {
      EXPECT_EQ(candidate->strips->x0, 64);
      EXPECT_EQ(candidate->strips->x1, 64 + 32 * tiles - 1);
      EXPECT_EQ(candidate->strips->y0, 640);
      EXPECT_EQ(candidate->strips->y1, 671);
    }
  }
}

// One line on a page of its own, analysed as a candidate: a clean solid line (state 3) goes
// back whole as a crease part with its strip set to 2; a ragged one (state 1) is erased.
TEST(GutterStrips, CleanSolidLineIsPutBack) {
  struct Case {
    int wander;
    int mark;
    bool erased;
  };
  for (const Case& c : {Case{0, kClassCreasePart, false}, Case{12, kClassKept, true}}) {
    RastScratchScope scope;
    BitPicture sheet(3300, 2550);
    for (int y = 300; y < 3000; ++y) FillBox(sheet, 40, y, 80 + (c.wander ? (y * 7919) % c.wander : 0), y);
    for (int y = 400; y < 2900; y += 60)
      for (int x = 400; x < 2200; x += 40) FillBox(sheet, x, y, x + 20, y + 30);
    OpenPage page(sheet, 300);
    ASSERT_EQ(FindActiveArea(page.context()), 1);
    ASSERT_NE(page.context()->crease, nullptr);
    const CreaseCandidate* candidate = page.context()->crease->candidates;
    scObject* object = candidate->object;
    const std::int32_t state = candidate->strips->state;
    EXPECT_EQ(ApplyCreases(page.context()), 1);
    EXPECT_EQ(object->mark, c.mark) << c.wander;
    if (c.mark == kClassCreasePart) {
      EXPECT_EQ(state, kStripSolidLine);
      EXPECT_EQ(candidate->strips->state, kStripHollow);
    }
    const BitPicture after = ReadPixels(page.picture());
    EXPECT_EQ(after.at(60, 1500) == 0, c.erased) << c.wander;
    EXPECT_EQ(after.at(1000, 400), 1);
    EXPECT_EQ(candidate->next, nullptr) << "the text is no candidate";
  }
}

// A lid band along the top whose lower edge bulges (a dark picture touching it, wide enough to
// stay in the band's strip): a bulge of more than half an inch goes back, a shallower one goes
// with the band.
TEST(GutterStrips, EdgeBulgeIsPutBack) {
  for (int bottom : {300, 170}) {
    RastScratchScope scope;
    BitPicture sheet(3300, 2550);
    for (int x = 0; x < 2550; ++x) FillBox(sheet, x, 0, x, 50 + (x * 7919) % 13);
    FillBox(sheet, 1000, 40, 1500, bottom);
    for (int y = 400; y < 2900; y += 60)
      for (int x = 400; x < 2200; x += 40) FillBox(sheet, x, y, x + 20, y + 30);
    OpenPage page(sheet, 300);
    ASSERT_EQ(FindActiveArea(page.context()), 1);
    ASSERT_NE(page.context()->crease, nullptr);
    EXPECT_EQ(ApplyCreases(page.context()), 1);
    const BitPicture after = ReadPixels(page.picture());
    EXPECT_EQ(after.at(500, 20), 0) << bottom;
    EXPECT_EQ(after.at(1250, 150), bottom == 300 ? 1 : 0) << bottom;
    EXPECT_EQ(after.at(1000, 400), 1);
  }
}

// A rule running into a ragged lid band: the band goes, the rule stays up to the band's edge.
TEST(GutterStrips, RuleTouchingABandIsKept) {
  RastScratchScope scope;
  BitPicture sheet(3300, 2550);
  for (int y = 0; y < 3300; ++y) FillBox(sheet, 0, y, 40 + (y * 7919) % 16, y);
  FillBox(sheet, 0, 1500, 1500, 1502);
  for (int y = 400; y < 2900; y += 60)
    for (int x = 400; x < 2200; x += 40) FillBox(sheet, x, y, x + 20, y + 30);
  OpenPage page(sheet, 300);
  ASSERT_EQ(FindActiveArea(page.context()), 1);
  ASSERT_NE(page.context()->crease, nullptr);
  const CreaseCandidate* candidate = page.context()->crease->candidates;
  EXPECT_EQ(candidate->horizontalStrips, 1);
  EXPECT_EQ(candidate->verticalStrips, 1);
  EXPECT_EQ(candidate->linkCount, 1);
  EXPECT_EQ(ApplyCreases(page.context()), 1);
  EXPECT_EQ(candidate->object->mark, kClassKept);
  const BitPicture after = ReadPixels(page.picture());
  EXPECT_EQ(after.at(20, 500), 0);
  EXPECT_EQ(after.at(58, 1501), 1);
  EXPECT_EQ(after.at(1400, 1501), 1);
}

// A long thin rule near the top is a candidate without a line: it goes back whole as a large
// object and the active area stays the page box.
TEST(GutterStrips, CandidateWithoutLinesLeavesThePageBox) {
  RastScratchScope scope;
  BitPicture sheet(3300, 2550);
  FillBox(sheet, 200, 150, 2300, 151);
  for (int y = 400; y < 2900; y += 60)
    for (int x = 400; x < 2200; x += 40) FillBox(sheet, x, y, x + 20, y + 30);
  OpenPage page(sheet, 300);
  ASSERT_EQ(FindActiveArea(page.context()), 1);
  ASSERT_NE(page.context()->crease, nullptr);
  EXPECT_EQ(ApplyCreases(page.context()), 1);
  const CreaseRecord* record = page.context()->crease;
  EXPECT_EQ(record->candidates->object->mark, kClassLarge);
  EXPECT_EQ(record->splitKind, kSplitNone);
  EXPECT_EQ(record->quads.points[0][0].x, 0);
  EXPECT_EQ(record->quads.points[0][2].x, 2549);
  EXPECT_EQ(record->quads.points[0][2].y, 3299);
  EXPECT_EQ(ReadPixels(page.picture()), sheet);
}

}  // namespace

}  // namespace cleantool_gutter_lines_test
