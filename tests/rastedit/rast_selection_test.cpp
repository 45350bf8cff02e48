#include <gtest/gtest.h>

#include <cmath>

#include "raster/rastedit/rast_drawing.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_selection.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace rastedit_rast_selection_test {

namespace {

constexpr double kPi = 3.141592653589793;

class RastSelection : public HeapCheckedTest {
 protected:
  void SetUp() override {
    HeapCheckedTest::SetUp();
    source_ = rastAllocImage(200, 300);
    target_ = rastAllocRegisterImage(source_);
  }
  void TearDown() override {
    rastFreeImage(source_);
    rastFreeImage(target_);
    HeapCheckedTest::TearDown();
  }
  void Box(double x1, double y1, double x2, double y2) {
    geoBox box{x1, y1, x2, y2};
    ASSERT_EQ(rastDrawFilledRectangle(source_, &box, &black_), 1);
  }
  RastScratchScope scratch_;
  TPicture* source_ = nullptr;
  TPicture* target_ = nullptr;
  GraphicsContext black_{1, 0, 1};
  geoBox all_{0, 0, 299, 199};
};

// The box of a picture's black pixels: xmin, ymin, xmax, ymax; all -1 when white.
std::vector<int> BlackBox(const BitPicture& p) {
  std::vector<int> box{-1, -1, -1, -1};
  for (std::uint32_t y = 0; y < p.rows; ++y)
    for (std::uint32_t x = 0; x < p.columns; ++x)
      if (p.at(x, y)) {
        if (box[0] < 0 || int(x) < box[0]) box[0] = int(x);
        if (box[1] < 0) box[1] = int(y);
        box[2] = std::max(box[2], int(x));
        box[3] = int(y);
      }
  return box;
}

}  // namespace

TEST_F(RastSelection, ObjectsMoveFromSourceToTarget) {
  Box(10, 10, 30, 20);
  Box(100, 50, 120, 90);
  Box(200, 150, 204, 154);
  const BitPicture before = ReadPixels(source_);
  geoPoint seed{15.9, 12.2};
  ASSERT_EQ(rastSelectObject(source_, target_, &seed, &all_, &black_), 1);
  EXPECT_EQ(BlackBox(ReadPixels(target_)), (std::vector<int>{10, 10, 30, 20}));
  EXPECT_EQ(ReadPixels(source_).blackCount() + ReadPixels(target_).blackCount(), before.blackCount());
  EXPECT_EQ(Or(ReadPixels(source_), ReadPixels(target_)), before);

  // Seeds from a point list: each object under a vertex moves.
  rastClearImage(target_);
  geoPoint seeds[2] = {{110, 60}, {202, 152}};
  geoPolyline list{};
  list.count = 2;
  list.vertices = seeds;
  ASSERT_EQ(rastSelectObjectPoints(source_, target_, &list, &all_, &black_), 1);
  EXPECT_EQ(BlackBox(ReadPixels(target_)), (std::vector<int>{100, 50, 204, 154}));
  EXPECT_EQ(ReadPixels(source_).blackCount(), 0u);

  ErrorCapture capture;
  EXPECT_EQ(rastSelectObject(source_, target_, &seed, &all_, nullptr), 0);
  EXPECT_TRUE(capture.reported(5, "rastSelectObject"));
  EXPECT_EQ(rastSelectObjectPolyLines(source_, nullptr, &list, &all_, &black_), 0);
  EXPECT_TRUE(capture.reported(7, "rastSelectObjectPolyLines"));
  EXPECT_EQ(rastSelectObjectPoints(source_, target_, nullptr, &all_, &black_), 0);
  EXPECT_TRUE(capture.reported(6, "rastSelectObjectPoints"));
}

TEST_F(RastSelection, PolylinesSizesAndSpeckles) {
  Box(10, 10, 30, 20);    // 21 x 11
  Box(100, 50, 160, 90);  // 61 x 41
  Box(200, 150, 202, 152);
  // The polyline crosses the large box only.
  geoPoint path[2] = {{90, 70}, {170, 70}};
  geoPolyline polyline{};
  polyline.count = 2;
  polyline.vertices = path;
  ASSERT_EQ(rastSelectObjectPolyLines(source_, target_, &polyline, &all_, &black_), 1);
  EXPECT_EQ(BlackBox(ReadPixels(target_)), (std::vector<int>{100, 50, 160, 90}));

  // Window objects by size, within and outside the range; the source is only read.
  Box(100, 50, 160, 90);
  rastClearImage(target_);
  const BitPicture before = ReadPixels(source_);
  ASSERT_EQ(rastSelectWindowObjects(source_, target_, &all_, 1, 10.9, 30, 0), 1);
  EXPECT_EQ(BlackBox(ReadPixels(target_)), (std::vector<int>{10, 10, 30, 20}));
  rastClearImage(target_);
  ASSERT_EQ(rastSelectWindowObjects(source_, target_, &all_, 1, 10, 30, 1), 1);
  EXPECT_EQ(BlackBox(ReadPixels(target_)), (std::vector<int>{100, 50, 202, 152}));
  rastClearImage(target_);
  ASSERT_EQ(rastSelectSpeckles(source_, target_, &all_, &black_, 2.9), 1);
  EXPECT_EQ(BlackBox(ReadPixels(target_)), (std::vector<int>{200, 150, 202, 152}));
  EXPECT_EQ(ReadPixels(source_), before);
  ErrorCapture capture;
  EXPECT_EQ(rastSelectSpeckles(source_, target_, nullptr, &black_, 3), 0);
  EXPECT_TRUE(capture.reported(6, "rastSelectSpeckles"));
}

