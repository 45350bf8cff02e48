// Opening a drawing of many objects in its JSON form next to the same drawing in DXF: the time
// and the peak memory of each open, for drawings of 100,000, 400,000 and 1,000,000 LINEs, and
// for JSON lists of 100,000 and 400,000 empty objects (refused once read, since an empty object
// is no drawing object; they show the list is read in time linear in its length). Each open
// runs in a child process of its own, so that its peak memory is its own. The JSON open should
// grow linearly and stay within twice the DXF open.
//
// Usage: drawing_open_bench [FOLDER]   (the drawings are written there; default: a temporary folder)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/symbol_tables.h"

namespace fs = std::filesystem;

namespace {

struct OpenFigures {
  double seconds = 0;
  double peakMiB = 0;
  bool opened = false;
};

void AppendLines(ZcDbDatabase& db, int count) {
  ZcDbBlockTableRecord* space = nullptr;
  zcdbOpenObject(space, db.modelSpaceId(), ZcDb::kForWrite);
  for (int i = 0; i < count; ++i) {
    auto* line = new ZcDbLine(ZcGePoint3d(i % 1000, i / 1000, 0), ZcGePoint3d(i % 1000 + 0.5, i / 1000 + 0.25, 0));
    ZcDbObjectId id;
    space->appendZcDbEntity(id, line);
    line->close();
  }
  space->close();
}

// The process's own peak resident memory in MiB, as the kernel keeps it for its address space
// (the rusage maximum would carry over the parent's from before the exec).
double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// The child's part: opens the file and writes whether it opened, how long it took and its peak.
int OpenAndTell(const std::string& path, int answerFd) {
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  const bool opened = OpenDrawingFile(path, error) != nullptr;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double peak = PeakResidentMiB();
  const char answer = opened ? '1' : '0';
  (void)!write(answerFd, &answer, 1);
  (void)!write(answerFd, &seconds, sizeof seconds);
  (void)!write(answerFd, &peak, sizeof peak);
  return 0;
}

// Opens the file in a fresh process of this program and answers its wall time and peak memory.
OpenFigures OpenInChild(const std::string& path) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const std::string fd = std::to_string(pipeEnds[1]);
  char* const arguments[] = {const_cast<char*>("drawing_open_bench"), const_cast<char*>("--open"),
                             const_cast<char*>(path.c_str()), const_cast<char*>(fd.c_str()), nullptr};
  pid_t child = 0;
  const bool spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments, environ) == 0;
  close(pipeEnds[1]);
  OpenFigures figures;
  char opened = '0';
  if (spawned && read(pipeEnds[0], &opened, 1) == 1 && read(pipeEnds[0], &figures.seconds, sizeof figures.seconds) > 0 &&
      read(pipeEnds[0], &figures.peakMiB, sizeof figures.peakMiB) > 0)
    figures.opened = opened == '1';
  close(pipeEnds[0]);
  if (spawned) waitpid(child, nullptr, 0);
  return figures;
}

void Report(const std::string& what, const std::string& path) {
  const OpenFigures f = OpenInChild(path);
  std::printf("%-34s %8.1f MiB file %8.2f s %8.0f MiB peak  %s\n", what.c_str(),
              double(fs::file_size(path)) / (1 << 20), f.seconds, f.peakMiB, f.opened ? "opened" : "refused");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--open") return OpenAndTell(argv[2], std::stoi(argv[3]));
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "drawing_open_bench";
  fs::create_directories(folder);
  for (int lines : {100000, 400000, 1000000}) {
    auto db = std::make_unique<ZcDbDatabase>();
    AppendLines(*db, lines);
    const std::string name = folder / ("lines_" + std::to_string(lines));
    std::string error;
    if (!SaveDrawingFile(*db, name + ".json", error) || !SaveDrawingFile(*db, name + ".dxf", error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    db.reset();
    Report(std::to_string(lines) + " LINEs, JSON", name + ".json");
    Report(std::to_string(lines) + " LINEs, DXF", name + ".dxf");
  }
  for (int objects : {100000, 400000}) {
    const std::string path = folder / ("empty_" + std::to_string(objects) + ".json");
    std::ofstream out(path);
    out << "{\"format\":\"jovrast drawing\",\"version\":1,\"objects\":[";
    for (int i = 0; i < objects; ++i) out << (i ? ",{}" : "{}");
    out << "]}\n";
    out.close();
    Report(std::to_string(objects) + " empty objects, JSON", path);
  }
  return 0;
}
