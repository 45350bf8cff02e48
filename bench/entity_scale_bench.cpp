// How the plug-in's steps grow with the drawing: jovhost runs one script on drawings that hold
// 10,000, 50,000 and 100,000 lines beside a 400-dpi page (a centred 3,400 x 4,400 crop of the
// shared E-size drawing) and times each step: the DXF open, JACTIVE, a JERASE window, JCONVRT of
// a small window and the JUNDO after it, the JSON and DXF saves, JBURN of every entity keeping the
// vectors and JBURN again not keeping them, and after closing the drawing, the JSON open.
// The raster steps (JERASE, JUNDO after the conversion) touch a fixed part of the page and must
// not grow with the drawing: the largest drawing within 2 x of the smallest. The others touch
// every entity once and must grow linearly: within 12 x for ten times the entities.
//
// Times are jovhost's processor time between script markers (bench/host_markers.h); the sizes
// are interleaved round by round and each figure is the minimum over the rounds.
//
// Usage: entity_scale_bench [ROUNDS (3)] [ENTITIES...]   (default 10000 50000 100000)
// Prints per step the seconds at each size, the ratios to the smallest, the goals, and a hash of
// every file the script wrote (the same hashes before and after a change show that the output did
// not change).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
constexpr int kColumns = 3400, kRows = 4400;
constexpr double kDpi = 400;

struct Step {
  const char* marker;  // the marker that ends the step
  const char* name;
  bool raster;  // independent of the entity count
};

// In script order; each step runs from the marker before it.
const Step kSteps[] = {{"open", "DXF open", false},
                       {"JACTIVE", "JACTIVE", true},
                       {"JERASE", "JERASE window", true},
                       {"JCONVRT", "JCONVRT window", true},
                       {"JUNDO", "JUNDO of JCONVRT", true},
                       {"jsonsave", "JSON save", false},
                       {"dxfsave", "DXF save", false},
                       {"burnkeep", "JBURN keep", false},
                       {"burn", "JBURN not keep", false},
                       {"close", "close", false},
                       {"jsonopen", "JSON open", false}};
constexpr int kStepCount = int(sizeof kSteps / sizeof kSteps[0]);

struct Drawing {
  int entities = 0;
  std::string folder, drawing, image, tiff;
};

// The page at one drawing unit (inch) per kDpi pixels, lower-left corner at the origin, and
// `entities` short lines spread over it on a grid.
std::string DrawingText(int entities) {
  std::ostringstream d;
  d.precision(17);
  d << "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n1\n  0\nENDSEC\n"
    << "  0\nSECTION\n  2\nENTITIES\n  0\nIMAGE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\n"
    << "AcDbRasterImage\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n" << 1.0 / kDpi << "\n 21\n0.0\n"
    << " 31\n0.0\n 12\n0.0\n 22\n" << 1.0 / kDpi << "\n 32\n0.0\n 13\n" << kColumns << ".0\n 23\n"
    << kRows << ".0\n340\n31\n 70\n3\n280\n0\n";
  const double width = kColumns / kDpi, height = kRows / kDpi;
  const int across = 200;
  for (int i = 0; i < entities; ++i) {
    const double x = width * (i % across + 0.25) / across;
    const double y = height * ((i / across) % 250 + 0.5) / 250;
    d << "  0\nLINE\n  5\n" << std::hex << std::uppercase << 0x100 + i << std::dec
      << "\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n" << x << "\n 20\n" << y << "\n 30\n0.0\n"
      << " 11\n" << x + 0.02 << "\n 21\n" << y + 0.01 << "\n 31\n0.0\n";
  }
  d << "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n  0\nIMAGEDEF\n  5\n31\n100\nAcDbRasterImageDef\n"
    << "  1\npage.tif\n 10\n" << kColumns << ".0\n 20\n" << kRows << ".0\n 11\n" << 25.4 / kDpi
    << "\n 21\n" << 25.4 / kDpi << "\n280\n1\n281\n5\n  0\nENDSEC\n  0\nEOF\n";
  return d.str();
}

Drawing Prepare(int entities, const packed_page::Page& page) {
  Drawing d;
  d.entities = entities;
  d.folder = shared_pages::ScratchFolder() + "/" + std::to_string(entities);
  std::filesystem::create_directories(d.folder);
  d.drawing = d.folder + "/drawing.dxf";
  d.image = d.folder + "/page.tif";
  d.tiff = d.folder + "/page_g4.tif";
  std::ofstream(d.drawing) << DrawingText(entities);
  if (!packed_page::WriteTiffG4(d.tiff, page, kDpi)) {
    std::fprintf(stderr, "cannot write the page in %s\n", d.folder.c_str());
    std::exit(1);
  }
  return d;
}

