#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "raster/cleantool/object_sets.h"
#include "raster/cleantool/text_rows.h"
#include "raster/picture/scratch_heap.h"
#include "tests/cleantool/despeckle_pages.h"
#include "tests/textrec/glyph_raster.h"

namespace cleantool_text_rows_real_text_test {

namespace {

const char* const kLines[] = {
    "The quick brown fox jumps over the lazy dog, again and again.",
    "Pack my box with five dozen liquor jugs; then sweep the floor.",
    "Sphinx of black quartz, judge my vow. How vexingly quick daft",
    "zebras jump! Bright vixens jump; dozy fowl quack. Jackdaws love",
    "my big sphinx of quartz (really). Waltz, bad nymph, for quick jigs",
    "vex. Glib jocks quiz nymph to vex dwarf: 12 apples, 3.5 pears.",
    "Amazingly few discotheques provide jukeboxes in this old city.",
    "A short line.",
};

// The page holds the lines one below the other; the truth is each line's box of glyphs.
struct RealTextPage {
  BitPicture page{1100, 2550};
  std::vector<TruthBox> lines;
};

bool Render(RealTextPage* r) {
  const std::string font = FontPath("DejaVu Sans");
  if (font.empty()) return false;
  int y = 120;
  for (const char* text : kLines) {
    const Drawing d = RenderText(font, 42, text);
    if (d.width == 0) return false;
    TruthBox box{int(r->page.columns), int(r->page.rows), -1, -1};
    for (int yy = 0; yy < d.height; ++yy)
      for (int xx = 0; xx < d.width; ++xx)
        if (d.cells[std::size_t(yy) * d.width + xx] && 300 + xx < int(r->page.columns)) {
          r->page.set(std::uint32_t(300 + xx), std::uint32_t(y + yy), 1);
          synthetic::Grow(box, 300 + xx, y + yy, 300 + xx, y + yy);
        }
    r->lines.push_back(box);
    y += 75;
  }
  return true;
}

// Tesseract's text lines (TSV level 4) of the page, or none when it cannot run.
std::vector<TruthBox> TesseractLines(const BitPicture& page) {
  std::vector<TruthBox> lines;
  char folder[] = "/tmp/rowsXXXXXX";
  if (mkdtemp(folder) == nullptr) return lines;
  const std::string image = std::string(folder) + "/page.pbm", base = std::string(folder) + "/lines";
  if (WritePbmFile(page, image)) {
    // One thread: Tesseract's OpenMP threads spin against the other tests ctest runs beside it,
    // which stretched this test from a second to minutes on a busy machine.
    const std::string command =
        "OMP_THREAD_LIMIT=1 tesseract '" + image + "' '" + base + "' --dpi 300 --psm 3 tsv >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      std::ifstream in(base + ".tsv");
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream fields(line);
        int level = 0, page = 0, block = 0, par = 0, ln = 0, word = 0, left = 0, top = 0, width = 0, height = 0;
        if (!(fields >> level >> page >> block >> par >> ln >> word >> left >> top >> width >> height)) continue;
        if (level == 4) lines.push_back(TruthBox{left, top, left + width - 1, top + height - 1});
      }
    }
  }
  std::remove(image.c_str());
  std::remove((base + ".tsv").c_str());
  rmdir(folder);
  return lines;
}

TEST(TextRowsRealText, RowsOfRenderedTextBesideTesseractLines) {
  RealTextPage text;
  if (!Render(&text)) GTEST_SKIP() << "DejaVu Sans is not installed";
  RastScratchScope scope;
  TPicture* picture = MakePicture(text.page);
  picture->columnDpi = picture->rowDpi = 300;
  PageContext* context = PreparePage(picture, 0);
  ASSERT_NE(context, nullptr);
  ObjectSetOrientation(context->sets, 0);
  ASSERT_EQ(BuildCellGrid(context->sets, 0, 1, std::max(context->boxXmax, context->boxYmax), &context->grid), 1);
  ASSERT_EQ(BuildTextRows(context), 1);
  std::vector<TruthBox> rows;
  for (std::int32_t i = 0; i < context->rowCount; ++i) {
    const TextRow* r = context->rowArray[i];
    rows.push_back(TruthBox{r->xmin, r->ymin, r->xmax, r->ymax});
  }
  FreePageContext(context);
  FreeTPicture(picture);
  const RowMatch ours = MatchRows(rows, text.lines);
  std::printf("[real text] rows %d lines %d matched %d F1 %.4f mean IoU %.4f\n", ours.found, ours.truth,
              ours.matched, ours.f1, ours.meanIou);
  EXPECT_GE(ours.f1, 0.9);
  const std::vector<TruthBox> tesseract = TesseractLines(text.page);
  if (tesseract.empty()) GTEST_SKIP() << "tesseract did not run; rows reported against the glyph boxes only";
  const RowMatch theirs = MatchRows(tesseract, text.lines);
  const RowMatch between = MatchRows(rows, tesseract);
  std::printf("[real text] tesseract lines %d F1 %.4f mean IoU %.4f; our rows against its lines F1 %.4f IoU %.4f\n",
              theirs.found, theirs.f1, theirs.meanIou, between.f1, between.meanIou);
}

}  // namespace

}  // namespace cleantool_text_rows_real_text_test
