// Page cleaning of scans whose dark photograph touches the scanner's black band: the band goes,
// the photograph stays whole.
#include <gtest/gtest.h>

#include "tests/cleantool/photo_pages.h"

namespace cleantool_despeckle_photo_test {

namespace {

using photo_pages::BlackIn;
using photo_pages::Erased;

TEST(DespecklePhoto, DarkPhotographJoinedToTheScannerBandStaysWhole) {
  const photo_pages::Scan scan = photo_pages::PhotoAtTheLowerBand(true);
  const BitPicture erased = Erased(scan.page, 300);
  EXPECT_EQ(BlackIn(erased, scan.photo), 0u);
  // The bands are the scan's and go.
  EXPECT_GE(BlackIn(erased, photo_pages::Box{0, 2250, 3230, 2549}), std::size_t(0.99 * 3231 * 300));
  EXPECT_GE(BlackIn(erased, photo_pages::Box{3250, 0, 3311, 2230}), std::size_t(0.99 * 62 * 2231));
}

// The same on a real spread: a few of its photograph's loose halftone dots may go as specks; no
// block of it goes with the band.
TEST(DespecklePhoto, RealSpreadKeepsItsPhotograph) {
  const std::string path = photo_pages::RealSpreadPath();
  const BitPicture page = photo_pages::ReadThroughNetpbm(path);
  if (page.rows == 0) GTEST_SKIP() << "needs " << path << " (../shared/testdata) and tifftopnm";
  const std::size_t photoBlack = BlackIn(page, photo_pages::kRealSpreadPhoto);
  const BitPicture erased = Erased(page, 300);
  EXPECT_LT(BlackIn(erased, photo_pages::kRealSpreadPhoto), photoBlack / 50) << "of " << photoBlack;
  EXPECT_GE(BlackIn(erased, photo_pages::kRealSpreadLowerBand), std::size_t(0.9 * 3201 * 250));
}

}  // namespace

}  // namespace cleantool_despeckle_photo_test
