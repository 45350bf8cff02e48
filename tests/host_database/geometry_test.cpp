// Line intersections and the transform operations image placement relies on.
#include <gtest/gtest.h>

#include "platform/host/database/geometry_types.h"
#include "platform/host/database/intersections.h"

namespace host_database_geometry_test {

TEST(Geometry, LineIntersections) {
  struct Case {
    const char* what;
    zds_point a, b, c, d;
    int testOn;
    int status;
    double x, y;
  } cases[] = {
      {"crossing segments", {0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, 1, RTNORM, 5, 5},
      {"lines meeting beyond a segment", {0, 0, 0}, {1, 0, 0}, {5, -1, 0}, {5, 1, 0}, 0, RTNORM, 5, 0},
      {"segments that do not reach", {0, 0, 0}, {1, 0, 0}, {5, -1, 0}, {5, 1, 0}, 1, RTNONE, 0, 0},
      {"touching at an end", {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 3, 0}, 1, RTNORM, 2, 0},
      {"parallel", {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}, 0, RTNONE, 0, 0},
      {"skew in space", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, 0, RTNONE, 0, 0},
  };
  for (const Case& c : cases) {
    zds_point result = {-1, -1, -1};
    EXPECT_EQ(zcdbInters(c.a, c.b, c.c, c.d, c.testOn, result), c.status) << c.what;
    if (c.status != RTNORM) continue;
    EXPECT_NEAR(result[0], c.x, 1e-12) << c.what;
    EXPECT_NEAR(result[1], c.y, 1e-12) << c.what;
  }
}

TEST(Geometry, MatrixInverseAndScale) {
  ZcGeMatrix3d m;
  // Rotation by 90 degrees, scaled by 3, then moved.
  m.entry[0][0] = 0, m.entry[0][1] = -3, m.entry[1][0] = 3, m.entry[1][1] = 0;
  m.entry[0][3] = 7, m.entry[1][3] = -2;
  EXPECT_DOUBLE_EQ(m.scale(), 3.0);
  ZcGePoint3d p(1, 2, 0);
  ZcGePoint3d back = m.inverse().transform(m.transform(p));
  EXPECT_TRUE(back.isEqualTo(p)) << back.x << " " << back.y;
  ZcGeMatrix3d singular;
  singular.entry[0][0] = 0;
  singular.invert();
  EXPECT_EQ(singular.entry[1][1], 1.0);  // left as it was
}

}  // namespace host_database_geometry_test
