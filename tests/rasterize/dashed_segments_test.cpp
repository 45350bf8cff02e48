// Dash layouts along straight segments, read back from the burnt pixels: the worked layouts of a
// pattern of length 4 on a segment of length 10, scaled by ten so that every dash spans pixels.
#include "rasterize/dashed_segments.h"

#include <vector>

#include "rasterize/raster_strokes.h"
#include "rasterize/segment_collector.h"
#include "tests/rasterize/burn_fixture.h"

namespace rasterize_dashed_segments_test {

namespace {

class DashedSegmentTest : public BurnTest {
 protected:
  static constexpr double kRow = 12;  // a white row above the fixture's block

  // Whether the pixel under the row at grid x has black within the pen's reach.
  bool InkAt(const BitPicture& burnt, double x) const { return BlackNear(burnt, GridPoint{x, kRow}, 0); }

  // The segment from grid x = 20 along the row, `length` long, drawn with the pattern and pen 1.
  int DrawAlongRow(const LinetypePattern* pattern, double length, const TransformChain* chain = nullptr) {
    return Burn([&] {
      return DrawDashedSegmentCopy(pattern, World({20, kRow}), World({20 + length, kRow}), 1, chain);
    });
  }
};

TEST_F(DashedSegmentTest, LeftoverIsSplitBetweenTheFirstDashAndTheFinalPiece) {
  // {2, -1, 1} of length 4 (times ten, from x = 20). On 10: two patterns and 2 left over, so the
  // first dash and the final piece are (2 + 2) / 2 long: dashes 0-2, 3-4, 4-6, 7-8 and 8-10. On 11:
  // 3 left over, both 2.5 long: 0-2.5, 3.5-4.5, 4.5-6.5, 7.5-8.5 and 8.5-11.
  const LinetypePattern pattern{{20, -10, 10}, 40};
  struct Case {
    double length;
    std::vector<double> ink, gaps;
  };
  const Case cases[] = {{100, {22, 38, 52, 60, 78, 92, 102, 118}, {43, 47, 83, 87}},
                        {110, {22, 43, 57, 63, 83, 97, 103, 107, 128}, {47, 53, 87, 93}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Reactivate();
    CurrentImageRecord->resolution = 1;
    ASSERT_EQ(DrawAlongRow(&pattern, c.length), 0);
    const BitPicture burnt = Burnt();
    for (double x : c.ink) EXPECT_TRUE(InkAt(burnt, x)) << x;
    for (double x : c.gaps) EXPECT_FALSE(InkAt(burnt, x)) << x;
    EXPECT_FALSE(InkAt(burnt, 20 + c.length + 4)) << "nothing beyond the end";
  }
}

TEST_F(DashedSegmentTest, LongSegmentsKeepTheirPhaseOnTheImage) {
  // From 40 million patterns left of the image to as far right: whole patterns on either side
  // leave 20 over, so the dashes fall where they do on the segment from 20 to 120 above.
  const LinetypePattern pattern{{20, -10, 10}, 40};
  const double far = 40.0 * 40'000'000;
  ASSERT_EQ(Burn([&] {
              return DrawDashedSegmentCopy(&pattern, World({20 - far, kRow}), World({120 + far, kRow}), 1, nullptr);
            }),
            0);
  const BitPicture burnt = Burnt();
  for (double x : {12.0, 18.0, 22.0, 38.0, 52.0, 60.0, 78.0, 92.0, 102.0, 118.0, 132.0, 178.0}) {
    EXPECT_TRUE(InkAt(burnt, x)) << x;
  }
  for (double x : {3.0, 7.0, 43.0, 47.0, 83.0, 87.0, 123.0, 127.0, 163.0, 167.0}) EXPECT_FALSE(InkAt(burnt, x)) << x;
}

TEST_F(DashedSegmentTest, PatternStartingWithADotEndsWithADot) {
  // {0, -4} of length 4 on 10 (times ten): dots at 0 and 5 and, in place of the final piece, at 10.
  const LinetypePattern pattern{{0, -40}, 40};
  ASSERT_EQ(DrawAlongRow(&pattern, 100), 0);
  const BitPicture burnt = Burnt();
  for (double x : {20.0, 70.0, 120.0}) EXPECT_TRUE(BlackNear(burnt, GridPoint{x, kRow})) << x;
  for (double x : {25.0, 45.0, 65.0, 75.0, 95.0, 115.0}) EXPECT_FALSE(InkAt(burnt, x)) << x;
}

TEST_F(DashedSegmentTest, SolidWhereNoDashCanShow) {
  const LinetypePattern longer{{20, -10, 10}, 40};
  const LinetypePattern empty{};
  const LinetypePattern zeroLength{{1, -1}, 0};
  const LinetypePattern subPixel{{0.25, -0.25}, 0.5};
  struct Case {
    const char* what;
    const LinetypePattern* pattern;
    double length;
  };
  const Case cases[] = {{"shorter than one pattern", &longer, 30},
                        {"no pattern", nullptr, 100},
                        {"no elements", &empty, 100},
                        {"a pattern of length 0", &zeroLength, 100},
                        {"a pattern shorter than a pixel", &subPixel, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reactivate();
    CurrentImageRecord->resolution = 1;
    ASSERT_EQ(DrawAlongRow(c.pattern, c.length), 0);
    EXPECT_TRUE(Covers(StrokeFigure{}.Segment({20, kRow + 0.5}, {20 + c.length, kRow + 0.5}), 1));
    const BitPicture burnt = Burnt();
    for (double x = 21; x < 20 + c.length; x += 1) ASSERT_TRUE(InkAt(burnt, x)) << x;
  }
}

TEST_F(DashedSegmentTest, PatternIsLaidAlongThePlacedSegment) {
  // A block scaled by two: the segment from 10 to 60 lands on 20 to 120, and the pattern (in the
  // drawing's units) is laid on the placed segment as for the unplaced one above.
  const TransformChain node{2, 2, 0, -20, -(kHeight - kRow), 0, 0, nullptr};
  const LinetypePattern pattern{{20, -10, 10}, 40};
  ASSERT_EQ(Burn([&] {
              return DrawDashedSegmentCopy(&pattern, geoPoint{20, kHeight - kRow}, geoPoint{70, kHeight - kRow}, 1,
                                           &node);
            }),
            0);
  const BitPicture burnt = Burnt();
  for (double x : {22.0, 38.0, 60.0, 92.0, 118.0}) EXPECT_TRUE(InkAt(burnt, x)) << x;
  for (double x : {45.0, 85.0}) EXPECT_FALSE(InkAt(burnt, x)) << x;
}

TEST_F(DashedSegmentTest, CollectorGathersStrokesUntilFlushedAsOneOutline) {
  // A square outline of 30 short segments (pixels), gathered: nothing reaches the image until
  // the collector is flushed, which fills the outline.
  const GridPoint corners[] = {{100, 10}, {130, 10}, {130, 25}, {100, 25}};
  std::vector<std::pair<geoPoint, geoPoint>> pieces;
  for (int side = 0; side < 4; ++side) {
    const GridPoint a = corners[side], b = corners[(side + 1) % 4];
    const int count = side % 2 == 0 ? 9 : 6;
    for (int i = 0; i < count; ++i) {
      pieces.push_back({geoPoint{a.x + (b.x - a.x) * i / count, a.y + (b.y - a.y) * i / count},
                        geoPoint{a.x + (b.x - a.x) * (i + 1) / count, a.y + (b.y - a.y) * (i + 1) / count}});
    }
  }
  ASSERT_EQ(pieces.size(), 30u);
  TextSegmentCollector.mode = 1;
  TextSegmentCollector.points.clear();
  const int drawn = Burn([&] {
    for (const auto& [a, b] : pieces)
      if (DrawRasterSegment(a, b, 1, nullptr, 1) != 0) return 2;
    return 0;
  });
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(TextSegmentCollector.points.size(), 60u);
  EXPECT_EQ(TextSegmentCollector.points.capacity() % 48, 0u);
  EXPECT_EQ(BurntCount(), 0);
  EXPECT_EQ(Burn([] { return FlushSegmentCollector(TextSegmentCollector); }), 0);
  const BitPicture burnt = Burnt();
  EXPECT_TRUE(burnt.at(115, 17));
  EXPECT_TRUE(burnt.at(102, 12) && burnt.at(128, 23));
  EXPECT_FALSE(burnt.at(115, 30) || burnt.at(95, 17));
  // Out of gathering mode a flush sends nothing.
  TextSegmentCollector.mode = 0;
  const int before = BurntCount();
  EXPECT_EQ(Burn([] { return FlushSegmentCollector(TextSegmentCollector); }), 0);
  EXPECT_EQ(BurntCount(), before);
  TextSegmentCollector.points.clear();
}

TEST_F(DashedSegmentTest, PolygonsFilledOrOutlined) {
  geoPoint triangle[] = {{100, 10}, {150, 10}, {125, 40}, {100, 10}};
  ASSERT_EQ(Burn([&] { return DrawRasterPolygon(triangle, 4, 1, 1); }), 0);
  EXPECT_TRUE(Burnt().at(125, 20));
  Reactivate();
  geoPoint outline[] = {{100, 10}, {150, 10}, {125, 40}, {100, 10}};
  ASSERT_EQ(Burn([&] { return DrawRasterPolygon(outline, 4, 0, 3); }), 0);
  EXPECT_FALSE(Burnt().at(125, 20));
  EXPECT_TRUE(Covers(StrokeFigure{}.Segment({100, 10}, {150, 10}).Segment({150, 10}, {125, 40}).Segment({125, 40}, {100, 10}), 3));
}

}  // namespace

}  // namespace rasterize_dashed_segments_test
