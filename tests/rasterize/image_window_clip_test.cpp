// The image-window test of the stroke primitives on an image of 1000 x 800 pixels: figures in
// pixel coordinates (y downwards) classified against the image grown by the pen width.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "frame/image_record.h"
#include "rasterize/image_window_clip.h"
#include "rasterize/transform_chain.h"

namespace rasterize_image_window_clip_test {

namespace {

class ImageWindowClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = *CurrentImageRecord;
    CurrentImageRecord->pixelWidth = 1000;
    CurrentImageRecord->pixelHeight = 800;
  }
  void TearDown() override { *CurrentImageRecord = saved_; }

 private:
  ImageRecord saved_{};
};

// The drawing calls' figures are in pixels with y downwards; the window test turns y upwards
// (H - y), which leaves these cases, symmetric or explicit about it, as stated.
TEST_F(ImageWindowClipTest, SegmentsAgainstTheGrownWindow) {
  struct Case {
    const char* what;
    double segment[4];
    double width;
    int expected;
  };
  const Case cases[] = {
      {"wholly left of the grown window", {-10, 5, -3, 500}, 2, kClipOutside},
      {"entering from the left", {-10, 5, 10, 5}, 2, kClipCrossing},
      {"inside", {5, 5, 990, 790}, 2, kClipInside},
      {"lying on the boundary x = -w", {-2, 100, -2, 300}, 2, kClipInside},
      {"ending on the window's corner", {-10, 810, -2, 802}, 2, kClipOutside},
      {"ending on the window's corner, reversed", {-2, 802, -10, 810}, 2, kClipOutside},
      {"zero length beyond the right side", {1003, 10, 1003, 10}, 2, kClipOutside},
      {"zero length inside", {500, 10, 500, 10}, 2, kClipInside},
      {"crossing the whole window", {-50, 400, 1050, 400}, 2, kClipCrossing},
      {"diagonal through two sides", {-100, -100, 900, 900}, 2, kClipCrossing},
      {"outside only by less than the pen", {-1, 5, 1001, 5}, 2, kClipInside},
      {"outside by more than the pen", {-3, 5, 1003, 5}, 2, kClipCrossing},
      {"below the window, wider pen reaches it", {100, 805, 300, 805}, 6, kClipInside},
      {"below the window, narrow pen misses", {100, 805, 300, 805}, 2, kClipOutside},
      {"across the window from far away", {-2e10, 400, 2e10, 400}, 2, kClipCrossing},
      {"diagonal from far away", {-2e10, -2e10, 2e10, 2e10}, 2, kClipCrossing},
      {"into the window from far away", {500, 400, 5e9, -5e9}, 2, kClipCrossing},
      {"passing far by", {-2e10, -2e10 - 2000, 2e10, 2e10 - 2000}, 2, kClipOutside},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClipToImageWindow(c.segment, kClipSegment, c.width), c.expected) << c.what;
  }
}

TEST_F(ImageWindowClipTest, CirclesAroundTheImageCentre) {
  const struct {
    double radius;
    int expected;
  } cases[] = {{5, kClipInside}, {450, kClipCrossing}, {900, kClipInside}, {2000, kClipOutside}};
  for (const auto& c : cases) {
    const double circle[3] = {500, 400, c.radius};
    EXPECT_EQ(ClipToImageWindow(circle, kClipCircle, 2), c.expected) << "radius " << c.radius;
  }
  // A circle beside the image touching nothing, and one whose edge only touches a side.
  const double beside[3] = {1200, 400, 50};
  EXPECT_EQ(ClipToImageWindow(beside, kClipCircle, 2), kClipOutside);
  const double touching[3] = {1052, 400, 50};
  EXPECT_EQ(ClipToImageWindow(touching, kClipCircle, 2), kClipOutside);
}

