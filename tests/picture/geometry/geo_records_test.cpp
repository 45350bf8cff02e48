#include <gtest/gtest.h>

#include <cstdlib>

#include "raster/picture/geometry/geo_records.h"

TEST(GeoEntity, RefusesCodesOutsideTheTable) {
  for (std::int32_t code : {0, 3, 5, 4096, -1}) EXPECT_EQ(geoNewEntity(code), nullptr) << code;
  EXPECT_EQ(geoAllocRecord(3), nullptr);
}

TEST(GeoEntity, NewNodeHasItsTypeAndNoSuccessor) {
  for (std::int32_t code : {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048}) {
    geoEntity* node = geoNewEntity(code);
    ASSERT_NE(node, nullptr) << code;
    EXPECT_EQ(node->type, code);
    EXPECT_NE(node->record, nullptr);
    EXPECT_EQ(node->next, nullptr);
    geoFreeEntityList(node);
  }
}

TEST(GeoEntity, ArcRecordHoldsAWholeEllipticalArc) {
  // A type-8 record must take every double of an elliptical arc: ASan sees any shortfall.
  geoEntity* node = geoNewEntity(8);
  ASSERT_NE(node, nullptr);
  auto* arc = static_cast<geoEllipseArc*>(node->record);
  *arc = geoEllipseArc{{1, 2, 3, 4, 5, {6, 7, 8, 9}}, 10, 11, {12, 13}, {14, 15}};
  EXPECT_EQ(arc->endPoint.y, 15.0);
  geoFreeEntityList(node);

  void* record = geoAllocRecord(64);
  ASSERT_NE(record, nullptr);
  *static_cast<geoEllipseArc*>(record) = geoEllipseArc{};
  geoFreeRecord(0, record);
}

TEST(GeoEntity, FreesAWholeListAndIgnoresNull) {
  geoFreeEntityList(nullptr);
  geoEntity* first = geoNewEntity(8);
  first->next = geoNewEntity(1);
  first->next->next = geoNewEntity(128);
  geoFreeEntityList(first);  // LeakSanitizer checks that three nodes and records went back
}

TEST(GeoTolerance, WordsFollowTheAbsoluteTolerance) {
  EXPECT_TRUE(geoEqualWithin(0.0, 0.99e-8));
  EXPECT_FALSE(geoEqualWithin(0.0, 1e-8));
  EXPECT_TRUE(geoClearlyAbove(1e-8, 0.0));
  EXPECT_TRUE(geoClearlyBelow(0.0, 1e-8));
  EXPECT_TRUE(geoNotBelow(-0.5e-8, 0.0));
  EXPECT_FALSE(geoNotBelow(-1e-8, 0.0));
  EXPECT_TRUE(geoNotAbove(0.5e-8, 0.0));
  EXPECT_FALSE(geoNotAbove(1e-8, 0.0));
  EXPECT_TRUE(geoPointsCoincide({1.0, 2.0}, {1.0 + 0.5e-8, 2.0 - 0.5e-8}));
  EXPECT_FALSE(geoPointsCoincide({1.0, 2.0}, {1.0, 2.0 + 2e-8}));
}