std::string ScriptText(const Drawing& d) {
  using host_markers::Marker;
  std::ostringstream s;
  s << "@setvar FILEDIA 0\n@setvar CMDDIA 0\n" << Marker("start") << "@open " << d.drawing << "\n"
    << Marker("open") << "JACTIVE\n" << Marker("JACTIVE") << "JERASE\n1,1\n3,3\n\n"
    << Marker("JERASE") << "JCONVRT\n4,4\n6,6\n\nL\nO\nN\nN\nN\nN\nN\n\n0\nN\n"
    << Marker("JCONVRT") << "JUNDO\n" << Marker("JUNDO") << "@save " << d.folder
    << "/saved.json\n" << Marker("jsonsave") << "@save " << d.folder << "/saved.dxf\n"
    << Marker("dxfsave") << "JBURN\n0.01\nY\n" << Marker("burnkeep") << "JBURN\n0.01\nN\n"
    << Marker("burn") << "@save " << d.folder << "/burnt.dxf\n@close\n" << Marker("close")
    << "@open " << d.folder << "/saved.json\n" << Marker("jsonopen") << "@save " << d.folder
    << "/reopened.dxf\n" << Marker("end");
  return s.str();
}

struct Run {
  double seconds[kStepCount] = {};
  std::map<std::string, std::string> hashes;
  bool ok = false;
};

Run RunHost(const Drawing& d) {
  Run run;
  const std::string script = d.folder + "/steps.jvs";
  std::ofstream(script) << ScriptText(d);
  std::filesystem::copy_file(d.tiff, d.image, std::filesystem::copy_options::overwrite_existing);
  std::map<std::string, double> at;
  int status = 0;
  const bool ended = host_markers::RunScript(script, [&](const std::string& name, pid_t child) {
    at[name] = host_markers::ThreadSeconds(child);
  }, &status);
  run.ok = ended && at.size() == std::size_t(kStepCount) + 2;
  if (!run.ok) {
    std::fprintf(stderr, "jovhost failed on %d entities (status %d, %zu markers)\n", d.entities,
                 status, at.size());
    return run;
  }
  const char* before = "start";
  for (int s = 0; s < kStepCount; ++s) {
    run.seconds[s] = at[kSteps[s].marker] - at[before];
    before = kSteps[s].marker;
  }
  for (const char* file : {"saved.json", "saved.dxf", "burnt.dxf", "reopened.dxf", "page.tif"})
    run.hashes[file] = host_markers::FileHash(d.folder + "/" + file);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty()) sizes = {10000, 50000, 100000};
  const packed_page::Page esize = packed_page::ReadPbm(shared_pages::Folder() + "/esize.pbm");
  const packed_page::Page page = packed_page::CentredCrop(esize, kColumns, kRows);
  std::vector<Drawing> drawings;
  for (int entities : sizes) drawings.push_back(Prepare(entities, page));

  const std::size_t count = drawings.size();
  std::vector<std::vector<double>> best(count, std::vector<double>(kStepCount, kInfinity));
  std::vector<Run> first(count);
  bool failed = false;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < count; ++i) {
      const Run run = RunHost(drawings[i]);
      if (!run.ok) {
        failed = true;
        continue;
      }
      if (first[i].hashes.empty()) first[i] = run;
      for (const auto& [file, hash] : run.hashes)
        if (first[i].hashes[file] != hash)
          std::fprintf(stderr, "%d entities: %s differs between rounds\n", drawings[i].entities, file.c_str());
      for (int s = 0; s < kStepCount; ++s) best[i][s] = std::min(best[i][s], run.seconds[s]);
    }
  }

  std::printf("Processor seconds of jovhost, minimum of %d rounds; ratio = this size / %d entities\n",
              rounds, drawings[0].entities);
  std::printf("%-18s", "step");
  for (const Drawing& d : drawings) std::printf(" %9d", d.entities);
  for (std::size_t i = 1; i < count; ++i) std::printf(" %8s", ("/" + std::to_string(drawings[0].entities)).c_str());
  std::printf("  goal\n");
  bool allMet = true;
  for (int s = 0; s < kStepCount; ++s) {
    std::printf("%-18s", kSteps[s].name);
    for (std::size_t i = 0; i < count; ++i) std::printf(" %9.3f", best[i][s]);
    for (std::size_t i = 1; i < count; ++i) std::printf(" %8.2f", best[i][s] / best[0][s]);
    const double ratio = best[count - 1][s] / best[0][s];
    const double growth = double(drawings[count - 1].entities) / drawings[0].entities;
    const double most = kSteps[s].raster ? 2.0 : 1.2 * growth;
    const bool met = ratio <= most;
    allMet = allMet && met;
    std::printf("  <= %.3g: %s\n", most, met ? "met" : "NOT MET");
  }
  std::printf("\nEvery goal: %s\n", allMet ? "met" : "NOT MET");
  std::printf("\nOutput hashes (FNV-1a of each file the script wrote):\n");
  for (std::size_t i = 0; i < count; ++i)
    for (const auto& [file, hash] : first[i].hashes)
      std::printf("  %7d %-14s %s\n", drawings[i].entities, file.c_str(), hash.c_str());
  return failed ? 1 : 0;
}
