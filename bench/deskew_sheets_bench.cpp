// Automatic deskew of generated drawing sheets (border and title block, a part with a hole,
// hatching, centre lines and dimensions, a table of labelled cells, notes) at 150, 200, 300 and
// 400 dpi, with labels 0.08, 0.10 and 0.12 inch high, each sheet turned as a whole from -3 to +3
// degrees in steps of a quarter degree. Prints per resolution the sheets, how many were left as
// they were because the measures disagreed, the largest error of the applied turn and how many
// missed by more than 0.05 degree. Goal: none left as it was, every sheet within 0.05 degree.
// Arguments: an optional resolution to run only that one, and -v for one line per sheet.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "raster/cleantool/deskew.h"
#include "raster/picture/scratch_heap.h"
#include "tests/cleantool/drawing_sheet.h"
#include "tests/support/picture_model.h"

namespace {

constexpr double kGoal = 0.05;
constexpr double kPi = 3.14159265358979323846;

struct Tally {
  int sheets = 0, refused = 0, missed = 0;
  double largest = 0;
  void Add(double error, bool refusedSheet) {
    ++sheets;
    refused += refusedSheet ? 1 : 0;
    missed += std::fabs(error) > kGoal ? 1 : 0;
    largest = std::max(largest, std::fabs(error));
  }
  void Print(const char* name) const {
    std::printf("%5s %6d %8d %10.4f %8d\n", name, sheets, refused, largest, missed);
  }
};

// The deskew's verdict on the sheet turned by degrees.
DeskewVerdict DeskewSheet(const drawing_sheet::Sheet& sheet, double degrees) {
  TPicture* picture = MakePicture(drawing_sheet::Turn(sheet, degrees));
  picture->columnDpi = picture->rowDpi = float(sheet.dpi);
  DeskewVerdict verdict;
  {
    RastScratchScope scratch;
    TPicture* answer = DeskewWithVerdict(picture, &verdict);
    if (answer != nullptr && answer != picture) FreeTPicture(answer);
  }
  FreeTPicture(picture);
  return verdict;
}

}  // namespace

int main(int argc, char** argv) {
  int only = 0;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0) verbose = true; else only = std::atoi(argv[i]);
  }
  std::printf("%5s %6s %8s %10s %8s\n", "dpi", "sheets", "refused", "max error", "missed");
  Tally all;
  const auto start = std::chrono::steady_clock::now();
  for (const int dpi : {150, 200, 300, 400}) {
    if (only != 0 && only != dpi) continue;
    Tally tally;
    for (const double text : {0.08, 0.10, 0.12}) {
      const drawing_sheet::Sheet sheet = drawing_sheet::Draw(dpi, unsigned(dpi), 11.0, 8.5, text);
      for (int step = -12; step <= 12; ++step) {
        const double degrees = step * 0.25;
        const DeskewVerdict verdict = DeskewSheet(sheet, degrees);
        const double error = verdict.angle * 180 / kPi - degrees;
        tally.Add(error, verdict.measuresDisagreed);
        all.Add(error, verdict.measuresDisagreed);
        if (verbose)
          std::printf("  %3d dpi, labels %.2f in, %+5.2f deg: error %+8.4f%s\n", dpi, text, degrees,
                      error, verdict.measuresDisagreed ? "  left as it was" : "");
      }
    }
    tally.Print(std::to_string(dpi).c_str());
  }
  all.Print("all");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("goal: none refused, max error <= %.2f degree; %.1f s\n", kGoal, seconds);
  return 0;
}
