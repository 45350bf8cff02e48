// Automatic deskew on generated 300-dpi pages with what real scans carry along their edges and
// inside: a dark scanner margin whose inner edge is not square to the text, a sliver of the
// facing page turned differently with the gutter's shadow, a large halftone photograph pasted
// slightly askew, and a ruled form whose text sits up to 0.1 degree off its rules (the rules give
// the page's angle). Prints per kind the mean and largest error of the angle our deskew applied
// and of Leptonica's pixFindSkew, in degrees, and how many pages each would leave more askew
// than they came. Arguments: an optional kind name, and -v for one line per page.
#include <leptonica/allheaders.h>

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

double Uniform(std::mt19937& random, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random);
}

double Sign(std::mt19937& random) { return random() % 2 == 0 ? 1.0 : -1.0; }

// What lies on the scan beside the turned page, and the angle that is the truth.
struct Scan {
  Page page;
  double truth;
};

// The scanner's black background beyond the paper on one side, 2-10 % of the width, and on half
// the pages along the top as well: the paper's edge, cut off square to the text by up to two
// degrees, frays by a pixel or two and carries dust.
Scan MarginScan(int width, int height, double degrees, std::mt19937& random) {
  Canvas canvas(width, height);
  ParagraphPage(canvas, random);
  Page page = Turn(canvas, degrees, Noise::Clean, random);
  const double edgeSlope = std::tan((degrees + Sign(random) * Uniform(random, 0.5, 2.0)) * kPi / 180);
  const int depth = int(width * Uniform(random, 0.02, 0.10));
  const bool left = random() % 2 == 0, top = random() % 2 == 0;
  int fray = 0;
  for (int y = 0; y < height; ++y) {
    fray = std::clamp(fray + int(random() % 3) - 1, -2, 2);
    const int edge = depth + int((y - height / 2) * edgeSlope) + fray;
    for (int x = 0; x < std::min(edge, width); ++x) {
      page.pixels[std::size_t(y) * width + std::size_t(left ? x : width - 1 - x)] = 1;
    }
    // Dust and toner along the paper's edge.
    if (random() % 6 == 0) {
      const int size = 3 + int(random() % 10), x = edge + 4 + int(random() % 40);
      for (int dy = 0; dy < size && y + dy < height; ++dy)
        for (int dx = 0; dx < size && x + dx < width; ++dx)
          page.pixels[std::size_t(y + dy) * width + std::size_t(left ? x + dx : width - 1 - x - dx)] = 1;
    }
  }
  if (top) {
    const int topDepth = int(height * Uniform(random, 0.004, 0.03));
    for (int x = 0; x < width; ++x) {
      const int edge = topDepth - int((x - width / 2) * edgeSlope);
      for (int y = 0; y < std::min(edge, height); ++y) page.pixels[std::size_t(y) * width + x] = 1;
    }
  }
  return Scan{std::move(page), degrees};
}

// The facing page shows along the right edge, 3-8 % of the width, turned 1-3 degrees apart from
// this one, its text starting just beyond the gutter's dark shadow.
Scan SliverScan(int width, int height, double degrees, std::mt19937& random) {
  Canvas canvas(width, height);
  ParagraphPage(canvas, random);
  Page page = Turn(canvas, degrees, Noise::Clean, random);
  Canvas facing(width, height);
  ParagraphPage(facing, random);
  const double facingDegrees = degrees + Sign(random) * Uniform(random, 1.0, 3.0);
  const Page facingPage = Turn(facing, facingDegrees, Noise::Clean, random);
  const double slope = std::tan(facingDegrees * kPi / 180);
  const int sliver = int(width * Uniform(random, 0.03, 0.08));
  const int shadow = 10 + int(random() % 25);
  const int textStart = kDpi * 3 / 4 - 30;  // the facing page's left margin, nearly all hidden
  for (int y = 0; y < height; ++y) {
    const int gutter = width - sliver - int((y - height / 2) * slope);
    for (int x = std::max(gutter, 0); x < width; ++x) {
      const int u = x - gutter - shadow + textStart;
      const std::uint8_t ink = x < gutter + shadow ? 1 : facingPage.pixels[std::size_t(y) * width + std::size_t(std::clamp(u, 0, width - 1))];
      page.pixels[std::size_t(y) * width + x] = ink;
    }
  }
  return Scan{std::move(page), degrees};
}

