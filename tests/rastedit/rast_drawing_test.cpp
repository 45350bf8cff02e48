#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "raster/draw/circles.h"
#include "raster/rastedit/rast_drawing.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_undo.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace rastedit_rast_drawing_test {

namespace {

class RastDrawing : public HeapCheckedTest {
 protected:
  RastScratchScope scratch_;
};

GraphicsContext Pen(std::uint32_t width, std::uint32_t color = 1) { return {color, 0, width}; }

// Leftmost and rightmost black column of a row, -1 when the row is white.
std::pair<int, int> RowExtent(const BitPicture& p, std::uint32_t y) {
  int first = -1, last = -1;
  for (std::uint32_t x = 0; x < p.columns; ++x)
    if (p.at(x, y)) {
      if (first < 0) first = int(x);
      last = int(x);
    }
  return {first, last};
}

}  // namespace

TEST_F(RastDrawing, EndCapsFollowTheContextWidth) {
  // A horizontal segment from column 40 to 160 on row 30 (ends truncated when thin, rounded when
  // fat): up to width 4 it ends square at its end points; from width 5 round caps of radius
  // round(width / 2 - 1) reach beyond them.
  struct Case {
    std::uint32_t width;
    int reach;  // columns beyond each end point
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {12, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width);
    TPicture* image = rastAllocImage(64, 200);
    GraphicsContext pen = Pen(c.width);
    geoLine line{40.2, 30, 160.4, 30};
    ASSERT_EQ(rastLine(image, &line, &pen), 1);
    BitPicture got = ReadPixels(image);
    EXPECT_EQ(RowExtent(got, 30), std::make_pair(40 - c.reach, 160 + c.reach));
    rastFreeImage(image);
  }
}

TEST_F(RastDrawing, WidthIsHeldToTheImageButCapsAreNot) {
  // A negative width is a very large unsigned one: the body is as wide as the image, and the caps
  // as large as the width says, so the whole image goes black.
  {
    TPicture* image = rastAllocImage(64, 200);
    GraphicsContext pen = Pen(0xffffffffu);
    geoLine line{40, 30, 160, 30};
    ASSERT_EQ(rastLine(image, &line, &pen), 1);
    EXPECT_EQ(ReadPixels(image), Not(BitPicture(64, 200)));
    rastFreeImage(image);
  }
  // Width 30 in an image of 12 rows is drawn 12 wide; the caps keep radius 14.
  TPicture* image = rastAllocImage(12, 200);
  GraphicsContext pen = Pen(30);
  geoLine line{40, 6, 160, 6};
  ASSERT_EQ(rastLine(image, &line, &pen), 1);
  BitPicture got = ReadPixels(image);
  for (std::uint32_t y = 0; y < 12; ++y) EXPECT_EQ(got.at(100, y), 1) << y;
  EXPECT_EQ(RowExtent(got, 6), std::make_pair(26, 174));
  rastFreeImage(image);
}

TEST_F(RastDrawing, ThinFiguresTruncateAndFatOnesRound) {
  for (std::uint32_t width : {0u, 1u}) {
    TPicture* image = rastAllocImage(10, 10);
    GraphicsContext pen = Pen(width);
    geoLine line{1.9, 2.9, 5.2, 2.9};
    ASSERT_EQ(rastLine(image, &line, &pen), 1);
    BitPicture want(10, 10);
    for (std::uint32_t x = 1; x <= 5; ++x) want.set(x, 2, 1);
    EXPECT_EQ(ReadPixels(image), want) << width;
    rastFreeImage(image);
  }
  // Width 3, both ends (1.5, 2.5): one point (2, 3), drawn as a dot of radius 1.
  TPicture* image = rastAllocImage(10, 10);
  TPicture* expected = rastAllocImage(10, 10);
  GraphicsContext pen = Pen(3);
  geoLine dot{1.5, 2.5, 1.5, 2.5};
  ASSERT_EQ(rastLine(image, &dot, &pen), 1);
  DrawFilledCircleTPicture(expected, 2, 3, 1, 1);
  EXPECT_EQ(ReadPixels(image), ReadPixels(expected));
  EXPECT_GT(ReadPixels(image).blackCount(), 1u);
  rastFreeImage(expected);
  rastFreeImage(image);
}

