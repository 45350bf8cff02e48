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

// The small marks of the page are judged with their neighbours: the dashes of a broken line, the
// dots and dashes of dash-dot lines across and down the page, the dots of the i's; and the text
// on its side in the margins and the rule under the header touching the image edge stay.
TEST_P(EdgePageTest, SmallMarksInLineStay) {
  const BitPicture erased = photo_pages::Erased(page_.page, GetParam());
  for (Kind kind : {kText, kTurnedText, kDashes, kDashDots, kHeaderRule})
    EXPECT_EQ(ErasedOf(page_.content[kind].pixels, erased), 0u) << GetParam() << " dpi, " << kKindNames[kind];
  EXPECT_GE(double(ErasedOf(page_.border, erased)), 0.99 * double(page_.border.blackCount()))
      << GetParam() << " dpi: the scanner's bands stay";
}

// The cleaning tells what it erased: every erased pixel is counted once, and the scanner's
// bands are counted as the scan's border or its dark lines, not as specks.
TEST_P(EdgePageTest, TallyTellsWhatWent) {
  RastScratchScope scratch;
  TPicture* picture = MakePicture(page_.page);
  picture->columnDpi = picture->rowDpi = float(GetParam());
  TPicture* before = MakePicture(BitPicture(page_.page.rows, page_.page.columns));
  DeskewVerdict verdict;
  CleaningTally tally;
  TPicture* cleaned = DespeckleWithVerdict(picture, before, 1, &verdict, &tally);
  ASSERT_EQ(cleaned, picture);
  const BitPicture erased = AndNot(ReadPixels(before), ReadPixels(cleaned));
  EXPECT_EQ(tally.borderPixels + tally.linePixels + tally.speckPixels, erased.blackCount()) << GetParam() << " dpi";
  EXPECT_GE(double(tally.borderPixels + tally.linePixels), 0.99 * double(page_.border.blackCount()))
      << GetParam() << " dpi";
  EXPECT_LT(tally.speckPixels, page_.border.blackCount() / 100) << GetParam() << " dpi";
  FreeTPicture(picture);
  FreeTPicture(before);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, EdgePageTest, ::testing::Values(150, 200, 300, 400, 600));

// A photograph's credit printed on its side in the margin beside it is a row of letters, text
// like the columns, wherever the margin is; the scan line further out is dirt. (At 150 dpi the
// credit's letters, a 16th of an inch high, shed single pixels that are specks.)
class ArticlePageTest : public EdgePageTest {};

TEST_P(ArticlePageTest, CreditOnItsSideStays) {
  const EdgePage article = MakeArticlePage(GetParam(), font_);
  ASSERT_GT(article.page.rows, 0u);
  const BitPicture erased = photo_pages::Erased(article.page, GetParam());
  EXPECT_EQ(ErasedOf(article.content[kCredit].pixels, erased), 0u) << GetParam() << " dpi";
  EXPECT_EQ(ErasedOf(article.content[kColumns].pixels, erased), 0u) << GetParam() << " dpi";
}

INSTANTIATE_TEST_SUITE_P(Resolutions, ArticlePageTest, ::testing::Values(200, 300, 400, 600));

}  // namespace cleantool_despeckle_edge_test
