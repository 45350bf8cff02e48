#include <cmath>
#include <numbers>

#include "frame/database_utilities.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/pixel_coordinates.h"
#include "image/ism_state.h"
#include "platform/host/editor/sysvars.h"
#include "tests/image/image_fixtures.h"

namespace image_pixel_coordinates_test {

namespace {

constexpr double kTolerance = 1e-9;

void SetPointVariable(const wchar_t* name, double x, double y) {
  resbuf value{};
  value.restype = RT3DPOINT;
  value.resval.rpoint[0] = x;
  value.resval.rpoint[1] = y;
  value.resval.rpoint[2] = 0;
  ASSERT_EQ(zcedSetVar(name, &value), RTNORM) << name;
}

class PixelCoordinatesTest : public ImageDrawingTest {
 protected:
  void SetUp() override {
    ImageDrawingTest::SetUp();
    entity = PlaceEntity(AttachDefinition(L"plan_a", ImageFixturePath("plan_a.tif")));
  }
  void TearDown() override {
    jovhost::ResetSysVars();
    ImageDrawingTest::TearDown();
  }

  // The 40 x 30 image with its lower-left corner at the origin, `unitsPerPixel` drawing units
  // per pixel, turned by the angle.
  void Orient(ZcGePoint3d origin, double unitsPerPixel, double angle) {
    ZcDbRasterImage* image = nullptr;
    ASSERT_EQ(zcdbOpenObject(image, entity, ZcDb::kForWrite), Zcad::eOk);
    const double c = std::cos(angle), s = std::sin(angle);
    u = ZcGeVector3d(40 * unitsPerPixel * c, 40 * unitsPerPixel * s, 0);
    v = ZcGeVector3d(-30 * unitsPerPixel * s, 30 * unitsPerPixel * c, 0);
    ASSERT_EQ(image->setOrientation(origin, u, v), Zcad::eOk);
    image->close();
    ASSERT_EQ(IsmSetActiveImage(entity), 1);
    ASSERT_EQ(IsmUpdateTransform(), 1);
  }

