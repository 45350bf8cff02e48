// Arcs and circles through block placements: the mapped record must describe the same points as
// the placed points of the original figure, which the test maps one by one with the point mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "rasterize/transform_chain.h"

namespace rasterize_transform_chain_test {

namespace {

constexpr double kPi = std::numbers::pi;

// The point of a circular arc record at an angle.
void ArcPoint(const ArcRecord& arc, double angle, double point[2]) {
  point[0] = arc.centreX + arc.radiusX * std::cos(angle);
  point[1] = arc.centreY + arc.radiusX * std::sin(angle);
}

// Where the point lies on the counter-clockwise span from start to end, as a fraction of it;
// the angle of the point must be taken from the mapped circle.
double SpanFraction(const ArcRecord& arc, const double point[2]) {
  double sweep = arc.endAngle - arc.startAngle;
  if (sweep <= 0) sweep += 2 * kPi;
  double at = std::atan2(point[1] - arc.centreY, point[0] - arc.centreX) - arc.startAngle;
  while (at < -1e-9) at += 2 * kPi;
  while (at > 2 * kPi - 1e-9) at -= 2 * kPi;
  return at / sweep;
}

TEST(TransformChainArcTest, MappedArcsHoldThePlacedPoints) {
  const TransformChain outer{2, 2, 0.3, 40, -7, 0, 0, nullptr};
  struct Case {
    const char* what;
    TransformChain node;
  };
  const Case cases[] = {
      {"turned and scaled", {2, 2, kPi / 2, 10, 0, 0, 0, nullptr}},
      {"mirrored in x", {-1, 1, 0, 0, 0, 0, 0, nullptr}},
      {"mirrored in x and turned", {-1.5, 1.5, 0.7, 3, 4, 0, 0, nullptr}},
      {"mirrored in y and turned", {1, -1, kPi / 2, 0, 0, 0, 0, nullptr}},
      {"mirrored in both and turned", {-1, -1, 1.1, 5, 5, 0, 0, nullptr}},
      {"with a base point", {3, -3, 2.0, 1, 2, 5, 6, nullptr}},
      {"inside a turned reference", {-1, 1, 0.5, 2, 2, 1, 0, &outer}},
  };
  const ArcRecord original{5, 6, 4, 0, 0.2, 1.9, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArcRecord mapped = original;
    EXPECT_EQ(TransformChainMapArc(mapped, &c.node), kMappedCircular);
    double sx = 0, sy = 0;
    TransformChainFactors(sx, sy, &c.node);
    EXPECT_NEAR(mapped.radiusX, original.radiusX * std::fabs(sx), 1e-9);
    // Every placed point of the original lies on the mapped circle, and in order along its span:
    // the original's start lands on the mapped start or end, its sweep on the mapped one.
    const bool reversed = (sx < 0) != (sy < 0);
    double previous = reversed ? 1.0 + 1e-9 : -1e-9;
    for (int i = 0; i <= 16; ++i) {
      double point[2];
      ArcPoint(original, original.startAngle + (original.endAngle - original.startAngle) * i / 16, point);
      TransformChainMapPoint(point, &c.node);
      EXPECT_NEAR(std::hypot(point[0] - mapped.centreX, point[1] - mapped.centreY), mapped.radiusX, 1e-9);
      const double fraction = SpanFraction(mapped, point);
      EXPECT_NEAR(fraction, reversed ? 1.0 - i / 16.0 : i / 16.0, 1e-9) << i;
      EXPECT_TRUE(reversed ? fraction < previous : fraction > previous) << i;
      previous = fraction;
    }
  }
}

TEST(TransformChainArcTest, MirroredQuarterArcAndItsAngles) {
  // A quarter arc from 0 to pi/2 mirrored in x runs from pi/2 to pi.
  const TransformChain mirror{-1, 1, 0, 0, 0, 0, 0, nullptr};
  ArcRecord arc{0, 0, 1, 0, 0, kPi / 2, 0};
  EXPECT_EQ(TransformChainMapArc(arc, &mirror), kMappedCircular);
  EXPECT_NEAR(arc.startAngle, kPi / 2, 1e-12);
  EXPECT_NEAR(arc.endAngle, kPi, 1e-12);
  // Mirrored in y and turned a quarter: (1, 0) goes to (0, 1) and (0, 1) to (1, 0), so the arc
  // still runs from 0 to pi/2 (adding the turn to mirrored angles would give pi to 3 pi/2).
  const TransformChain flipped{1, -1, kPi / 2, 0, 0, 0, 0, nullptr};
  ArcRecord quarter{0, 0, 1, 0, 0, kPi / 2, 0};
  TransformChainMapArc(quarter, &flipped);
  EXPECT_NEAR(quarter.startAngle, 0, 1e-12);
  EXPECT_NEAR(quarter.endAngle, kPi / 2, 1e-12);
}

TEST(TransformChainArcTest, UnevenScalesMakeEllipseRecords) {
  // A circle of radius 3 scaled (1, 2): an ellipse of semi-axes 3 and 6 along the block's axes.
  const TransformChain stretched{1, 2, 0.25, 10, 20, 0, 0, nullptr};
  ArcRecord circle{1, 1, 3, 0, 0, 0, 0};
  EXPECT_EQ(TransformChainMapCircle(circle, &stretched), kMappedElliptical);
  EXPECT_DOUBLE_EQ(circle.radiusX, 3);
  EXPECT_DOUBLE_EQ(circle.radiusY, 6);
  EXPECT_NEAR(circle.rotation, 0.25, 1e-12);
  double centre[2] = {1, 1};
  TransformChainMapPoint(centre, &stretched);
  EXPECT_DOUBLE_EQ(circle.centreX, centre[0]);
  EXPECT_DOUBLE_EQ(circle.centreY, centre[1]);
  ArcRecord arc{0, 0, 2, 0, 0, 1, 0};
  EXPECT_EQ(TransformChainMapArc(arc, &stretched), kMappedElliptical);
  EXPECT_DOUBLE_EQ(arc.radiusY, 4);
}

TEST(TransformChainArcTest, FarFiguresAreMappedWhole) {
  // Survey coordinates beyond 65535 drawing units still get their centre, radius and angles.
  const TransformChain far{2, 2, kPi, 100000, 0, 0, 0, nullptr};
  ArcRecord circle{10, 0, 5, 0, 0, 0, 0};
  EXPECT_EQ(TransformChainMapCircle(circle, &far), kMappedCircular);
  EXPECT_DOUBLE_EQ(circle.radiusX, 10);
  EXPECT_NEAR(circle.centreX, 100000 - 20, 1e-9);
  ArcRecord arc{10, 0, 5, 0, 0, kPi / 2, 0};
  EXPECT_EQ(TransformChainMapArc(arc, &far), kMappedCircular);
  EXPECT_NEAR(arc.startAngle, kPi, 1e-12);
  EXPECT_NEAR(arc.endAngle, 3 * kPi / 2, 1e-12);
  EXPECT_DOUBLE_EQ(arc.radiusX, 10);
}

TEST(TransformChainArcTest, NoChainLeavesTheRecord) {
  ArcRecord arc{1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(TransformChainMapArc(arc, nullptr), kMappedCircular);
  EXPECT_EQ(TransformChainMapCircle(arc, nullptr), kMappedCircular);
  EXPECT_DOUBLE_EQ(arc.centreX, 1);
  EXPECT_DOUBLE_EQ(arc.radiusY, 4);
  EXPECT_DOUBLE_EQ(arc.startAngle, 5);
  double sx = 0, sy = 0;
  TransformChainFactors(sx, sy, nullptr);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(sy, 1);
}

TEST(TransformChainArcTest, RotationSumsAndFactors) {
  const TransformChain outer{-2, 3, 1.0, 0, 0, 0, 0, nullptr};
  const TransformChain inner{4, -1, 2.0, 0, 0, 0, 0, &outer};
  double sx = 0, sy = 0;
  TransformChainFactors(sx, sy, &inner);
  EXPECT_EQ(sx, -8);
  EXPECT_EQ(sy, -3);
  // The inner level adds its turn, the outer one (mirrored in x) takes it off: 6 + 2 - 1.
  double angle = 6;
  EXPECT_NEAR(TransformChainRotation(angle, &inner), 7 - 2 * kPi, 1e-12);
  EXPECT_DOUBLE_EQ(angle, 7);
}

}  // namespace

}  // namespace rasterize_transform_chain_test
