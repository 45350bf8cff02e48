// The engine's main road on the shared E-size drawing page (13,600 x 17,600 at 400 dpi): load a
// Group 4 TIFF into a layer, select a quarter of the page by window, move it, undo, save as Group
// 4 TIFF, and display the whole page into a 1920 x 1080 canvas. Each step's time is the best of
// a few rounds; the scenario runs in a child process so that its peak memory is its own. Loading
// and saving are set next to libtiff reading and writing the same file in the same run.
//
// The page is the shared E-size page (shared_pages.h).
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/packed_page.h"
#include "bench/shared_pages.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_records.h"
#include "raster/rastedit/redit_state.h"

namespace {

using packed_page::Page;
using packed_page::ReadPbm;
using packed_page::ReadTiff;
using packed_page::WriteTiffG4;

constexpr int kRounds = 5;
constexpr int kTiffFormat = 10;  // written with Group 4 compression
constexpr int kCanvasColumns = 1920;
constexpr int kCanvasRows = 1080;

double Milliseconds(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n", what);
  std::exit(1);
}

std::vector<std::int32_t> canvasRuns(kCanvasColumns + 8, -1);
long displayedRuns = 0;

int StartDisplay(void*, int, int, int, int) { return 1; }
int EndDisplay(void*) { return 1; }
std::int32_t* CountRuns(void*) {
  for (std::size_t i = 0; canvasRuns[i] != -1; i += 2) ++displayedRuns;
  return canvasRuns.data();
}

enum Step { kLoad, kSelect, kMove, kUndo, kSave, kDisplay, kSteps };
const char* const kStepNames[kSteps] = {"load G4 TIFF into a layer", "select a quarter by window",
                                        "move the quarter",          "undo the move",
                                        "save as G4 TIFF",           "display into 1920 x 1080"};

// One round of the engine's scenario; answers each step's time.
std::vector<double> EngineRound(const std::string& input, const std::string& output, int columns,
                                int rows) {
  std::vector<double> times(kSteps);
  reditCurRastLayer layer{0};
  RasterEdit(REDIT_SET_CUR_RAST_LAYER, &layer);
  reditLoad load{};
  std::snprintf(load.FN, sizeof load.FN, "%s", input.c_str());
  times[kLoad] = Milliseconds([&] { Check(RasterEdit(REDIT_LOAD, &load) == 0, "load"); });
  times[kSelect] = Milliseconds([&] {
    RasterEdit(REDIT_PICK_SELECT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    reditWindow window{{0, 0, columns / 2.0 - 1, rows / 2.0 - 1}};
    Check(RasterEdit(REDIT_WINDOW, &window) == 0, "window selection");
  });
  times[kMove] = Milliseconds([&] {
    reditMove move{{0, 0}, {columns / 4.0, rows / 4.0}, 0};
    Check(RasterEdit(REDIT_MOVE, &move) == 0, "move");
  });
  times[kUndo] = Milliseconds([&] { Check(RasterEdit(REDIT_UNDO, nullptr) == 0, "undo"); });
  reditSave save{};
  std::snprintf(save.FN, sizeof save.FN, "%s", output.c_str());
  save.FMT = kTiffFormat;
  times[kSave] = Milliseconds([&] { Check(RasterEdit(REDIT_SAVE, &save) == 0, "save"); });

  reditFunction functions{};
  functions.INIT_ADDRESS = StartDisplay;
  functions.TERM_ADDRESS = EndDisplay;
  functions.SLINE_ADDRESS = CountRuns;
  functions.SLINE_BUFFER = canvasRuns.data();
  RasterEdit(REDIT_FUNCTION, &functions);
  reditLayerZoom zoom{{0, 0, double(columns), double(rows)}, kCanvasRows, kCanvasColumns, 0, 0, 0};
  RasterEdit(REDIT_LAYER_ZOOM, &zoom);
  reditLayerVisible visible{1, 0};
  RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
  times[kDisplay] = Milliseconds([&] { RasterEdit(REDIT_REDRAW, nullptr); });
  Check(displayedRuns > 0, "display");
  RasterEdit(REDIT_CLOSE, nullptr);
  return times;
}

// Runs the rounds in a child and hands back the best times and the child's peak memory.
std::vector<double> EngineScenarioInChild(const std::string& input, const std::string& output,
                                          int columns, int rows, long* peakKb) {
  int pipeEnds[2];
  Check(pipe(pipeEnds) == 0, "pipe");
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::vector<double> best(kSteps, 1e30);
    for (int round = 0; round < kRounds; ++round) {
      const std::vector<double> times = EngineRound(input, output, columns, rows);
      for (int s = 0; s < kSteps; ++s) best[s] = std::min(best[s], times[s]);
    }
    const ssize_t size = ssize_t(best.size() * sizeof(double));
    _exit(write(pipeEnds[1], best.data(), std::size_t(size)) == size ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::vector<double> best(kSteps);
  const ssize_t got = read(pipeEnds[0], best.data(), best.size() * sizeof(double));
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Check(
      got == ssize_t(best.size() * sizeof(double)) && WIFEXITED(status) && WEXITSTATUS(status) == 0,
      "the engine's scenario");
  *peakKb = usage.ru_maxrss;
  return best;
}

}  // namespace

int main() {
  TIFFSetWarningHandler(nullptr);
  const std::string folder = shared_pages::Folder();
  const std::string& scratch = shared_pages::ScratchFolder();
  const std::string input = scratch + "/esize-g4.tif";
  const std::string ours = scratch + "/ours-g4.tif";
  const std::string theirs = scratch + "/libtiff-g4.tif";
  int columns = 0;
  int rows = 0;
  {
    // The page leaves memory before the scenario starts, so its peak is the engine's own.
    const Page page = ReadPbm(folder + "/esize.pbm");
    Check(WriteTiffG4(input, page), "writing the input with libtiff");
    columns = page.columns;
    rows = page.rows;
  }

  long peakKb = 0;
  const std::vector<double> best = EngineScenarioInChild(input, ours, columns, rows, &peakKb);

  double libtiffRead = 1e30;
  double libtiffWrite = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    Page read;
    libtiffRead =
        std::min(libtiffRead, Milliseconds([&] { Check(ReadTiff(input, read), "libtiff read"); }));
    libtiffWrite = std::min(
        libtiffWrite, Milliseconds([&] { Check(WriteTiffG4(theirs, read), "libtiff write"); }));
  }
  Page page;
  Page saved;
  Check(ReadTiff(input, page), "reading the input with libtiff");
  Check(ReadTiff(ours, saved), "reading our file with libtiff");
  const bool same =
      saved.columns == page.columns && saved.rows == page.rows && saved.packed == page.packed;

  std::printf("E-size page %d x %d, best of %d rounds\n", columns, rows, kRounds);
  for (int s = 0; s < kSteps; ++s) std::printf("  %-32s %9.1f ms\n", kStepNames[s], best[s]);
  std::printf("  %-32s %9.1f ms   ours / libtiff = %.2f (goal 1.2)\n", "libtiff read", libtiffRead,
              best[kLoad] / libtiffRead);
  std::printf("  %-32s %9.1f ms   ours / libtiff = %.2f (goal 1.2)\n", "libtiff write",
              libtiffWrite, best[kSave] / libtiffWrite);
  std::printf("  peak memory of the scenario %.1f MB (goal below 30 MB, a dense page)\n",
              double(peakKb) / 1024.0);
  std::printf("  saved file read back by libtiff: %s\n", same ? "same pixels" : "DIFFERENT");
  return same ? 0 : 1;
}
