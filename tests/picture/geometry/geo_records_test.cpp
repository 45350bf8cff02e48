#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "raster/picture/geometry/geo_records.h"

namespace picture_geometry_geo_records_test {

#if defined(__SANITIZE_ADDRESS__)
#define GEO_TEST_COUNTS_BYTES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GEO_TEST_COUNTS_BYTES 1
#endif
#endif

#ifdef GEO_TEST_COUNTS_BYTES
// The sanitizer runtime's count of the bytes the program holds; not every compiler ships its
// header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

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
#ifdef GEO_TEST_COUNTS_BYTES
  const std::size_t before = __sanitizer_get_current_allocated_bytes();
  geoFreeEntityList(nullptr);
  geoEntity* first = geoNewEntity(8);
  first->next = geoNewEntity(1);
  first->next->next = geoNewEntity(128);
  const std::size_t held = __sanitizer_get_current_allocated_bytes();
  geoFreeEntityList(first);
  const std::size_t after = __sanitizer_get_current_allocated_bytes();
  EXPECT_GT(held, before);
  EXPECT_EQ(after, before) << "every node and record of the list goes back";
#else
  GTEST_SKIP() << "counting the C heap's bytes needs the sanitizer build: the plain heap keeps "
                  "freed blocks in its per-thread cache";
#endif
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

}  // namespace picture_geometry_geo_records_test

#undef GEO_TEST_COUNTS_BYTES