TEST_F(RastSelection, FiguresChecksAndDegenerateInput) {
  geoLine line{20, 100, 250, 100}, fitted{};
  geoCircle circle{150, 100, 1.0}, fittedCircle{};
  double width = 0;
  ErrorCapture capture;
  EXPECT_EQ(rastSelectLine(source_, target_, &line, 3, 0, 0, &fitted, &width), 0);
  EXPECT_TRUE(capture.reported(8, "rastSelectLine"));
  EXPECT_EQ(rastSelectLine(source_, target_, &line, 0, 2, 0, &fitted, &width), 0);
  EXPECT_EQ(rastSelectLine(source_, target_, &line, 0, 0, 0, &fitted, nullptr), 0);
  EXPECT_TRUE(capture.reported(6, "rastSelectLine"));
  EXPECT_EQ(rastSelectCircle(source_, target_, &circle, 0, 0, &fittedCircle, &width), 0);
  EXPECT_TRUE(capture.reported(2, "rastSelectCircle"));
  circle.radius = 1.2;
  rastClearLastError();
  rastSelectCircle(source_, target_, &circle, 0, 0, &fittedCircle, &width);
  EXPECT_NE(RastLastError, 2);
  // Ends that truncate to one pixel answer 0 and store nothing.
  RastLastError = 12;
  geoLine dot{3.2, 4.9, 3.7, 4.1};
  EXPECT_EQ(rastSelectLine(source_, target_, &dot, 0, 0, 0, &fitted, &width), 0);
  EXPECT_EQ(RastLastError, 12);
  geoArc flat{};
  flat.cx = 50;
  flat.cy = 50;
  flat.radius = 0.4;
  flat.startAngle = 0;
  flat.endAngle = 1;
  geoArc fittedArc{};
  EXPECT_EQ(rastSelectArc(source_, target_, &flat, 0, 0, 0, &fittedArc, &width), 0);
  EXPECT_EQ(RastLastError, 12);
}

TEST_F(RastSelection, DrawnFiguresAreFoundAgain) {
  GraphicsContext pen{1, 0, 5};
  geoLine drawn{30, 60, 260, 60};
  ASSERT_EQ(rastLine(source_, &drawn, &pen), 1);
  geoCircle ring{150, 130, 40};
  ASSERT_EQ(rastDrawCircle(source_, &ring, &pen), 1);
  const BitPicture before = ReadPixels(source_);

  geoLine near{40, 62, 240, 61}, fitted{};
  double width = 0;
  ASSERT_EQ(rastSelectLine(source_, target_, &near, 0, 0, 0, &fitted, &width), 1);
  EXPECT_NEAR(fitted.y1, 60, 1);
  EXPECT_NEAR(fitted.y2, 60, 1);
  EXPECT_NEAR(width, 5, 1);
  EXPECT_GT(ReadPixels(target_).blackCount(), 200u * 4);
  EXPECT_EQ(ReadPixels(source_), before);

  rastClearImage(target_);
  geoCircle guess{151, 128, 41}, found{};
  ASSERT_EQ(rastSelectCircle(source_, target_, &guess, 0, 0, &found, &width), 1);
  EXPECT_NEAR(found.cx, 150, 2);
  EXPECT_NEAR(found.cy, 130, 2);
  EXPECT_NEAR(found.radius, 40, 2);

  // The upper half of the ring as an arc from 0 to pi: angles come back counter-clockwise.
  rastClearImage(target_);
  geoArc upper{};
  upper.cx = 150;
  upper.cy = 130;
  upper.radius = 40;
  upper.startAngle = 0.2;
  upper.endAngle = kPi - 0.2;
  geoArc arc{};
  ASSERT_EQ(rastSelectArc(source_, target_, &upper, 2, 0, 0, &arc, &width), 1);
  EXPECT_NEAR(arc.cx, 150, 2);
  EXPECT_NEAR(arc.radius, 40, 2);
  EXPECT_NEAR(arc.startAngle, 0.2, 0.1);
  EXPECT_NEAR(arc.endAngle, kPi - 0.2, 0.1);

  // The segment through a seed on the line.
  rastClearImage(target_);
  geoPoint seed{100, 60};
  ASSERT_EQ(rastSelectSegment(source_, target_, &seed, &all_), 1);
  EXPECT_EQ(ReadPixels(target_).at(100, 60), 1);
  EXPECT_EQ(ReadPixels(target_).at(150, 170), 0);
}

}  // namespace rastedit_rast_selection_test
