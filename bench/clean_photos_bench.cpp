// Page cleaning (JACLEAN's mode 1) of generated 300-dpi magazine pages whose photograph touches
// the scan's dark edges: a dark or a light halftone photograph running into the scanner's black
// band along the bottom, into the page's left edge, or into the dark gutter line of a two-page
// spread; beside it rows of letters and the scanner's band along an edge. Prints per page the
// photograph's black pixels the cleaning erased (goal 0) and the share of the bands it removed
// (the scanner's bands should go; a spread's gutter line is where it is cut, not dirt); then the
// same for the real magazine spread of ../shared/testdata when it is there (its photograph in
// the lower left, near the lower band); an argument names another copy of that spread.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cleantool/photo_pages.h"

using namespace photo_pages;

namespace {

Scan PhotoAtTheLeftEdge(bool dark) {
  return MakeScan(3300, 2550, Box{0, 1500, 899, 2699}, dark, {Box{2480, 0, 2549, 3299}},
                  {Box{150, 200, 2400, 1400}, Box{1000, 1500, 2400, 3100}});
}

// A spread with a dark gutter line down its middle and a photograph against it on the left page.
Scan PhotoAtTheGutter(bool dark) {
  return MakeScan(2550, 3312, Box{1000, 900, 1631, 1999}, dark, {Box{1632, 0, 1679, 2549}},
                  {Box{150, 150, 1550, 850}, Box{150, 900, 950, 2400}, Box{1760, 150, 3150, 2400}});
}

void Report(const char* name, const BitPicture& page, const Box& photo, const std::vector<Box>& bands) {
  const BitPicture erased = Erased(page, 300);
  std::size_t bandBlack = 0, bandErased = 0;
  for (const Box& b : bands) bandBlack += BlackIn(page, b), bandErased += BlackIn(erased, b);
  std::printf("%-32s %10zu %10zu %9.1f%%\n", name, BlackIn(page, photo), BlackIn(erased, photo),
              bandBlack > 0 ? 100.0 * double(bandErased) / double(bandBlack) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-32s %10s %10s %10s\n", "page", "photo px", "erased", "bands gone");
  const struct {
    const char* name;
    Scan scan;
  } scans[] = {{"dark photo at the lower band", PhotoAtTheLowerBand(true)},
               {"light photo at the lower band", PhotoAtTheLowerBand(false)},
               {"dark photo at the left edge", PhotoAtTheLeftEdge(true)},
               {"light photo at the left edge", PhotoAtTheLeftEdge(false)},
               {"dark photo at the gutter", PhotoAtTheGutter(true)},
               {"light photo at the gutter", PhotoAtTheGutter(false)}};
  for (const auto& s : scans) Report(s.name, s.scan.page, s.scan.photo, s.scan.bands);
  const std::string path = argc > 1 ? argv[1] : RealSpreadPath();
  const BitPicture real = ReadThroughNetpbm(path);
  if (real.rows == 0) {
    std::printf("the real spread is skipped: %s or tifftopnm is missing\n", path.c_str());
  } else {
    Report("real spread (unlv-8071_093)", real, kRealSpreadPhoto, {kRealSpreadLowerBand});
  }
  std::printf("goal: no photograph pixel erased, the scanner's bands gone\n");
  return 0;
}
