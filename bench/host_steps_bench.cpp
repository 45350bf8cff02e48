// The plug-in's steps as a user meets them: jovhost runs a script on a drawing that shows one
// page (JACTIVE, JADESKEW, JSAVE of the image over its own file, JCONVRT of the whole page, the
// drawing saved as DXF with the image), each step next to one peer in the same run: libtiff decoding the page's Group 4 TIFF,
// Leptonica's pixDeskew, `potrace -b dxf` and a libtiff Group 4 write of the page. The pages are
// the shared letter text page (300 dpi) and centred crops of the shared E-size drawing at 400 dpi
// in the sheet sizes A to E (E the whole sheet), so that time can be set against pixels.
//
// Times are processor time (user and system), so that a loaded machine changes them little:
// jovhost's from its thread's scheduler statistics between script markers, the in-process peers'
// from the thread's clock, potrace's from its rusage. After every marker the script writes more
// than the pipe holds, so jovhost waits, stopped, while its memory and the files it wrote are
// read. Each step's figure is the minimum over the rounds. The exponent of time against pixels is
// the least-squares slope of log time over log pixels on the five drawing pages; that of JCONVRT
// is also given over C, D and E alone (a quarter, a half and the whole of the E sheet's pixels)
// and from D to E.
//
// On request ("real", or a page's name) also the 300 dpi scans of the shared sample folder
// (JOV_REAL_PAGES_DIR, else ../shared/testdata/real) as they are and with every pixel doubled, as
// scanned at 600 dpi, so that JCONVRT's time at 600 dpi can be set against its time at 300.
//
// Usage: host_steps_bench [ROUNDS (3)] [PAGE...]   (pages: letter A B C D E; real, or
//        bois bois@600 D3 D3@600 unlv unlv@600)
// Prints per page and step ours, the peer and ours / peer, the memory of the activated page
// against its raw bitmap, the exponents, the goals, and a hash of every file the script wrote
// (the same hashes before and after a change show that the output did not change).
#include <leptonica/allheaders.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/host_markers.h"
#include "bench/packed_page.h"
#include "bench/shared_pages.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct BenchPage {
  std::string name;
  int columns, rows;  // 0: the whole source page
  double dpi;
  bool drawing;  // a crop of the E-size drawing (takes part in the exponents)
  std::string scan = {};  // a page of the sample folder (its file name) in place of a shared page
  int scale = 1;     // each pixel of the scan drawn scale x scale
};

const std::vector<BenchPage>& AllPages() {
  static const std::vector<BenchPage> pages = {
      {"letter", 0, 0, 300, false},   {"A", 3400, 4400, 400, true},  {"B", 4400, 6800, 400, true},
      {"C", 6800, 8800, 400, true},   {"D", 8800, 13600, 400, true}, {"E", 0, 0, 400, true}};
  return pages;
}

// The sample folder's 300 dpi scans, each as it is and as at 600 dpi.
const std::vector<BenchPage>& ScanPages() {
  static const std::vector<BenchPage> pages = {
      {"bois", 0, 0, 300, false, "lept-bois-3.tif", 1},
      {"bois@600", 0, 0, 600, false, "lept-bois-3.tif", 2},
      {"D3", 0, 0, 300, false, "patent-USD0871727-D3.tif", 1},
      {"D3@600", 0, 0, 600, false, "patent-USD0871727-D3.tif", 2},
      {"unlv", 0, 0, 300, false, "unlv-8071_093.tif", 1},
      {"unlv@600", 0, 0, 600, false, "unlv-8071_093.tif", 2}};
  return pages;
}
constexpr double kHighToLowGoal = 4.5;  // JCONVRT at 600 dpi against 300 dpi, four times the pixels

std::string ScanFolder() {
  if (const char* given = std::getenv("JOV_REAL_PAGES_DIR")) return given;
  return std::string(JOV_SHARED_DIR) + "/testdata/real";
}

