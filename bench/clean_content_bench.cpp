// Page cleaning (JACLEAN's mode 1) of generated letter pages at 150 to 600 dpi whose content
// reaches the border band (tests/cleantool/edge_pages.h: a circuit starting at the left edge, text
// in four orientations in the margins, body text with dotted i's, dashed and dash-dot lines, a
// full-width rule under the header) beside the scanner's bands along the top and the right edge.
// Prints per page and kind the content pixels the cleaning erased (goal 0) and the share of the
// bands it erased (goal all of it); then, for the five pages of ../shared/testdata/real/, the
// pixels erased inside their scanner bands and elsewhere, the latter split into specks (pieces
// below the cleaning's speck size) and larger pieces. An argument limits the run to one dpi.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/cleantool/edge_pages.h"
#include "tests/cleantool/photo_pages.h"

using namespace edge_pages;

namespace {

void ReportGenerated(const EdgePage& p, int dpi, const std::string& font) {
  if (p.page.rows == 0) {
    std::printf("%d dpi: the font %s cannot be used, skipped\n", dpi, font.c_str());
    return;
  }
  const BitPicture erased = photo_pages::Erased(p.page, dpi);
  for (const Layer& l : p.content)
    std::printf("%4d dpi  %-22s %9zu %9zu\n", dpi, l.kind, l.pixels.blackCount(), ErasedOf(l.pixels, erased));
  const std::size_t band = p.border.blackCount();
  std::printf("%4d dpi  %-22s %9zu %9zu %6.1f%%\n", dpi, "scan's bands (dirt)", band, ErasedOf(p.border, erased),
              100.0 * double(ErasedOf(p.border, erased)) / double(band));
}

// Erased pixels in 8-connected pieces below the speck size (the cleaning's own: 5 px below
// 360 dpi, a 60th of an inch above).
std::size_t SpeckPixels(const BitPicture& erased, int dpi) {
  const int speck = dpi >= 360 ? dpi / 60 : 5;
  BitPicture seen(erased.rows, erased.columns);
  std::size_t total = 0;
  std::vector<std::pair<int, int>> stack, piece;
  for (std::uint32_t y = 0; y < erased.rows; ++y)
    for (std::uint32_t x = 0; x < erased.columns; ++x) {
      if (!erased.at(x, y) || seen.at(x, y)) continue;
      int x0 = int(x), x1 = int(x), y0 = int(y), y1 = int(y);
      std::size_t mass = 0;
      stack.assign(1, {int(x), int(y)});
      seen.set(x, y, 1);
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        ++mass;
        x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= int(erased.columns) || ny >= int(erased.rows)) continue;
            if (!erased.at(std::uint32_t(nx), std::uint32_t(ny)) || seen.at(std::uint32_t(nx), std::uint32_t(ny))) continue;
            seen.set(std::uint32_t(nx), std::uint32_t(ny), 1);
            stack.push_back({nx, ny});
          }
      }
      if (std::max(x1 - x0, y1 - y0) + 1 < speck) total += mass;
    }
  return total;
}

struct RealPage {
  const char* file;
  int dpi;
  std::vector<photo_pages::Box> bands;  // the scan's dark bands, by eye
};

void ReportReal(const RealPage& r) {
  const std::string path = std::string(JOV_SHARED_DIR) + "/testdata/real/" + r.file;
  const BitPicture page = photo_pages::ReadThroughNetpbm(path);
  if (page.rows == 0) {
    std::printf("%-26s skipped: the file or tifftopnm is missing\n", r.file);
    return;
  }
  const BitPicture erased = photo_pages::Erased(page, r.dpi);
  BitPicture inBands(page.rows, page.columns);
  for (const photo_pages::Box& b : r.bands) photo_pages::Fill(inBands, b);
  const std::size_t bandBlack = And(page, inBands).blackCount(), bandErased = And(erased, inBands).blackCount();
  const BitPicture elsewhere = AndNot(erased, inBands);
  const std::size_t specks = SpeckPixels(elsewhere, r.dpi);
  std::printf("%-26s %9zu %9zu %9zu %9zu %9zu\n", r.file, page.blackCount(), bandBlack, bandErased,
              elsewhere.blackCount() - specks, specks);
}

}  // namespace

int main(int argc, char** argv) {
  const int only = argc > 1 ? std::atoi(argv[1]) : 0;
  const std::string font = FontPath("Liberation Serif");
  std::printf("generated letter pages: %-13s %9s %9s\n", "kind", "black px", "erased");
  for (int dpi : {150, 200, 300, 400, 600})
    if (only == 0 || only == dpi) ReportGenerated(MakeEdgePage(dpi, font), dpi, font);
  std::printf("generated article pages: a photograph's credit on its side in the margin, a scan line further out\n");
  for (int dpi : {150, 200, 300, 400, 600})
    if (only == 0 || only == dpi) ReportGenerated(MakeArticlePage(dpi, font), dpi, font);
  std::printf("goal: no content pixel erased, the scanner's bands gone\n\n");
  if (only != 0) return 0;
  std::printf("%-26s %9s %9s %9s %9s %9s\n", "real page", "black px", "band px", "band gone", "other gone", "specks");
  const std::uint32_t spreadRight = 3312 - 1;
  const RealPage real[] = {
      {"ccitt2.tif", 200, {}},
      {"ccitt3.tif", 200, {}},
      {"lept-bois-3.tif", 300, {}},
      {"patent-USD0871727-D3.tif", 300, {}},
      {"unlv-8071_093.tif", 300, {photo_pages::kRealSpreadLowerBand, photo_pages::Box{3200, 0, spreadRight, 2549}}},
  };
  for (const RealPage& r : real) ReportReal(r);
  std::printf("band: the scan's dark bands (only the spread has them); other gone: erased outside them\n");
  return 0;
}