TEST_F(RastDrawing, OnePixelDots) {
  TPicture* image = rastAllocImage(8, 8);
  GraphicsContext pen = Pen(1);
  geoPoint inside{-0.5, 3}, outside{8, 0};
  EXPECT_EQ(rastPoint(image, &inside, &pen), 1);
  EXPECT_EQ(rastPoint(image, &outside, &pen), 1);
  BitPicture want(8, 8);
  want.set(0, 3, 1);
  EXPECT_EQ(ReadPixels(image), want);
  // White pen clears it again.
  pen = Pen(1, 0);
  EXPECT_EQ(rastPoint(image, &inside, &pen), 1);
  EXPECT_EQ(ReadPixels(image).blackCount(), 0u);
  rastFreeImage(image);
}

TEST_F(RastDrawing, ChecksRunInOrderAndRefusalsDrawNothing) {
  TPicture* image = rastAllocImage(20, 30);
  GraphicsContext pen = Pen(1);
  geoBox beyond{0, 0, 30, 10};
  geoLine line{0, 0, 5, 5};
  ErrorCapture capture;
  EXPECT_EQ(rastLine(nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(capture.reported(7, "rastLine"));
  EXPECT_EQ(rastLine(image, nullptr, nullptr), 0);
  EXPECT_TRUE(capture.reported(6, "rastLine"));
  EXPECT_EQ(rastLine(image, &line, nullptr), 0);
  EXPECT_TRUE(capture.reported(5, "rastLine"));
  EXPECT_EQ(rastDrawRectangle(image, &beyond, &pen), 0);
  EXPECT_TRUE(capture.reported(8, "rastDrawRectangle"));
  EXPECT_EQ(rastDrawFilledRectangle(image, &beyond, &pen), 0);
  EXPECT_TRUE(capture.reported(8, "rastDrawFilledRectangle"));
  geoEllipse ellipse{};
  EXPECT_EQ(rastDrawEllipse(image, &ellipse, &pen), 0);
  EXPECT_TRUE(capture.reported(10, "rastDrawEllipse"));
  EXPECT_EQ(rastDrawEllipse(image, &ellipse, nullptr), 0);
  EXPECT_TRUE(capture.reported(5, "rastDrawEllipse"));
  EXPECT_EQ(ReadPixels(image).blackCount(), 0u);
  // Drawing refuses while the image records undo.
  rastUndoProtectImage(image);
  rastClearLastError();
  geoPoint dot{3, 3};
  EXPECT_EQ(rastLine(image, &line, &pen), 0);
  EXPECT_EQ(RastLastError, 3);
  rastClearLastError();
  EXPECT_EQ(rastPoint(image, &dot, &pen), 0);
  EXPECT_EQ(RastLastError, 3);
  EXPECT_EQ(ReadPixels(image).blackCount(), 0u);
  rastFreeImage(image);
}

TEST_F(RastDrawing, RectanglesAndPolylines) {
  TPicture* image = rastAllocImage(40, 40);
  GraphicsContext pen = Pen(1);
  geoBox box{2, 3, 39, 39};
  ASSERT_EQ(rastDrawRectangle(image, &box, &pen), 1);
  BitPicture got = ReadPixels(image);
  EXPECT_EQ(got.blackCount(), std::size_t(2 * 38 + 2 * 35));
  EXPECT_EQ(got.at(39, 39), 1);
  rastClearImage(image);
  ASSERT_EQ(rastDrawFilledRectangle(image, &box, &pen), 1);
  EXPECT_EQ(ReadPixels(image).blackCount(), std::size_t(38 * 37));
  rastClearImage(image);

  // An open triangle: drawing it as a polygon sets the closed flag and adds the closing side.
  geoPoint v[3] = {{2, 2}, {20, 2}, {20, 20}};
  geoPolyline open{};
  open.count = 3;
  open.flags = 0;
  open.vertices = v;
  ASSERT_EQ(rastDrawPline(image, &open, &pen), 1);
  EXPECT_EQ(ReadPixels(image).at(11, 11), 0);
  ASSERT_EQ(rastDrawPolygon(image, &open, &pen), 1);
  EXPECT_EQ(open.flags, 1);
  EXPECT_EQ(ReadPixels(image).at(11, 11), 1);
  rastClearImage(image);

  // Segments from vertex pairs; the unpaired last vertex is ignored.
  geoPoint pairs[5] = {{0, 0}, {0, 9}, {5, 0}, {5, 9}, {30, 30}};
  geoPolyline mline{};
  mline.count = 5;
  mline.vertices = pairs;
  ASSERT_EQ(rastDrawMline(image, &mline, &pen), 1);
  EXPECT_EQ(ReadPixels(image).blackCount(), 20u);
  rastFreeImage(image);
}

TEST_F(RastDrawing, FilledPolygonsDropRepeatedVerticesAndKeepTheCallersArray) {
  TPicture* image = rastAllocImage(32, 32);
  GraphicsContext pen = Pen(1);
  geoPoint few[4] = {{0, 0}, {10, 0}, {10, 0}, {0, 10}};
  geoPolyline triangle{};
  triangle.count = 4;
  triangle.vertices = few;
  ErrorCapture capture;
  EXPECT_EQ(rastDrawFilledPolygon(image, &triangle, &pen), 0);
  EXPECT_TRUE(capture.reported(12, "rastDrawFilledPolygon"));
  EXPECT_EQ(rastDrawDblFilledPolygon(image, &triangle, &pen), 0);
  EXPECT_EQ(capture.reports().back(), std::make_pair(12, std::string("rastDrawFilledPolygon")));

  geoPoint square[5] = {{4.2, 4.7}, {20.9, 4.7}, {20.9, 4.7}, {20.9, 20.1}, {4.2, 20.1}};
  const std::vector<geoPoint> before(square, square + 5);
  geoPolyline polygon{};
  polygon.count = 5;
  polygon.vertices = square;
  ASSERT_EQ(rastDrawFilledPolygon(image, &polygon, &pen), 1);
  BitPicture integer = ReadPixels(image);
  EXPECT_EQ(integer.at(12, 12), 1);
  EXPECT_EQ(integer.at(2, 12), 0);
  rastClearImage(image);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(rastDrawDblFilledPolygon(image, &polygon, &pen), 1);
    EXPECT_EQ(ReadPixels(image).at(12, 12), 1);
    EXPECT_EQ(ReadPixels(image).at(12, 2), 0);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(square[i].x, before[i].x);
      EXPECT_EQ(square[i].y, before[i].y);
    }
  }
  EXPECT_EQ(polygon.count, 5);
  rastFreeImage(image);
}

