// The raster snap's offset is measured from the pick itself: wherever inside its pixel the pick
// lies, and whatever fraction of a pixel the aperture has, the pick plus the offset is the pixel
// found.
#include <gtest/gtest.h>

#include "raster/rastedit/rast_queries.h"
#include "raster/rastedit/redit_backends.h"
#include "tests/rastedit/redit_scenario_support.h"

namespace rastedit_snap_offset_test {

namespace {

using namespace scenario;

using SnapOffset = EngineScenario;

// A stand-in for the object snap: the black pixel nearest to the centre.
int NearestBlackPixel(TPicture* picture, const geoPoint* centre, double, int, geoPoint* point,
                      std::int32_t* kind) {
  if (rastFindClosestBlackPixel(picture, centre, point) == 0) return 0;
  *kind = 8;
  return 1;
}

TEST_F(SnapOffset, PickPlusOffsetIsThePixelFound) {
  BitPicture picture(300, 300);
  picture.set(160, 140, 1);
  OpenLayer(0, picture);
  reditLayerVisible visible{1, 0};
  RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
  reditLayerZoom zoom{{0, 0, 300, 300}, 300, 300, 0, 0, 0};
  RasterEdit(REDIT_LAYER_ZOOM, &zoom);
  ReditBackends().objectSnap = NearestBlackPixel;
  const struct {
    const char* name;
    geoPoint pick;
  } cases[] = {
      {"on the pixel's corner", {152, 137}},
      {"just short of the next pixel", {152.99999, 137.99999}},
      {"inside the pixel", {152.5, 137.25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Apertures from the host's aperture box are seldom whole pixels.
    for (double aperture : {10.0, 10.3, 10.7, 37.9}) {
      reditSnap snap{c.pick, 8, aperture, 0, {}, 0};
      ASSERT_EQ(RasterEdit(REDIT_SNAP, &snap), 0);
      EXPECT_EQ(snap.TYPE, 8);
      EXPECT_NEAR(c.pick.x + snap.RESULT.x, 160.0, 1e-9) << "aperture " << aperture;
      EXPECT_NEAR(c.pick.y + snap.RESULT.y, 140.0, 1e-9) << "aperture " << aperture;
    }
  }
}

}  // namespace

}  // namespace rastedit_snap_offset_test
