// Automatic deskew of drawing sheets lettered in the machine's TrueType faces (DejaVu and
// Liberation, sans, serif and mono; tests/cleantool/font_drawing_sheet.h), six layouts at 150,
// 200, 300, 400 and 600 dpi, each sheet turned as a whole from -3 to +3 degrees in steps of a
// quarter degree. Prints per resolution the sheets, how many were left as they were, the largest
// error of the applied turn and how many missed by more than 0.05 degree; Leptonica's
// pixFindSkew on the same sheets beside it.
// Then the real pages of ../shared/testdata/real (and the turned sheets of
// ../shared/testdata/deskew) when they are there, each as it is and turned by the same steps:
// our angle and Leptonica's on the page as it is, and on the turned pages the largest distance of
// our angle (and of Leptonica's) from the turn plus Leptonica's angle of the page as it is.
// Arguments: an optional resolution to run only that one (0 for the real pages only), -v for one
// line per sheet, or the paths of pages to measure in place of the real ones.
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/deskew_pages.h"
#include "tests/cleantool/drawing_sheet.h"
#include "tests/cleantool/font_drawing_sheet.h"
#include "tests/support/picture_model.h"

using deskew_pages::Applied;
using deskew_pages::DeskewAndFree;

namespace {

constexpr double kGoal = 0.05;
constexpr int kLayouts = 6;

struct Tally {
  int sheets = 0, refused = 0, missed = 0, theirMissed = 0;
  double largest = 0, theirLargest = 0;
  void Add(double error, bool refusedSheet, double theirError) {
    ++sheets;
    refused += refusedSheet ? 1 : 0;
    missed += std::fabs(error) > kGoal || refusedSheet ? 1 : 0;
    largest = std::max(largest, std::fabs(error));
    theirMissed += std::fabs(theirError) > kGoal ? 1 : 0;
    theirLargest = std::max(theirLargest, std::fabs(theirError));
  }
  void Print(const char* name) const {
    std::printf("%6s %6d %8d %10.4f %8d   %10.4f %8d\n", name, sheets, refused, largest, missed,
                theirLargest, theirMissed);
  }
};

Applied DeskewPicture(const BitPicture& page, int dpi) {
  TPicture* picture = MakePicture(page);
  picture->columnDpi = picture->rowDpi = float(dpi);
  return DeskewAndFree(picture);
}

PIX* ToPix(const BitPicture& page) {
  PIX* pix = pixCreate(int(page.columns), int(page.rows), 1);
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (std::uint32_t y = 0; y < page.rows; ++y)
    for (std::uint32_t x = 0; x < page.columns; ++x)
      if (page.at(x, y)) data[int(y) * wpl + int(x >> 5)] |= 0x80000000u >> (x & 31);
  return pix;
}

// Leptonica's skew in our sense (it answers the rows' angle with the opposite sign).
double LeptonicaDegrees(const BitPicture& page) {
  PIX* pix = ToPix(page);
  l_float32 found = 0, confidence = 0;
  pixFindSkew(pix, &found, &confidence);
  pixDestroy(&pix);
  return -double(found);
}

BitPicture FromPix(PIX* pix) {
  BitPicture page(std::uint32_t(pixGetHeight(pix)), std::uint32_t(pixGetWidth(pix)));
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    for (std::uint32_t x = 0; x < page.columns; ++x) {
      l_uint32 value = 0;
      pixGetPixel(pix, int(x), int(y), &value);
      if (value != 0) page.set(x, y, 1);
    }
  }
  return page;
}

BitPicture Turned(const BitPicture& page, int dpi, double degrees) {
  drawing_sheet::Sheet sheet(dpi, 0, 0);
  sheet.pixels = page;
  return drawing_sheet::Turn(sheet, degrees);
}