TEST_F(RastDrawing, CirclesAndArcs) {
  TPicture* image = rastAllocImage(100, 100);
  GraphicsContext thin = Pen(1), fat = Pen(5);
  geoCircle circle{50, 50, 20};
  ASSERT_EQ(rastDrawCircle(image, &circle, &thin), 1);
  BitPicture ring = ReadPixels(image);
  EXPECT_EQ(ring.at(70, 50), 1);
  EXPECT_EQ(ring.at(50, 50), 0);
  rastClearImage(image);
  ASSERT_EQ(rastDrawFilledCircle(image, &circle, &thin), 1);
  EXPECT_EQ(ReadPixels(image).at(50, 50), 1);
  rastClearImage(image);
  ASSERT_EQ(rastDrawCircle(image, &circle, &fat), 1);
  BitPicture fatRing = ReadPixels(image);
  EXPECT_EQ(fatRing.at(50, 50), 0);
  EXPECT_GT(fatRing.blackCount(), 3 * ring.blackCount());
  rastClearImage(image);

  // A quarter arc from 0 to pi / 2, given with angles a turn off: the upper right quarter.
  geoArc arc{};
  arc.cx = 50;
  arc.cy = 50;
  arc.radius = 30;
  arc.startAngle = -2 * 3.141592653589793;
  arc.endAngle = 2.5 * 3.141592653589793;
  ASSERT_EQ(rastDrawArc(image, &arc, &thin), 1);
  BitPicture quarter = ReadPixels(image);
  EXPECT_GT(quarter.blackCount(), 30u);
  for (std::uint32_t y = 0; y < 100; ++y)
    for (std::uint32_t x = 0; x < 100; ++x)
      if (quarter.at(x, y)) {
        ASSERT_TRUE(x >= 49 && y <= 51) << x << "," << y;
      }
  arc.endAngle = std::numeric_limits<double>::infinity();
  EXPECT_EQ(rastDrawArc(image, &arc, &thin), 0);
  EXPECT_EQ(RastLastError, 8);
  rastFreeImage(image);
}

