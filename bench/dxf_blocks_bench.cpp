// Opening a DXF drawing of many block definitions (each a line, each inserted once in model
// space): the time of the host stand-in's DXF reader over 3,000, 12,000 and 24,000 blocks. Each
// block's name is looked up when it is defined and again when it is inserted, so a look-up that
// walks the table makes the whole read grow with the square of the count.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"

namespace {

std::string BlocksDrawing(int blocks) {
  std::ostringstream dxf;
  dxf << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
  for (int i = 0; i < blocks; ++i)
    dxf << "0\nBLOCK\n8\n0\n2\nPART" << i << "\n70\n0\n10\n0\n20\n0\n30\n0\n3\nPART" << i
        << "\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n" << i % 97 + 1 << "\n21\n1\n31\n0\n0\nENDBLK\n8\n0\n";
  dxf << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < blocks; ++i)
    dxf << "0\nINSERT\n8\n0\n2\nPART" << i << "\n10\n" << i % 200 << "\n20\n" << i / 200 << "\n30\n0\n";
  dxf << "0\nENDSEC\n0\nEOF\n";
  return dxf.str();
}

void OpenBlocks(benchmark::State& state) {
  const std::string text = BlocksDrawing(int(state.range(0)));
  for (auto _ : state) {
    std::istringstream in(text);
    std::string error;
    std::unique_ptr<ZcDbDatabase> drawing = ReadDxfDrawing(in, "blocks.dxf", error);
    if (!drawing) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(drawing.get());
    // Closing the drawing is not part of opening it.
    state.PauseTiming();
    drawing.reset();
    state.ResumeTiming();
  }
  state.counters["blocks"] = double(state.range(0));
}

BENCHMARK(OpenBlocks)->Arg(3000)->Arg(12000)->Arg(24000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
