#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "raster/cleantool/despeckle.h"
#include "raster/picture/scratch_heap.h"
#include "tests/cleantool/despeckle_pages.h"

namespace cleantool_despeckle_unpaper_test {

namespace {

std::size_t Count(const BitPicture& p) {
  std::size_t n = 0;
  for (auto v : p.pixels) n += v;
  return n;
}

// unpaper with only its noise and black filters (deskew, masks, borders and the other filters off).
BitPicture Unpaper(const BitPicture& page) {
  char folder[] = "/tmp/unpaperXXXXXX";
  if (mkdtemp(folder) == nullptr) return BitPicture();
  const std::string in = std::string(folder) + "/in.pbm", out = std::string(folder) + "/out.pbm";
  BitPicture result;
  if (WritePbmFile(page, in)) {
    const std::string command = "unpaper --overwrite --layout single --no-deskew --no-mask-scan --no-mask-center "
                                "--no-border-scan --no-border-align --no-blurfilter --no-grayfilter '" + in + "' '" +
                                out + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) result = ReadPbmFile(out);
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(folder);
  return result;
}

struct Scores {
  double noiseRecall = 0;
  std::size_t contentRemoved = 0, dirtRemoved = 0;
};

Scores Score(const SyntheticPage& page, const BitPicture& result) {
  Scores s;
  int clustered = 0, gone = 0;
  for (const Speck& k : page.specks) {
    if (!k.clustered) continue;
    ++clustered;
    bool clear = true;
    for (int y = k.y; y < k.y + k.side; ++y)
      for (int x = k.x; x < k.x + k.side; ++x) clear = clear && !result.at(std::uint32_t(x), std::uint32_t(y));
    gone += clear;
  }
  s.noiseRecall = clustered ? double(gone) / clustered : 1.0;
  s.contentRemoved = Count(AndNot(page.content, result));
  s.dirtRemoved = Count(AndNot(page.dirt, result));
  return s;
}

// The same pages cleaned by us and by unpaper: only our "no content removed" is asserted.
TEST(DespeckleBesideUnpaper, ComparisonTable) {
  if (std::system("command -v unpaper >/dev/null 2>&1") != 0) GTEST_SKIP() << "unpaper is not installed";
  std::printf("%-8s %-8s %12s %16s %16s\n", "dpi", "cleaner", "noise recall", "content removed", "dirt removed");
  for (int dpi : {200, 300, 400}) {
    SyntheticPageOptions options;
    options.dpi = dpi;
    options.clusters = 4;
    options.scatteredSpecks = 300;
    options.frameRules = true;
    options.lidSides = 3;
    const SyntheticPage page = MakeSyntheticPage(options);
    RastScratchScope scope;
    TPicture* picture = MakePicture(page.page);
    picture->columnDpi = picture->rowDpi = float(dpi);
    ASSERT_EQ(Despeckle(picture, nullptr, 1), picture);
    const BitPicture cleaned = ReadPixels(picture);
    const Scores ours = Score(page, cleaned);
    FreeTPicture(picture);
    // Leaders are content too; the dotted-line tables decide their fate (reported by the mode 1
    // test); everything else must stay.
    EXPECT_EQ(Count(AndNot(AndNot(page.content, page.leaders), cleaned)), 0u) << dpi;
    const std::size_t dirt = Count(page.dirt);
    std::printf("%-8d %-8s %12.3f %16zu %9zu/%zu\n", dpi, "ours", ours.noiseRecall, ours.contentRemoved,
                ours.dirtRemoved, dirt);
    const BitPicture theirs = Unpaper(page.page);
    if (theirs.rows == page.page.rows && theirs.columns == page.page.columns) {
      const Scores u = Score(page, theirs);
      std::printf("%-8d %-8s %12.3f %16zu %9zu/%zu\n", dpi, "unpaper", u.noiseRecall, u.contentRemoved,
                  u.dirtRemoved, dirt);
    } else {
      std::printf("%-8d %-8s did not run or changed the page size\n", dpi, "unpaper");
    }
  }
}

}  // namespace

}  // namespace cleantool_despeckle_unpaper_test
