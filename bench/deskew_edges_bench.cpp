// Automatic deskew on generated 300-dpi scans whose halves or edges are not the page's:
// - spread: a landscape spread of two pages side by side, each turned by its own angle (a straight
//   page beside a turned one, pages turned apart both ways, and pages turned alike); prints the
//   residual skew of each half before and after the deskew and counts halves left more askew;
// - bands: a page with the scanner's black band, square to the scanner, along its left, right,
//   top or bottom edge, of several widths, with and without the wedge of the scanner's background
//   between the band and the turned paper's edge, solid or with white dropouts; every page should
//   come out within 0.05 degree.
// Arguments: an optional group name (spread, bands), and -v for one line per page.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/deskew_pages.h"
#include "raster/cleantool/deskew.h"
#include "raster/picture/scratch_heap.h"

using namespace deskew_pages;

namespace {

Applied DeskewPage(const Page& page) { return DeskewAndFree(ToPicture(page)); }

// Two pages of the size given side by side, each turned by its own angle about its own centre.
Page Spread(int width, int height, double left, double right, std::mt19937& random) {
  Page spread{2 * width, height, std::vector<std::uint8_t>(std::size_t(2 * width) * std::size_t(height))};
  const double angles[2] = {left, right};
  for (int k = 0; k < 2; ++k) {
    Canvas canvas(width, height);
    ParagraphPage(canvas, random);
    const Page page = Turn(canvas, angles[k], Noise::Clean, random);
    for (int y = 0; y < height; ++y)
      std::copy_n(&page.pixels[std::size_t(y) * width], width, &spread.pixels[std::size_t(y) * spread.width + std::size_t(k * width)]);
  }
  return spread;
}

int RunSpreads(bool verbose) {
  // The magazine spread of the scans (a straight page beside one turned by half a degree), pages
  // turned apart both ways by 0.3 to 1.5 degrees, and pages turned alike, which are one page's
  // worth of skew and should come out straight.
  struct Pair {
    double left, right;
  };
  const Pair pairs[] = {{-0.03, -0.50}, {0.0, 0.8},  {0.5, -0.4}, {-1.2, 0.1}, {1.0, 1.5},
                        {-0.3, 0.35},   {2.0, 0.5},  {0.6, 0.6},  {-1.5, -1.5}, {0.3, 0.3}};
  const int sizes[2][2] = {{2550, 3300}, {2480, 3508}};  // letter and A4 at 300 dpi
  std::mt19937 random(71);
  int halves = 0, worse = 0, alike = 0, alikeStraight = 0, apart = 0, apartLeft = 0;
  double largestAlike = 0;
  for (const int* size : sizes) {
    for (const Pair& pair : pairs) {
      const Applied applied = DeskewPage(Spread(size[0], size[1], pair.left, pair.right, random));
      const double before[2] = {pair.left, pair.right};
      double after[2];
      for (int k = 0; k < 2; ++k) {
        after[k] = before[k] - applied.degrees;
        ++halves;
        // Left more askew than it came, beyond a thousandth of a degree.
        if (std::fabs(after[k]) > std::fabs(before[k]) + 0.001) ++worse;
      }
      if (pair.left == pair.right) {
        ++alike;
        largestAlike = std::max(largestAlike, std::fabs(after[0]));
        if (std::fabs(after[0]) <= 0.05) ++alikeStraight;
      } else {
        ++apart;
        if (applied.degrees == 0.0) ++apartLeft;
      }
      if (verbose) {
        std::printf("  %-6s left %+6.2f -> %+7.3f  right %+6.2f -> %+7.3f  turned %+7.3f%s\n",
                    size[0] == 2550 ? "letter" : "A4", before[0], after[0], before[1], after[1],
                    applied.degrees, applied.disagreed ? "  (disagree)" : "");
      }
    }
  }
  std::printf("spread   halves %d, left more askew %d (goal 0); pages turned apart %d, left as they are %d;\n"
              "         pages turned alike %d, within 0.050 %d (largest residual %.4f)\n",
              halves, worse, apart, apartLeft, alike, alikeStraight, largestAlike);
  return worse;
}

enum class Edge { Left, Right, Top, Bottom };

// The scanner's black band along the edge, square to the scanner, `width` pixels deep. With a
// wedge the paper, turned with its content, has its edge beside the band: along 28 % of the band
// the edge lies under it (the band's inner edge is straight there), along the rest the scanner's
// background shows between the band and the paper's edge, widening to the band's far end. A
// band scanned grey comes out black with white dropouts, so many in a thousand pixels.
void Band(Page& page, Edge edge, int width, bool wedge, int dropouts, double degrees, std::mt19937& random) {
  const bool across = edge == Edge::Left || edge == Edge::Right;
  const int length = across ? page.height : page.width;
  const double t = std::tan(degrees * kPi / 180);
  // How far the paper's edge moves away from the band per pixel along it.
  const double slope = edge == Edge::Left || edge == Edge::Bottom ? -t : t;
  const double start = slope > 0 ? 0.28 * length : 0.72 * length;
  int fray = 0;
  for (int along = 0; along < length; ++along) {
    fray = std::clamp(fray + int(random() % 3) - 1, -1, 1);
    const double paper = wedge ? std::max(0.0, slope * (along - start)) + fray : 0.0;
    const int depth = width + std::max(0, int(paper));
    for (int d = 0; d < depth; ++d) {
      int x = 0, y = 0;
      switch (edge) {
        case Edge::Left: x = d, y = along; break;
        case Edge::Right: x = page.width - 1 - d, y = along; break;
        case Edge::Top: x = along, y = d; break;
        case Edge::Bottom: x = along, y = page.height - 1 - d; break;
      }
      const bool hole = int(random() % 1000) < dropouts;
      if (x >= 0 && y >= 0 && x < page.width && y < page.height) page.pixels[std::size_t(y) * page.width + x] = hole ? 0 : 1;
    }
  }
}

int RunBands(bool verbose) {
  const Edge edges[] = {Edge::Left, Edge::Right, Edge::Top, Edge::Bottom};
  const char* edgeNames[] = {"left", "right", "top", "bottom"};
  const int widths[] = {8, 24, 60, 150};
  // Solid, and with dropouts in five or twenty of a thousand pixels.
  constexpr int kDropouts[] = {0, 5, 20};
  // The scan's angle first, then others both ways.
  const double angles[] = {-1.10, 0.41, 2.8, -0.25, 1.7, -2.2};
  const int sizes[2][2] = {{2550, 3300}, {2480, 3508}};
  const Kind kinds[] = {{"paragraphs", ParagraphPage}, {"tables", RuledTable}};
  std::mt19937 random(8);
  Errors errors;
  int pages = 0, outside = 0, disagreed = 0, next = 0;
  for (const Kind& kind : kinds) {
    for (int e = 0; e < 4; ++e) {
      for (const int width : widths) {
        for (int variant = 0; variant < 6; ++variant) {
          const bool wedge = variant % 2 == 1;
          const int dropouts = kDropouts[variant / 2];
          const double degrees = angles[std::size_t(next % 6)];
          const int* size = sizes[next++ % 2];
          Canvas canvas(size[0], size[1]);
          kind.draw(canvas, random);
          Page page = Turn(canvas, degrees, Noise::Clean, random);
          Band(page, edges[e], width, wedge, dropouts, degrees, random);
          const Applied applied = DeskewPage(page);
          const double error = applied.degrees - degrees;
          errors.Add(error);
          ++pages;
          if (std::fabs(error) > 0.05) ++outside;
          if (applied.disagreed) ++disagreed;
          if (verbose || std::fabs(error) > 0.05) {
            std::printf("  %-10s %-6s %3d px %-8s dropouts %2d/1000 %+6.2f  error %+8.4f%s\n", kind.name,
                        edgeNames[e], width, wedge ? "wedge" : "no wedge", dropouts, degrees, error,
                        applied.disagreed ? "  (disagree)" : "");
          }
        }
      }
    }
  }
  std::printf("bands    pages %d, mean / max error %.4f / %.4f, beyond 0.050 %d (goal 0), left as they are %d\n",
              pages, errors.sum / pages, errors.largest, outside, disagreed);
  return outside;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = ReadArguments(argc, argv);
  const bool verbose = arguments.verbose;
  const auto start = std::chrono::steady_clock::now();
  if (arguments.Runs("spread")) RunSpreads(verbose);
  if (arguments.Runs("bands")) RunBands(verbose);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("goal: no half of a spread left more askew, every band page within 0.050; %.1f s\n", seconds);
  return 0;
}