  ZcDbObjectId entity;
  ZcGeVector3d u, v;
};

// A width typed in drawing units comes out at that width on the image as it is placed, whatever
// units the drawing states: 0.03 units on a 200-dpi image at 0.005 units a pixel are 6 pixels.
TEST_F(PixelCoordinatesTest, WidthsInDrawingUnitsFollowThePlacementNotTheDrawingUnits) {
  ImageRecord& record = *CurrentImageRecord;
  const ImageRecord kept = record;
  record.scaleByFactor = 1;
  // Configured inch units (1 an inch) and metric ones (1 a millimetre).
  for (double configured : {1.0, 25.4})
    for (int insunits : {0, 1, 4, 5, 6}) {
      SCOPED_TRACE("INSUNITS " + std::to_string(insunits) + ", configured " + std::to_string(configured));
      record.baseUnitsPerInch = configured;
      ASSERT_EQ(WorkingDatabase()->setInsunits(insunits), Zcad::eOk);
      Orient(ZcGePoint3d(0, 0, 0), 0.005, std::numbers::pi / 7);
      EXPECT_NEAR(0.03 * 200 / record.unitsPerInch, 6, 1e-9);
      EXPECT_NEAR(record.baseUnitsPerInch * IsmPlacedScale(), 0.005 * 200, 1e-12);
    }
  record = kept;
  WorkingDatabase()->setInsunits(0);
}

TEST_F(PixelCoordinatesTest, PointsRoundTripOnATurnedScaledImage) {
  const ZcGePoint3d origin(10, 20, 0);
  Orient(origin, 2, std::numbers::pi / 6);
  EXPECT_NEAR(IsmImageRotationDegrees(), 30, 1e-9);
  // Two inches per pixel of a 200-dpi image: 400 times its natural size.
  EXPECT_DOUBLE_EQ(IsmImageScaleX(), 400);
  EXPECT_NEAR(IsmPixelScale(), 0.5, kTolerance);
  EXPECT_NEAR(PixelLengthToDrawing(10), 20, kTolerance);

  // The first pixel's top-left corner is the image's top-left corner in the drawing.
  double corner[2] = {0, 0};
  PixelToWcs(corner);
  EXPECT_NEAR(corner[0], origin.x + v.x, kTolerance);
  EXPECT_NEAR(corner[1], origin.y + v.y, kTolerance);
  // The far corner of the last pixel is the lower-right corner.
  double far[2] = {40, 30};
  PixelToWcs(far);
  EXPECT_NEAR(far[0], origin.x + u.x, kTolerance);
  EXPECT_NEAR(far[1], origin.y + u.y, kTolerance);

  for (const auto& start : {geoPoint{0, 0}, geoPoint{12.25, 7.5}, geoPoint{39.5, 29.75}}) {
    double p[2] = {start.x, start.y};
    PixelToWcs(p);
    WcsToPixel(p);
    EXPECT_NEAR(p[0], start.x, kTolerance);
    EXPECT_NEAR(p[1], start.y, kTolerance);
  }
}

TEST_F(PixelCoordinatesTest, RotatedUserSystemRoundTripsThroughUcs) {
  Orient(ZcGePoint3d(10, 20, 0), 0.5, std::numbers::pi / 4);
  SetPointVariable(L"UCSORG", 5, -3);
  SetPointVariable(L"UCSXDIR", 0, 1);
  SetPointVariable(L"UCSYDIR", -1, 0);
  const geoPoint start{17, 4};
  double world[2] = {start.x, start.y};
  PixelToWcs(world);
  double user[2] = {start.x, start.y};
  PixelToUcs(user);
  // The user system's x runs along the world's y from (5, -3).
  EXPECT_NEAR(user[0], world[1] + 3, kTolerance);
  EXPECT_NEAR(user[1], -(world[0] - 5), kTolerance);
  UcsToPixel(user);
  EXPECT_NEAR(user[0], start.x, kTolerance);
  EXPECT_NEAR(user[1], start.y, kTolerance);

  geoPolyline polygon{};
  geoPoint vertices[2] = {{1, 2}, {30, 25}};
  polygon.count = 2;
  polygon.vertices = vertices;
  PixelVerticesToUcs(polygon);
  UcsVerticesToPixel(polygon);
  EXPECT_NEAR(vertices[1].x, 30, kTolerance);
  EXPECT_NEAR(vertices[1].y, 25, kTolerance);
}

TEST_F(PixelCoordinatesTest, BoxesSwapTheirRowsAndArcsKeepTheirAngles) {
  Orient(ZcGePoint3d(0, 0, 0), 1, 0);
  geoBox box{0, 0, 40, 30};
  PixelBoxToUcsSwapY(box);
  EXPECT_NEAR(box.xmin, 0, kTolerance);
  EXPECT_NEAR(box.ymin, 0, kTolerance) << "the first corner becomes the lower-left";
  EXPECT_NEAR(box.xmax, 40, kTolerance);
  EXPECT_NEAR(box.ymax, 30, kTolerance);
  UcsBoxToPixelSwapY(box);
  EXPECT_NEAR(box.ymin, 0, kTolerance);
  EXPECT_NEAR(box.ymax, 30, kTolerance);

  Orient(ZcGePoint3d(3, 4, 0), 2, 1.0);
  geoArc arc{{10, 12, 4}, 0.25, 2.5};
  PixelArcToUcs(arc);
  EXPECT_NEAR(arc.radius, 8, kTolerance);
  EXPECT_NEAR(arc.startAngle, 1.25, kTolerance);
  UcsArcToPixel(arc);
  EXPECT_NEAR(arc.cx, 10, kTolerance);
  EXPECT_NEAR(arc.cy, 12, kTolerance);
  EXPECT_NEAR(arc.radius, 4, kTolerance);
  EXPECT_NEAR(arc.startAngle, 0.25, kTolerance);
  EXPECT_NEAR(arc.endAngle, 2.5, kTolerance);
}

// Recognised geometry names pixel (c, r) by its centre; the drawing puts that centre half a pixel
// in from the pixel's top-left corner, and a world point comes back counted the same way.
TEST_F(PixelCoordinatesTest, PixelCentresLieHalfAPixelInFromTheirCorners) {
  Orient(ZcGePoint3d(10, 20, 0), 2, 0);
  double centre[2] = {0, 0};
  CentredPixelToUcs(centre);
  EXPECT_NEAR(centre[0], 10 + 1, kTolerance);
  EXPECT_NEAR(centre[1], 20 + 60 - 1, kTolerance);
  WcsToCentredPixel(centre);
  EXPECT_NEAR(centre[0], 0, kTolerance);
  EXPECT_NEAR(centre[1], 0, kTolerance);

  geoArc arc{{39, 29, 3}, 0.5, 1.5};
  CentredPixelArcToUcs(arc);
  EXPECT_NEAR(arc.cx, 10 + 79, kTolerance) << "the last column's centre";
  EXPECT_NEAR(arc.cy, 20 + 1, kTolerance) << "the last row's centre";
  EXPECT_NEAR(arc.radius, 6, kTolerance) << "lengths do not move";
  EXPECT_NEAR(arc.startAngle, 0.5, kTolerance);
}

TEST_F(PixelCoordinatesTest, PixelScaleAboveAndBelowOnePixelPerUnit) {
  Orient(ZcGePoint3d(0, 0, 0), 1.0 / 300, 0);
  EXPECT_NEAR(IsmPixelScale(), 300, 1e-6);
  Orient(ZcGePoint3d(0, 0, 0), 2, 0);
  EXPECT_NEAR(IsmPixelScale(), 0.5, kTolerance);
}

}  // namespace

}  // namespace image_pixel_coordinates_test
