// JRASTER's burn of 5,000 TEXT entities into a blank E-size image (13,600 x 17,600 pixels) attached
// to a drawing of the host stand-in, one drawing unit a pixel, and made the active image: half in a
// TrueType style (DejaVu Sans, rendered by the text renderer and written as runs), half in an SHX
// style (the generated simplex font of tests/data/shx, stroked), each half one text in two turned
// by a random angle. Each path is burnt alone, with the other half erased, for its characters per
// second (the whole command: selection, walk and burn); the peak resident memory of the process is
// reported after each, and the pixels the texts made black. The vectors are kept, so every round
// burns the same drawing.
//
// The peer, Pillow (bench/text_burn_pillow.py in a /usr/bin/python3 started for each round),
// draws the same strings at the same places, angles and sizes (the TrueType cell, and for the SHX
// texts the cell a TrueType text of their height would have) with DejaVu Sans onto a monochrome
// image of the sheet's size; its time is the drawing loop's alone, its memory the peak of its
// process (the sheet takes a byte a pixel there). It is skipped when Pillow is not installed. A
// table after the run puts the two side by side.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/attached_image.h"
#include "bench/burn_sheet.h"
#include "bench/program_output.h"
#include "bench/shared_pages.h"
#include "frame/command_table.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "image/jactive_command.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/script_session.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/rasterize_entities.h"
#include "rasterize/truetype_text.h"