TEST_F(RastDrawing, SegmentsFromBeyondTheIntegerCoordinatesCrossThePicture) {
  // A segment with an end beyond the int32 pixel coordinates draws in the picture what the same
  // segment with its ends pulled in along it draws, as a line and as a polyline's side; one that
  // passes the picture by, or has an end that is not finite, draws nothing.
  constexpr double kFar = 1e11, kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::uint32_t width;
    geoLine far;
    bool draws;
    geoLine near;  // the same segment within the picture's reach
  } cases[] = {
      {"thin row, both ends far", 1, {-kFar, 30, kFar, 30}, true, {-50, 30, 250, 30}},
      {"fat row, one end far", 3, {20, 30, kFar, 30}, true, {20, 30, 250, 30}},
      {"thin column up from inside", 1, {100, 40, 100, -kFar}, true, {100, 40, 100, -50}},
      {"thin diagonal", 1, {-kFar, -kFar, kFar, kFar}, true, {-50, -50, 250, 250}},
      {"fat diagonal", 4, {-kFar, -kFar, kFar, kFar}, true, {-50, -50, 250, 250}},
      {"wide, slightly slanting", 9, {-kFar, 10, kFar, 50}, true, {-100, 30, 300, 30}},
      {"passes by", 3, {-kFar, -kFar - 1000, kFar, kFar - 1000}, false, {}},
      {"end not finite", 3, {10, 10, kInf, 10}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicsContext pen = Pen(c.width);
    TPicture* expected = rastAllocImage(64, 200);
    if (c.draws) {
      ASSERT_EQ(rastLine(expected, &c.near, &pen), 1);
    }
    BitPicture want = ReadPixels(expected);
    rastFreeImage(expected);
    EXPECT_EQ(want.blackCount() > 0, c.draws);
    TPicture* line = rastAllocImage(64, 200);
    ASSERT_EQ(rastLine(line, &c.far, &pen), 1);
    EXPECT_EQ(ReadPixels(line), want);
    rastFreeImage(line);
    geoPoint vertices[2] = {{c.far.x1, c.far.y1}, {c.far.x2, c.far.y2}};
    geoPolyline sides{};
    sides.count = 2;
    sides.vertices = vertices;
    TPicture* polyline = rastAllocImage(64, 200);
    ASSERT_EQ(rastDrawPline(polyline, &sides, &pen), 1);
    EXPECT_EQ(ReadPixels(polyline), want);
    rastFreeImage(polyline);
  }
}