// The page with each pixel drawn as a square of scale x scale.
packed_page::Page Enlarged(const packed_page::Page& page, int scale) {
  packed_page::Page large;
  large.columns = page.columns * scale;
  large.rows = page.rows * scale;
  const std::size_t from = std::size_t(page.columns + 7) / 8, to = std::size_t(large.columns + 7) / 8;
  large.packed.assign(to * std::size_t(large.rows), 0);
  for (int y = 0; y < large.rows; ++y) {
    const unsigned char* source = &page.packed[std::size_t(y / scale) * from];
    unsigned char* row = &large.packed[std::size_t(y) * to];
    for (int x = 0; x < large.columns; ++x) {
      const int s = x / scale;
      if ((source[s / 8] & (0x80 >> (s % 8))) != 0) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
  }
  return large;
}

// The steps, in script order, with their peers.
const char* const kSteps[] = {"JACTIVE", "JADESKEW", "save", "JCONVRT"};
const char* const kPeers[] = {"libtiff decode", "pixDeskew", "libtiff G4 write", "potrace -b dxf"};
constexpr int kStepCount = 4;

struct Prepared {
  BenchPage kind;
  std::string folder, pbm, tiff, image, drawing;  // tiff: the page as made; image: the drawing's
  packed_page::Page page;
  double pixels = 0, blackPercent = 0;
};

double BlackPercent(const packed_page::Page& page) {
  std::size_t black = 0;
  for (unsigned char byte : page.packed) black += std::size_t(__builtin_popcount(byte));
  return 100.0 * double(black) / (double(page.columns) * page.rows);
}

// A drawing that shows the image at one drawing unit (inch) per `dpi` pixels, lower-left corner
// at the origin.
std::string DrawingText(const std::string& image, int columns, int rows, double dpi) {
  std::ostringstream d;
  d.precision(17);
  d << "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n1\n  0\nENDSEC\n"
    << "  0\nSECTION\n  2\nENTITIES\n  0\nIMAGE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\n"
    << "AcDbRasterImage\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n" << 1.0 / dpi << "\n 21\n0.0\n"
    << " 31\n0.0\n 12\n0.0\n 22\n" << 1.0 / dpi << "\n 32\n0.0\n 13\n" << columns << ".0\n 23\n"
    << rows << ".0\n340\n31\n 70\n3\n280\n0\n  0\nENDSEC\n"
    << "  0\nSECTION\n  2\nOBJECTS\n  0\nIMAGEDEF\n  5\n31\n100\nAcDbRasterImageDef\n  1\n"
    << image << "\n 10\n" << columns << ".0\n 20\n" << rows << ".0\n 11\n" << 25.4 / dpi
    << "\n 21\n" << 25.4 / dpi << "\n280\n1\n281\n5\n  0\nENDSEC\n  0\nEOF\n";
  return d.str();
}

Prepared Prepare(const BenchPage& kind, const packed_page::Page& esize,
                 const packed_page::Page& letter) {
  Prepared p;
  p.kind = kind;
  p.folder = shared_pages::ScratchFolder() + "/" + kind.name;
  std::filesystem::create_directories(p.folder);
  if (!kind.scan.empty()) {
    packed_page::Page scan;
    if (!packed_page::ReadTiff(ScanFolder() + "/" + kind.scan, scan)) {
      std::fprintf(stderr, "cannot read %s/%s\n", ScanFolder().c_str(), kind.scan.c_str());
      std::exit(1);
    }
    p.page = Enlarged(scan, kind.scale);
  } else {
    p.page = !kind.drawing ? letter : kind.columns == 0 ? esize
                                                        : packed_page::CentredCrop(esize, kind.columns, kind.rows);
  }
  p.pixels = double(p.page.columns) * p.page.rows;
  p.blackPercent = BlackPercent(p.page);
  p.pbm = p.folder + "/page.pbm";
  p.tiff = p.folder + "/page_g4.tif";
  p.image = p.folder + "/page.tif";
  p.drawing = p.folder + "/page.dxf";
  std::ofstream(p.drawing) << DrawingText("page.tif", p.page.columns, p.page.rows, kind.dpi);
  if (!packed_page::WritePbm(p.pbm, p.page) || !packed_page::WriteTiffG4(p.tiff, p.page, kind.dpi)) {
    std::fprintf(stderr, "cannot write the page files in %s\n", p.folder.c_str());
    std::exit(1);
  }
  return p;
}

// ---- jovhost, stopped at its markers ----

using host_markers::FileHash;
using host_markers::Marker;

std::string ScriptText(const Prepared& p) {
  const double w = p.page.columns / p.kind.dpi + 1, h = p.page.rows / p.kind.dpi + 1;
  std::ostringstream s;
  s << Marker("start") << "@open " << p.drawing << "\n" << Marker("open") << "JACTIVE\n" << Marker("JACTIVE")
    << "JADESKEW\n" << Marker("JADESKEW") << "@setvar FILEDIA 0\n@setvar CMDDIA 0\nJSAVE\n"
    << p.image << "\nY\n" << Marker("save")
    << "JCONVRT\n-1,-1\n" << w << "," << h << "\n\nL\nO\nN\nN\nN\nN\nN\n\n0\nN\n"
    << Marker("JCONVRT") << "@save " << p.folder << "/vectors.dxf\n" << Marker("saved")
    << "@save " << p.folder << "/vectors_again.dxf\n" << Marker("end");
  return s.str();
}

struct HostRun {
  double seconds[kStepCount] = {};
  double startMiB = 0, openMiB = 0, activeMiB = 0;
  // Write calls of the drawing's save after JCONVRT (with the changed image's TIFF) and of the
  // same drawing saved again (the DXF alone).
  std::uint64_t saveWrites = 0, dxfWrites = 0;
  std::map<std::string, std::string> hashes;
  bool ok = false;
};

// One run of the script on a fresh copy of the page (the script saves the image over its file).
HostRun RunHost(const Prepared& p) {
  HostRun run;
  const std::string script = p.folder + "/steps.jvs";
  std::ofstream(script) << ScriptText(p);
  std::filesystem::copy_file(p.tiff, p.image, std::filesystem::copy_options::overwrite_existing);
  std::map<std::string, double> at;
  std::uint64_t writesBefore = 0;
  int status = 0;
  const bool ended = host_markers::RunScript(script, [&](const std::string& name, pid_t child) {
    at[name] = host_markers::ThreadSeconds(child);
    if (name == "start") run.startMiB = host_markers::ResidentMiB(child);
    if (name == "open") run.openMiB = host_markers::ResidentMiB(child);
    if (name == "JACTIVE") run.activeMiB = host_markers::ResidentMiB(child);
    if (name == "save") run.hashes["image saved"] = FileHash(p.image);
    if (name == "JCONVRT") writesBefore = host_markers::WriteCalls(child);
    if (name == "saved") {
      run.saveWrites = host_markers::WriteCalls(child) - writesBefore;
      writesBefore = host_markers::WriteCalls(child);
    }
    if (name == "end") {
      run.dxfWrites = host_markers::WriteCalls(child) - writesBefore;
      run.hashes["vectors.dxf"] = FileHash(p.folder + "/vectors.dxf");
      run.hashes["image after JCONVRT"] = FileHash(p.image);
    }
  }, &status);
  const char* bounds[] = {"open", "JACTIVE", "JADESKEW", "save", "JCONVRT"};
  run.ok = ended && at.size() == 8;
  for (int i = 0; i < kStepCount && run.ok; ++i) run.seconds[i] = at[bounds[i + 1]] - at[bounds[i]];
  if (!run.ok) std::fprintf(stderr, "jovhost failed on page %s (status %d)\n", p.kind.name.c_str(), status);
  return run;
}

// ---- the peers ----

double ThreadClock() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

double LibtiffDecode(const Prepared& p) {
  const double start = ThreadClock();
  TIFF* tiff = TIFFOpen(p.tiff.c_str(), "r");
  if (tiff == nullptr) return kInfinity;
  std::uint32_t rows = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rows);
  std::vector<unsigned char> row(std::size_t(TIFFScanlineSize(tiff)));
  for (std::uint32_t r = 0; r < rows; ++r) TIFFReadScanline(tiff, row.data(), r);
  TIFFClose(tiff);
  return ThreadClock() - start;
}

