// Memory of the host stand-in with the shared E-size drawing attached as a 400-dpi Group 4 TIFF:
// the process's peak and resident memory after the drawing is open, after each of ten
// activations (JACTIVE) of the same image, and after a quarter turn of the active image, each
// against the raw bitmap of the page. Goals: the peak stays where the first activation left it,
// and the page held (and turned) costs at most 1.5 times its raw bitmap.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/attached_image.h"
#include "bench/burn_sheet.h"
#include "bench/packed_page.h"
#include "bench/shared_pages.h"
#include "image/image_turn.h"
#include "image/jactive_command.h"
#include "image/release_startup.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kQuarterTurn = 1.5707963267948966;

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

double ResidentMiB() {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, file) != nullptr)
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atof(line + 6);
  std::fclose(file);
  return kb / 1024.0;
}

void Report(const char* when, double rawMiB) {
  const double resident = ResidentMiB();
  std::printf("  %-34s peak %7.1f MiB   resident %7.1f MiB = %4.2f x the raw bitmap\n", when,
              PeakMiB(), resident, resident / rawMiB);
}

}  // namespace

int main() {
  const std::string path = shared_pages::ScratchFolder() + "/esize_g4.tif";
  double rawMiB = 0;
  {
    // The page leaves memory before the drawing opens, so the figures are the host's own.
    const packed_page::Page page = packed_page::ReadPbm(shared_pages::Folder() + "/esize.pbm");
    rawMiB = double(page.packed.size()) / kMiB;
    if (!packed_page::WriteTiffG4(path, page)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (!InstallPrompts(JOV_SUPPORT_DIR)) {
    std::fprintf(stderr, "cannot read the prompt files in %s\n", JOV_SUPPORT_DIR);
    return 1;
  }
  std::printf("E-size page, raw bitmap %.1f MiB\n", rawMiB);
  ZcDbObjectId entity;
  DrawingWithAttachedImage(path, L"esize", entity);
  Report("drawing open, image loaded", rawMiB);
  double firstPeak = 0, lastPeak = 0;
  for (int activation = 1; activation <= 10; ++activation) {
    if (CmdJACTIVE() != 1) {
      std::fprintf(stderr, "JACTIVE failed\n");
      return 1;
    }
    const std::string when = "after activation " + std::to_string(activation);
    Report(when.c_str(), rawMiB);
    (activation == 1 ? firstPeak : lastPeak) = PeakMiB();
  }
  std::printf("  peak growth from the 1st to the 10th activation: %.1f MiB (goal: flat)\n",
              lastPeak - firstPeak);
  const double held = ResidentMiB();
  if (TurnImage(kQuarterTurn) != 1) {
    std::fprintf(stderr, "the quarter turn failed\n");
    return 1;
  }
  Report("after a quarter turn", rawMiB);
  std::printf("  page held / raw bitmap: %.2f (goal <= 1.5); after the quarter turn: %.2f peak\n",
              held / rawMiB, PeakMiB() / rawMiB);
  ReleaseAllImages();
  return 0;
}