// A halftone photograph (45-degree screen, 6 pixels a cell) over a third of the page, pasted
// 0.2-0.5 degree askew to the text, which runs above and below it.
Scan PhotoScan(int width, int height, double degrees, std::mt19937& random) {
  Canvas canvas(width, height);
  ParagraphPage(canvas, random);
  const int x0 = kDpi * 3 / 4, x1 = width - kDpi * 3 / 4;
  const int y0 = height / 4 + int(random() % unsigned(height / 8)), y1 = y0 + int(height * Uniform(random, 0.30, 0.42));
  for (int y = y0 - 40; y <= y1 + 40; ++y) std::fill_n(&canvas.pixels[std::size_t(y) * width + x0], x1 - x0 + 1, 0);
  const double tilt = Sign(random) * Uniform(random, 0.2, 0.5) * kPi / 180;
  const double co = std::cos(tilt), si = std::sin(tilt), cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
  struct Blob { double x, y, r, dark; };
  std::vector<Blob> blobs;
  for (int i = 0; i < 7; ++i)
    blobs.push_back({Uniform(random, x0, x1), Uniform(random, y0, y1), Uniform(random, 80, 400), Uniform(random, -0.6, 0.8)});
  constexpr double kCell = 6.0;
  for (int y = y0 - 20; y <= y1 + 20; ++y) {
    for (int x = x0 - 20; x <= x1 + 20; ++x) {
      const double u = cx + (x - cx) * co + (y - cy) * si, v = cy - (x - cx) * si + (y - cy) * co;
      if (u < x0 || u > x1 || v < y0 || v > y1) continue;
      double dark = 0.35 + 0.3 * (v - y0) / (y1 - y0);
      for (const Blob& b : blobs) dark += b.dark * std::exp(-((u - b.x) * (u - b.x) + (v - b.y) * (v - b.y)) / (b.r * b.r));
      dark = std::clamp(dark, 0.03, 0.97);
      const double a = (u + v) / std::sqrt(2.0), b = (u - v) / std::sqrt(2.0);
      const double da = a / kCell - std::floor(a / kCell) - 0.5, db = b / kCell - std::floor(b / kCell) - 0.5;
      // Dots grow into each other past half tone: the cell is black where the dot covers it.
      if (std::hypot(da, db) < std::sqrt(dark / kPi) * 1.0) canvas.pixels[std::size_t(y) * width + x] = 1;
    }
  }
  return Scan{Turn(canvas, degrees, Noise::Clean, random), degrees};
}

// A ruled invoice form: a heading, a frame with 2-pixel rules under a solid bar of column titles,
// columns and rows of short entries, some sitting on the rule below; the entries were printed up
// to 0.1 degree off the rules, which give the page's angle.
Scan FormScan(int width, int height, double degrees, std::mt19937& random) {
  Canvas rules(width, height), text(width, height);
  const int left = kDpi / 2, right = width - kDpi / 2;
  Paragraphs(text, random, left, left + (right - left) / 2, kDpi / 2, kDpi / 2 + 200);
  const int top = kDpi / 2 + 280, rowHeight = 60 + int(random() % 16);
  const int rows = (height - kDpi / 2 - top) / rowHeight;
  const int bottom = top + rows * rowHeight;
  const int columns = 3 + int(random() % 4);
  const std::vector<int> edges = ColumnEdges(random, left, right, columns, 30);
  rules.Frame(left, top, right, bottom, 3);
  // The heading of the columns: a solid bar on the frame with its titles cut out in white.
  rules.Fill(left, top, right, top + rowHeight);
  Canvas titles(width, height);
  for (int i = 0; i < columns; ++i) TextRow(titles, random, edges[i] + 20, edges[i + 1] - 40, top + rowHeight / 2 + 12, 24);
  for (std::size_t i = 0; i < titles.pixels.size(); ++i) rules.pixels[i] &= std::uint8_t(1 - titles.pixels[i]);
  for (int i = 1; i < columns; ++i) rules.Fill(edges[i], top, edges[i] + 1, bottom);
  for (int r = 1; r < rows; ++r) rules.Fill(left, top + r * rowHeight, right, top + r * rowHeight + 1);
  for (int r = 1; r < rows; ++r) {
    for (int i = 0; i < columns; ++i) {
      if (random() % 3 == 0) continue;
      const int inner = edges[i + 1] - edges[i] - 30;
      TextRow(text, random, edges[i] + 15, edges[i] + 15 + inner * int(30 + random() % 70) / 100,
              top + r * rowHeight + (random() % 4 == 0 ? rowHeight - 1 : rowHeight / 2 + 12), 24);
    }
  }
  const Page offText = Turn(text, Uniform(random, -0.1, 0.1), Noise::Clean, random);
  for (std::size_t i = 0; i < rules.pixels.size(); ++i) rules.pixels[i] |= offText.pixels[i];
  return Scan{Turn(rules, degrees, Noise::Clean, random), degrees};
}