double LeptonicaDeskew(const Prepared& p) {
  PIX* page = pixRead(p.pbm.c_str());
  if (page == nullptr) return kInfinity;
  const double start = ThreadClock();
  PIX* straight = pixDeskew(page, 0);
  const double seconds = ThreadClock() - start;
  pixDestroy(&straight);
  pixDestroy(&page);
  return seconds;
}

double LibtiffWrite(const Prepared& p) {
  const double start = ThreadClock();
  const bool written = packed_page::WriteTiffG4(p.folder + "/libtiff.tif", p.page, p.kind.dpi);
  return written ? ThreadClock() - start : kInfinity;
}

double Potrace(const Prepared& p) {
  const std::string output = p.folder + "/potrace.dxf";
  const pid_t child = fork();
  if (child == 0) {
    execlp("potrace", "potrace", "-b", "dxf", "-o", output.c_str(), p.pbm.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return kInfinity;
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double Slope(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = double(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double lx = std::log(x[i]), ly = std::log(y[i]);
    sx += lx, sy += ly, sxx += lx * lx, sxy += lx * ly;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

}  // namespace

int main(int argc, char** argv) {
  setMsgSeverity(L_SEVERITY_NONE);
  TIFFSetWarningHandler(nullptr);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::vector<BenchPage> chosen;
  for (const BenchPage& kind : AllPages()) {
    bool wanted = argc <= 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || kind.name == argv[i];
    if (wanted) chosen.push_back(kind);
  }
  for (const BenchPage& kind : ScanPages()) {
    bool wanted = false;
    for (int i = 2; i < argc; ++i) wanted = wanted || kind.name == argv[i] || std::string(argv[i]) == "real";
    if (wanted) chosen.push_back(kind);
  }
  const packed_page::Page esize = packed_page::ReadPbm(shared_pages::Folder() + "/esize.pbm");
  const packed_page::Page letter = packed_page::ReadPbm(shared_pages::Folder() + "/letter.pbm");
  std::vector<Prepared> pages;
  for (const BenchPage& kind : chosen) pages.push_back(Prepare(kind, esize, letter));

  const std::size_t count = pages.size();
  std::vector<std::array<double, kStepCount>> ours(count), peer(count);
  std::vector<double> startMiB(count, kInfinity), openMiB(count, kInfinity), activeMiB(count, kInfinity);
  std::vector<HostRun> first(count);
  std::vector<std::uint64_t> saveWrites(count, ~std::uint64_t(0)), dxfWrites(count, ~std::uint64_t(0));
  for (auto& row : ours) row.fill(kInfinity);
  for (auto& row : peer) row.fill(kInfinity);
  bool failed = false;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < count; ++i) {
      const Prepared& p = pages[i];
      const HostRun run = RunHost(p);
      if (!run.ok) {
        failed = true;
        continue;
      }
      if (round == 0) first[i] = run;
      for (const auto& [file, hash] : run.hashes)
        if (first[i].hashes[file] != hash)
          std::fprintf(stderr, "page %s: %s differs between rounds\n", p.kind.name.c_str(), file.c_str());
      const double theirs[kStepCount] = {LibtiffDecode(p), LeptonicaDeskew(p), LibtiffWrite(p), Potrace(p)};
      for (int s = 0; s < kStepCount; ++s) {
        ours[i][s] = std::min(ours[i][s], run.seconds[s]);
        peer[i][s] = std::min(peer[i][s], theirs[s]);
      }
      saveWrites[i] = std::min(saveWrites[i], run.saveWrites);
      dxfWrites[i] = std::min(dxfWrites[i], run.dxfWrites);
      startMiB[i] = std::min(startMiB[i], run.startMiB);
      openMiB[i] = std::min(openMiB[i], run.openMiB);
      activeMiB[i] = std::min(activeMiB[i], run.activeMiB);
    }
  }

  std::printf("Processor seconds, minimum of %d rounds; ratio = ours / peer\n", rounds);
  std::printf("%-7s %11s %6s  %-9s %9s %9s %7s  %-16s\n", "page", "size", "black", "step", "ours",
              "peer", "ratio", "peer");
  bool deskewMet = true;
  for (std::size_t i = 0; i < count; ++i) {
    const Prepared& p = pages[i];
    for (int s = 0; s < kStepCount; ++s) {
      const double ratio = ours[i][s] / peer[i][s];
      if (s == 1 && !(ratio <= 1.5)) deskewMet = false;
      std::printf("%-7s %5dx%-5d %5.2f%%  %-9s %9.3f %9.3f %7.2f  %-16s\n", p.kind.name.c_str(),
                  p.page.columns, p.page.rows, p.blackPercent, kSteps[s], ours[i][s], peer[i][s],
                  ratio, kPeers[s]);
    }
  }
  // The page held: what jovhost holds after JACTIVE beyond what it held before the drawing
  // opened (the host's image and the engine's picture), against the raw bitmap.
  std::printf("\nMemory: resident MiB of jovhost before the drawing opens, with it open, after JACTIVE\n");
  for (std::size_t i = 0; i < count; ++i) {
    const double raw = double(pages[i].page.packed.size()) / (1 << 20);
    std::printf("%-7s start %6.1f  open %7.1f  active %7.1f  raw %6.1f  held page (active - start) / raw %5.2f\n",
                pages[i].kind.name.c_str(), startMiB[i], openMiB[i], activeMiB[i], raw,
                (activeMiB[i] - startMiB[i]) / raw);
  }
  std::vector<double> pixels;
  std::vector<std::size_t> drawings;
  for (std::size_t i = 0; i < count; ++i)
    if (pages[i].kind.drawing) drawings.push_back(i), pixels.push_back(pages[i].pixels);
  if (drawings.size() >= 2) {
    std::printf("\nExponent of processor time against pixels over the drawing pages:\n");
    for (int s = 0; s < kStepCount; ++s) {
      std::vector<double> a, b;
      for (std::size_t i : drawings) a.push_back(ours[i][s]), b.push_back(peer[i][s]);
      std::printf("  %-9s ours %5.2f   %-16s %5.2f\n", kSteps[s], Slope(pixels, a), kPeers[s],
                  Slope(pixels, b));
    }
  }
  std::printf("\nGoals:\n");
  for (std::size_t i = 0; i < count; ++i) {
    if (pages[i].kind.name != "E") continue;
    std::vector<double> converted;
    for (std::size_t d : drawings) converted.push_back(ours[d][3]);
    const double exponent = drawings.size() >= 2 ? Slope(pixels, converted) : 0;
    const double raw = double(pages[i].page.packed.size()) / (1 << 20);
    std::printf("  JCONVRT exponent %.2f <= 1.05: %s\n", exponent, Verdict(exponent <= 1.05));
    std::vector<double> sheetPixels, sheetSeconds;
    for (const char* name : {"C", "D", "E"})
      for (std::size_t d : drawings)
        if (pages[d].kind.name == name)
          sheetPixels.push_back(pages[d].pixels), sheetSeconds.push_back(ours[d][3]);
    if (sheetPixels.size() == 3) {
      const double quarterToWhole = Slope(sheetPixels, sheetSeconds);
      const double halfToWhole =
          Slope({sheetPixels[1], sheetPixels[2]}, {sheetSeconds[1], sheetSeconds[2]});
      std::printf("  JCONVRT exponent over a quarter, a half and the whole E sheet %.2f <= 1.05: "
                  "%s (half to whole %.2f)\n",
                  quarterToWhole, Verdict(quarterToWhole <= 1.05), halfToWhole);
    }
    std::printf("  JCONVRT on E %.2f x potrace <= 0.45: %s\n", ours[i][3] / peer[i][3],
                Verdict(ours[i][3] / peer[i][3] <= 0.45));
    std::printf("  save of the converted E drawing with the changed image's TIFF: %llu write calls "
                "< 1000: %s (%llu for the DXF alone)\n",
                static_cast<unsigned long long>(saveWrites[i]), Verdict(saveWrites[i] < 1000),
                static_cast<unsigned long long>(dxfWrites[i]));
    std::printf("  first JACTIVE on E %.2f x libtiff decode <= 1.5: %s\n", ours[i][0] / peer[i][0],
                Verdict(ours[i][0] / peer[i][0] <= 1.5));
    const double held = (activeMiB[i] - startMiB[i]) / raw;
    std::printf("  held page on E %.2f x raw <= 1.5: %s\n", held, Verdict(held <= 1.5));
    std::printf("  save on E %.2f x libtiff G4 write <= 1.5: %s\n", ours[i][2] / peer[i][2],
                Verdict(ours[i][2] / peer[i][2] <= 1.5));
  }
  std::printf("  JADESKEW <= 1.5 x pixDeskew on every page: %s\n", Verdict(deskewMet));
  for (std::size_t high = 0; high < count; ++high) {
    if (pages[high].kind.scale != 2) continue;
    for (std::size_t low = 0; low < count; ++low) {
      if (pages[low].kind.scale != 1 || pages[low].kind.scan != pages[high].kind.scan) continue;
      // A page jovhost failed on has no time: its ratio is no figure, met or not.
      if (!std::isfinite(ours[high][3]) || !std::isfinite(ours[low][3])) {
        std::printf("  JCONVRT on %s at 600 dpi against 300 dpi: not measured, jovhost failed\n",
                    pages[low].kind.name.c_str());
        continue;
      }
      const double ratio = ours[high][3] / ours[low][3];
      std::printf("  JCONVRT on %s at 600 dpi %.2f x at 300 dpi <= %.1f: %s\n",
                  pages[low].kind.name.c_str(), ratio, kHighToLowGoal, Verdict(ratio <= kHighToLowGoal));
    }
  }
  std::printf("\nOutput hashes (FNV-1a of each file the script wrote):\n");
  for (std::size_t i = 0; i < count; ++i)
    for (const auto& [file, hash] : first[i].hashes)
      std::printf("  %-7s %-20s %s\n", pages[i].kind.name.c_str(), file.c_str(), hash.c_str());
  return failed ? 1 : 0;
}