namespace {

constexpr int kTexts = 5000;
constexpr const char* kCharacters = "0123456789ABO";  // what the generated SHX font holds

enum Path { kTrueType, kShx, kPaths };
const char* const kPathNames[kPaths] = {"truetype", "shx"};

std::vector<ZcDbObjectId> PathIds[kPaths];
double PathCharacters[kPaths] = {0, 0};
std::string PeerListPath[kPaths];

ZcDbObjectId AddStyle(ZcDbDatabase* db, const wchar_t* name, const wchar_t* typeface) {
  ZcDbTextStyleTable* table = nullptr;
  db->getTextStyleTable(table, ZcDb::kForWrite);
  auto* record = new ZcDbTextStyleTableRecord();
  record->setName(name);
  record->setFileName(L"simplex");
  record->setFont(typeface, false, false, 1, 0);
  ZcDbObjectId id;
  table->add(id, record);
  record->close();
  table->close();
  return id;
}

// The drawing: the blank sheet attached and active, the texts over its extents, and for the
// peer one line per text (pixel x, pixel y of the baseline's start, cell height in pixels,
// degrees, string) in a list per path.
void MakeDrawing() {
  static const bool made = [] {
    if (!InstallPrompts(JOV_SUPPORT_DIR)) {
      std::fprintf(stderr, "cannot read the prompt files in %s\n", JOV_SUPPORT_DIR);
      std::exit(1);
    }
    jovhost::AddSupportFolder(JOV_SHX_DIR);
    SetConfigDefaults(&DefaultImageRecord, FormatExtensionKeywords);
    ZcDbObjectId entity;
    ZcDbDatabase* db = DrawingWithAttachedImage(BlankEsizePath(), L"sheet", entity);
    const ZcDbExtents extents = ImageExtents(entity);
    const ZcDbObjectId styles[kPaths] = {AddStyle(db, L"FACE", L"DejaVu Sans"), AddStyle(db, L"STROKES", L"")};

    std::mt19937 random(41);
    std::uniform_real_distribution<double> u(0, 1);
    const double x0 = extents.minPoint.x, y0 = extents.minPoint.y;
    const double w = extents.maxPoint.x - x0, h = extents.maxPoint.y - y0;
    const double pixelsPerUnit = 13600 / w;
    std::ofstream lists[kPaths];
    for (int path = 0; path < kPaths; ++path) {
      PeerListPath[path] = shared_pages::ScratchFolder() + "/text_burn_" + kPathNames[path] + ".txt";
      lists[path].open(PeerListPath[path]);
    }
    ZcDbBlockTableRecord* space = nullptr;
    zcdbOpenObject(space, db->modelSpaceId(), ZcDb::kForWrite);
    for (int i = 0; i < kTexts; ++i) {
      const Path path = i % 2 == 0 ? kTrueType : kShx;
      // 24 to 80 pixels high, 6 to 16 characters, every other text of a path turned.
      const double height = (24 + 56 * u(random)) / pixelsPerUnit;
      std::string text(6 + static_cast<std::size_t>(u(random) * 11), ' ');
      for (char& c : text) c = kCharacters[static_cast<std::size_t>(u(random) * 13) % 13];
      const double degrees = (i / 2) % 2 == 0 ? 0 : 360 * u(random);
      const double x = x0 + w * (0.02 + 0.9 * u(random)), y = y0 + h * (0.05 + 0.9 * u(random));
      auto* entityText = new ZcDbText;
      entityText->setPosition(ZcGePoint3d(x, y, 0));
      entityText->setHeight(height);
      entityText->setRotation(degrees * 3.141592653589793 / 180);
      entityText->setTextString(std::wstring(text.begin(), text.end()).c_str());
      entityText->setTextStyle(styles[path]);
      ZcDbObjectId id;
      space->appendZcDbEntity(id, entityText);
      entityText->close();
      PathIds[path].push_back(id);
      PathCharacters[path] += double(text.size());
      const int cell = static_cast<int>(pixelsPerUnit * height * 1.625);
      lists[path] << (x - x0) * pixelsPerUnit << ' ' << (extents.maxPoint.y - y) * pixelsPerUnit << ' ' << cell << ' '
                  << degrees << ' ' << text << '\n';
    }
    space->close();
    HostVersion = 0;  // the pen width on the command line
    if (CmdJACTIVE() != 1) return false;
    // The sheet lies one drawing unit a pixel: as many units to the inch as the image has dots.
    int dpi = 0;
    if (ReadImageLayerStatus(0, dpi) == 0 || dpi < 1) return false;
    CurrentImageRecord->scaleByFactor = 1;
    CurrentImageRecord->unitsPerInch = dpi;
    return true;
  }();
  if (!made) {
    std::fprintf(stderr, "the sheet cannot be made the active image\n");
    std::exit(1);
  }
}

// The black pixels of the active image.
double BlackPixels() {
  std::vector<std::uint32_t> words((13600 + 31) / 32);
  double black = 0;
  for (int r = 0; r < 17600; ++r) {
    reditRowWords row{r, words.data()};
    if (RasterEdit(kReditReadRowWords, &row) != 0) return -1;
    for (const std::uint32_t word : words) black += __builtin_popcount(word);
  }
  return black;
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void TextBurn_ours(benchmark::State& state, Path path) {
  MakeDrawing();
  ShowOnly(PathIds, path);
  // The library may call this more than once: the black before the path's first round counts.
  static double before[kPaths] = {-1, -1};
  if (before[path] < 0) before[path] = BlackPixels();
  for (auto _ : state) {
    BurnAllEntities = 1;
    jovhost::ScopedAnswers answers({L"1", L"Y"});  // a pen of one pixel, the vectors kept
    if (RasterizeEntities(0) != 1) state.SkipWithError("the burn did not run");
  }
  state.counters["chars_per_s"] =
      benchmark::Counter(PathCharacters[path] * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = PeakMiB();
  // Every round burns the same texts: the black added by the first is all there is.
  const double added = BlackPixels() - before[path];
  if (!(added > 0)) state.SkipWithError("the texts burnt nothing");
  state.counters["burnt_Mpx"] = added / 1e6;
}

BENCHMARK_CAPTURE(TextBurn_ours, truetype, kTrueType)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextBurn_ours, shx, kShx)->Unit(benchmark::kMillisecond);

// Runs bench/text_burn_pillow.py on a path's list: its seconds, peak memory and black pixels, or
// -1 with the exit status in status.
double PillowSeconds(Path path, int& status, double& peakMiB, double& black) {
  std::vector<std::string> args = {"/usr/bin/python3", JOV_BENCH_DIR "/text_burn_pillow.py", PeerListPath[path],
                                   "13600", "17600"};
  const std::string text = ProgramOutput(std::move(args), status);
  double seconds = -1, peakKiB = 0;
  if (status != 0 || std::sscanf(text.c_str(), "%lf %lf %lf", &seconds, &peakKiB, &black) != 3) return -1;
  peakMiB = peakKiB / 1024.0;
  return seconds;
}

void TextBurn_pillow(benchmark::State& state, Path path) {
  MakeDrawing();
  double peak = 0, black = 0;
  for (auto _ : state) {
    int status = 0;
    const double seconds = PillowSeconds(path, status, peak, black);
    if (seconds < 0) {
      state.SkipWithError(status == 77 ? "Pillow is not installed for /usr/bin/python3" : "the Pillow drawing failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["chars_per_s"] =
      benchmark::Counter(PathCharacters[path] * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = peak;
  state.counters["burnt_Mpx"] = black / 1e6;
}

BENCHMARK_CAPTURE(TextBurn_pillow, truetype, kTrueType)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(TextBurn_pillow, shx, kShx)->Unit(benchmark::kMillisecond)->UseManualTime();

// The console table, then characters per second (the best round), peak memory and black pixels
// of each path, ours beside Pillow's.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      Figures& figures = figures_[run.benchmark_name()];
      const auto rate = run.counters.find("chars_per_s"), peak = run.counters.find("peak_MiB");
      const auto burnt = run.counters.find("burnt_Mpx");
      if (rate != run.counters.end()) figures.rate = std::max(figures.rate, double(rate->second));
      if (peak != run.counters.end()) figures.peak = std::max(figures.peak, double(peak->second));
      if (burnt != run.counters.end()) figures.burnt = double(burnt->second);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-10s %16s %16s %8s %10s %10s %10s %10s\n", "path", "ours chars/s", "Pillow chars/s", "ratio",
                "ours MiB", "Pillow MiB", "ours Mpx", "Pillow Mpx");
    for (const char* path : kPathNames) {
      const Figures ours = Find(std::string("TextBurn_ours/") + path);
      const Figures peer = Find(std::string("TextBurn_pillow/") + path);
      std::printf("%-10s %16.0f %16.0f %8.3f %10.1f %10.1f %10.2f %10.2f\n", path, ours.rate, peer.rate,
                  peer.rate > 0 ? ours.rate / peer.rate : 0.0, ours.peak, peer.peak, ours.burnt, peer.burnt);
    }
  }

 private:
  struct Figures {
    double rate = 0, peak = 0, burnt = 0;
  };
  Figures Find(const std::string& prefix) const {
    for (const auto& [name, figures] : figures_)
      if (name.rfind(prefix, 0) == 0) return figures;
    return {};
  }
  std::map<std::string, Figures> figures_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