struct ScanKind {
  const char* name;
  Scan (*make)(int, int, double, std::mt19937&);
};

struct Score {
  Errors errors;
  int worse = 0;
  void Add(double applied, double truth) {
    errors.Add(applied - truth);
    // Left more askew than it came, beyond a thousandth of a degree.
    if (std::fabs(truth - applied) > std::fabs(truth) + 0.001) ++worse;
  }
};

void PrintScore(const char* name, const Score& ours, const Score& theirs) {
  std::printf("%-8s %5d  %7.4f / %7.4f  %5d     %7.4f / %7.4f  %5d\n", name, ours.errors.count,
              ours.errors.sum / ours.errors.count, ours.errors.largest, ours.worse,
              theirs.errors.sum / theirs.errors.count, theirs.errors.largest, theirs.worse);
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = ReadArguments(argc, argv);
  const bool verbose = arguments.verbose;
  const ScanKind kinds[] = {{"margin", MarginScan}, {"sliver", SliverScan}, {"photo", PhotoScan}, {"form", FormScan}};
  // The real scans' angles among them, both ways.
  const double angles[] = {0.1, 0.25, 0.41, 0.9, 1.7, 2.8, 4.2};
  const int sizes[2][2] = {{2550, 3300}, {2480, 3508}};  // letter and A4 at 300 dpi
  std::printf("%-8s %5s  %-17s  %-5s     %-17s  %-5s\n", "kind", "pages", "ours mean / max", "worse",
              "pixFindSkew m / max", "worse");
  Score allOurs, allLeptonica;
  const auto start = std::chrono::steady_clock::now();
  for (const ScanKind& kind : kinds) {
    if (!arguments.Runs(kind.name)) continue;
    Score ours, leptonica;
    std::mt19937 random(std::uint32_t(std::hash<std::string>{}(kind.name)));
    int page = 0;
    for (const double magnitude : angles) {
      for (const double sign : {1.0, -1.0}) {
        const int* size = sizes[page++ % 2];
        const Scan scan = kind.make(size[0], size[1], sign * magnitude, random);
        TPicture* picture = ToPicture(scan.page);
        double radians = 0;
        {
          RastScratchScope scratch;
          TPicture* answer = Deskew(picture, &radians);
          if (answer != nullptr && answer != picture) FreeTPicture(answer);
        }
        FreeTPicture(picture);
        PIX* pix = ToPix(scan.page);
        l_float32 found = 0, confidence = 0;
        pixFindSkew(pix, &found, &confidence);
        pixDestroy(&pix);
        // Leptonica answers the angle of the rows with the opposite sign.
        const double applied = radians * 180 / kPi, theirs = -double(found);
        ours.Add(applied, scan.truth);
        leptonica.Add(theirs, scan.truth);
        allOurs.Add(applied, scan.truth);
        allLeptonica.Add(theirs, scan.truth);
        if (verbose) {
          std::printf("  %-8s %-6s %+6.2f  ours %+8.4f  pixFindSkew %+8.4f\n", kind.name,
                      size[0] == 2550 ? "letter" : "A4", scan.truth, applied - scan.truth, theirs - scan.truth);
        }
      }
    }
    PrintScore(kind.name, ours, leptonica);
  }
  if (allOurs.errors.count > 0) PrintScore("all", allOurs, allLeptonica);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("goal: every page within 0.050, none worse; %.1f s\n", seconds);
  return 0;
}
