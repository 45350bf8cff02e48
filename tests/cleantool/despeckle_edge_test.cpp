#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cleantool/edge_pages.h"
#include "tests/cleantool/photo_pages.h"

namespace cleantool_despeckle_edge_test {

using photo_pages::Box;

// The hand-drawn circuit of the shared facsimile test page (200 dpi): its input wire starts a
// 25th of an inch from the left edge and runs three and a half inches into the page to the
// transistor, through a resistor and two junction dots. It is a line of the page, not of the
// scan's border: the cleaning leaves all of it.
TEST(DrawingAtTheEdge, WireRunningIntoThePageStays) {
  const std::string path = std::string(JOV_SHARED_DIR) + "/testdata/real/ccitt2.tif";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing";
  const BitPicture page = photo_pages::ReadThroughNetpbm(path);
  if (page.rows == 0) GTEST_SKIP() << "tifftopnm is missing";
  // The input wire, the resistor, the junctions and the base lead, with the pen's width about them.
  const Box wire{0, 1460, 700, 1550};
  const BitPicture erased = photo_pages::Erased(page, 200);
  EXPECT_GT(photo_pages::BlackIn(page, wire), 5000u);
  EXPECT_EQ(photo_pages::BlackIn(erased, wire), 0u);
}

using namespace edge_pages;

class EdgePageTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    font_ = FontPath("Liberation Serif");
    if (font_.empty()) GTEST_SKIP() << "the Liberation Serif font is not installed";
    page_ = MakeEdgePage(GetParam(), font_);
    ASSERT_GT(page_.page.rows, 0u);
  }
  std::string font_;
  EdgePage page_;
};

// The circuit and the body text alone, as a clean scan of a drawing gives them: the drawing
// whose wire and rail start at the edge and run into the page is the page's content.
TEST_P(EdgePageTest, DrawingReachingTheEdgeStays) {
  const BitPicture page = Or(page_.content[kDrawing].pixels, page_.content[kText].pixels);
  const BitPicture erased = photo_pages::Erased(page, GetParam());
  EXPECT_EQ(ErasedOf(page_.content[kDrawing].pixels, erased), 0u) << GetParam() << " dpi";
}

INSTANTIATE_TEST_SUITE_P(Resolutions, EdgePageTest, ::testing::Values(150, 200, 300, 400, 600));

}  // namespace cleantool_despeckle_edge_test