void GeneratedSheets(int only, bool verbose) {
  std::printf("%6s %6s %8s %10s %8s   %10s %8s\n", "dpi", "sheets", "refused", "max error", "missed",
              "pixFindSkew", "missed");
  Tally all;
  for (const int dpi : {150, 200, 300, 400, 600}) {
    if (only != 0 && only != dpi) continue;
    Tally tally;
    for (unsigned layout = 0; layout < kLayouts; ++layout) {
      const drawing_sheet::Sheet sheet = font_drawing_sheet::Draw(dpi, layout);
      for (int step = -12; step <= 12; ++step) {
        const double degrees = step * 0.25;
        const BitPicture page = drawing_sheet::Turn(sheet, degrees);
        const Applied ours = DeskewPicture(page, dpi);
        const double error = ours.degrees - degrees, theirError = LeptonicaDegrees(page) - degrees;
        tally.Add(error, ours.disagreed, theirError);
        all.Add(error, ours.disagreed, theirError);
        if (verbose)
          std::printf("  %3d dpi, layout %u, %+5.2f deg: error %+8.4f%s  pixFindSkew %+8.4f\n", dpi,
                      layout, degrees, error, ours.disagreed ? "  left as it was" : "", theirError);
      }
    }
    tally.Print(std::to_string(dpi).c_str());
  }
  all.Print("all");
  std::printf("goal: none refused, max error <= %.2f degree\n\n", kGoal);
}

void RealPages(const std::vector<std::string>& files, bool verbose) {
  std::printf("%-36s %4s %9s %12s %6s %8s %10s %12s\n", "page", "dpi", "ours", "pixFindSkew", "turns",
              "refused", "max apart", "theirs apart");
  for (const std::string& path : files) {
    const std::string name = path.substr(std::min(path.size(), path.rfind('/', path.rfind('/') - 1) + 1));
    const char* file = name.c_str();
    PIX* pix = pixRead(path.c_str());
    if (pix == nullptr) {
      std::printf("%-36s missing\n", file);
      continue;
    }
    const int dpi = pixGetXRes(pix) > 0 ? pixGetXRes(pix) : 200;
    const BitPicture page = FromPix(pix);
    pixDestroy(&pix);
    const Applied ours = DeskewPicture(page, dpi);
    const double theirs = LeptonicaDegrees(page);
    int turns = 0, refused = 0;
    double apart = 0, theirApart = 0;
    for (int step = -12; step <= 12; ++step) {
      const double degrees = step * 0.25;
      const BitPicture turnedPage = Turned(page, dpi, degrees);
      const Applied turned = DeskewPicture(turnedPage, dpi);
      theirApart = std::max(theirApart, std::fabs(LeptonicaDegrees(turnedPage) - degrees - theirs));
      ++turns;
      refused += turned.disagreed ? 1 : 0;
      if (!turned.disagreed) apart = std::max(apart, std::fabs(turned.degrees - degrees - theirs));
      if (verbose)
        std::printf("  %s %+5.2f deg: ours %+8.4f%s\n", file, degrees, turned.degrees - degrees,
                    turned.disagreed ? "  left as it was" : "");
    }
    std::printf("%-36s %4d %+9.4f%s %+12.4f %6d %8d %10.4f %12.4f\n", file, dpi, ours.degrees,
                ours.disagreed ? "*" : " ", theirs, turns, refused, apart, theirApart);
  }
  std::printf("* left as it was; max apart: of the turned pages not left as they were, from the turn\n"
              "plus pixFindSkew's angle of the page as it is; theirs apart: pixFindSkew's on every turn\n");
}

}  // namespace

int main(int argc, char** argv) {
  int only = -1;
  bool verbose = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0) verbose = true;
    else if (std::strchr(argv[i], '/') != nullptr) files.push_back(argv[i]);
    else only = std::atoi(argv[i]);
  }
  if (!files.empty()) {
    RealPages(files, verbose);
    return 0;
  }
  const std::string shared = std::string(JOV_SHARED_DIR) + "/testdata/";
  for (const char* file : {"real/unlv-8071_093.tif", "real/ccitt3.tif", "real/ccitt2.tif",
                           "real/lept-bois-3.tif", "real/patent-USD0871727-D3.tif",
                           "deskew/sheet-200dpi-turned-1.0.tif", "deskew/sheet-200dpi-turned-1.5.tif",
                           "deskew/sheet-200dpi-turned-2.0.tif"})
    files.push_back(shared + file);
  const auto start = std::chrono::steady_clock::now();
  if (font_drawing_sheet::InstalledFonts().empty()) {
    std::printf("no TrueType face installed: no generated sheets\n");
  } else if (only != 0) {
    GeneratedSheets(std::max(only, 0), verbose);
  }
  if (only <= 0) RealPages(files, verbose);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.1f s\n", seconds);
  return 0;
}