TEST_F(ImageWindowClipTest, ArcsDecideBySpanAndStartPoint) {
  const double pi = std::numbers::pi;
  // The circle at (500, 400) of radius 450 leaves through the top and bottom of the window
  // (y upwards in the test: the top side is y = 802).
  const double crossing[5] = {500, 400, 450, pi / 4, 3 * pi / 4};
  EXPECT_EQ(ClipToImageWindow(crossing, kClipArc, 2), kClipCrossing);
  const double insideSpan[5] = {500, 400, 450, 15 * pi / 8, pi / 8};
  EXPECT_EQ(ClipToImageWindow(insideSpan, kClipArc, 2), kClipInside);
  // A circle that crosses the window, its span wholly outside: the start point decides.
  const double outsideSpan[5] = {500, 1100, 400, 4 * pi / 3, 5 * pi / 3};
  EXPECT_EQ(ClipToImageWindow(outsideSpan, kClipArc, 2), kClipOutside);
  // Touching the top side (y = 802 upwards) at the arc's top only: not a crossing.
  const double tangent[5] = {500, 198, 200, pi / 4, 3 * pi / 4};
  EXPECT_EQ(ClipToImageWindow(tangent, kClipArc, 2), kClipInside);
}

TEST_F(ImageWindowClipTest, PointsAndUnknownKinds) {
  const double inside[2] = {-2, 802};
  EXPECT_EQ(ClipToImageWindow(inside, kClipPoint, 2), kClipInside);
  const double outside[2] = {-2.1, 400};
  EXPECT_EQ(ClipToImageWindow(outside, kClipPoint, 2), kClipOutside);
  const double figure[4] = {0, 0, 1, 1};
  EXPECT_EQ(ClipToImageWindow(figure, 5, 2), 0);
  EXPECT_EQ(WindowOutcode(geoPoint{-5, 900}, ClipWindow{0, 0, 10, 10}), 8 | 1);
  EXPECT_EQ(WindowOutcode(geoPoint{15, -1}, ClipWindow{0, 0, 10, 10}), 4 | 2);
  EXPECT_EQ(WindowOutcode(geoPoint{10 + 1e-9, -1e-9}, ClipWindow{0, 0, 10, 10}), 0);
}

TEST(TransformChainTest, NodesApplyFromTheGivenOneOutwards) {
  double point[2] = {1, 0};
  const TransformChain node{2, 2, std::numbers::pi / 2, 10, 0, 0, 0, nullptr};
  EXPECT_EQ(TransformChainMapPoint(point, &node), 1);
  EXPECT_NEAR(point[0], 10, 1e-12);
  EXPECT_NEAR(point[1], 2, 1e-12);
  // With a base point the offset from it is scaled, then turned: (6, 5) from base (5, 5) with
  // scale (2, 1) and a quarter turn ends at (0, 2) before the translation.
  double based[2] = {6, 5};
  const TransformChain withBase{2, 1, std::numbers::pi / 2, 100, 200, 5, 5, nullptr};
  TransformChainMapPoint(based, &withBase);
  EXPECT_NEAR(based[0], 100, 1e-12);
  EXPECT_NEAR(based[1], 202, 1e-12);
  // The inner node first, then its next.
  const TransformChain outer{1, 1, 0, 0, 65000, 0, 0, nullptr};
  const TransformChain inner{3, 3, 0, 1, 1, 0, 0, &outer};
  double chained[2] = {1, 1};
  EXPECT_EQ(TransformChainMapPoint(chained, &inner), 1);
  EXPECT_DOUBLE_EQ(chained[0], 4);
  EXPECT_DOUBLE_EQ(chained[1], 65004);
  double far[2] = {65536, 0};
  EXPECT_EQ(TransformChainMapPoint(far, &outer), 0);
  double negative[2] = {-100000, 0};
  EXPECT_EQ(TransformChainMapPoint(negative, nullptr), 1);
}

}  // namespace

}  // namespace rasterize_image_window_clip_test