TEST_F(RastDrawing, RingsFarLargerThanThePictureDrawNothingOrAreRefused) {
  // A circle, arc or disc whose pen cannot reach the picture draws nothing at once; one reaching
  // it with a radius beyond what the walk takes in a moment (or beyond the int32 coordinates) is
  // refused as too large, leaving the picture as it was; a large ring within reach is drawn.
  constexpr double kPi = 3.141592653589793;
  enum Figure { kThinCircle, kFatCircle, kArc, kDisc };
  struct Case {
    const char* name;
    Figure figure;
    geoCircle ring;
    int answer;  // 1 drawn or passed over, 0 refused
    bool ink;
  } cases[] = {
      {"thin ring crossing, radius 1e9", kThinCircle, {100, 32 + 1e9, 1e9}, 0, false},
      {"fat ring crossing, radius 1e12", kFatCircle, {100, -1e12 + 32, 1e12}, 0, false},
      {"arc crossing, radius 1e10", kArc, {-1e10 + 100, 32, 1e10}, 0, false},
      {"disc crossing, radius 1e9", kDisc, {100, 1e9 + 32, 1e9}, 0, false},
      {"disc covering, radius 1e12", kDisc, {100, 32, 1e12}, 0, false},
      {"thin ring around the picture, radius 1e12", kThinCircle, {100, 32, 1e12}, 1, false},
      {"fat ring far off, centre 1e11", kFatCircle, {1e11, 1e11, 1e6}, 1, false},
      {"arc far off, centre beyond int32", kArc, {-5e9, 32, 1e9}, 1, false},
      {"disc far off", kDisc, {1e11, 32, 1e9}, 1, false},
      {"fat ring crossing, radius 1e6", kFatCircle, {100, 32 + 1e6, 1e6}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPicture* image = rastAllocImage(64, 200);
    GraphicsContext pen = Pen(c.figure == kThinCircle ? 1 : 5);
    int answer = 0;
    rastClearLastError();
    if (c.figure == kArc) {
      geoArc arc{};
      arc.cx = c.ring.cx;
      arc.cy = c.ring.cy;
      arc.radius = c.ring.radius;
      arc.startAngle = -kPi / 2;
      arc.endAngle = kPi / 2;
      answer = rastDrawArc(image, &arc, &pen);
    } else if (c.figure == kDisc) {
      answer = rastDrawFilledCircle(image, &c.ring, &pen);
    } else {
      answer = rastDrawCircle(image, &c.ring, &pen);
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(RastLastError, c.answer == 0 ? 9 : 0);
    EXPECT_EQ(ReadPixels(image).blackCount() > 0, c.ink);
    rastFreeImage(image);
  }
}

TEST_F(RastDrawing, PolygonsFromBeyondTheIntegerCoordinatesFillThePicture) {
  // A filled polygon with vertices beyond the int32 pixel coordinates fills in the picture what
  // the same polygon pulled in to the picture's reach fills, in the integer and the double fill;
  // one that passes the picture by, or has a vertex that is not finite, fills nothing.
  constexpr double kFar = 1e11, kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<geoPoint> far;
    std::vector<geoPoint> near;  // empty: nothing is filled
  } cases[] = {
      {"band across", {{-kFar, 10}, {kFar, 10}, {kFar, 50}, {-kFar, 50}},
       {{-50, 10}, {250, 10}, {250, 50}, {-50, 50}}},
      {"wedge from far above", {{60, -kFar}, {140, -kFar}, {140, 40}, {60, 40}},
       {{60, -50}, {140, -50}, {140, 40}, {60, 40}}},
      {"half-plane beside a slanting side",
       {{-2 - 4e10, -1e10}, {-2 + 4e10, 1e10}, {-2 - 4e10, 1e10}, {-2 - 4e10, -1e10}},
       {{-10, -2}, {262, 66}, {-10, 66}, {-10, -2}}},
      {"passes by", {{-kFar, -kFar}, {kFar, -kFar}, {kFar, -kFar + 10}, {-kFar, -kFar + 10}}, {}},
      {"vertex not finite", {{10, 10}, {kInf, 10}, {100, 50}, {10, 50}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicsContext pen = Pen(1);
    auto fill = [&](std::vector<geoPoint> vertices, bool dbl) {
      TPicture* image = rastAllocImage(64, 200);
      geoPolyline polygon{};
      polygon.count = std::int32_t(vertices.size());
      polygon.flags = 1;
      polygon.vertices = vertices.data();
      if (!vertices.empty()) {
        EXPECT_EQ(dbl ? rastDrawDblFilledPolygon(image, &polygon, &pen)
                      : rastDrawFilledPolygon(image, &polygon, &pen), 1);
      }
      BitPicture pixels = ReadPixels(image);
      rastFreeImage(image);
      return pixels;
    };
    for (bool dbl : {false, true}) {
      const BitPicture want = fill(c.near, dbl);
      EXPECT_EQ(want.blackCount() > 0, !c.near.empty());
      EXPECT_EQ(fill(c.far, dbl), want) << (dbl ? "double fill" : "integer fill");
    }
  }
}

}  // namespace rastedit_rast_drawing_test
