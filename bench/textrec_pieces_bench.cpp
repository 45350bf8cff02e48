// The piece finding of text recognition at page scale: joining 6,400, 27,000 and 55,000 pieces
// of text lines (letters with bits cut off them, as a ragged scan leaves them), and the peak
// memory of finding and joining the pieces of the whole E-size page with ragged edges.
//
//   textrec_pieces_bench [benchmark options]
//
// The peak is measured in a child process of its own, so that what earlier benchmarks held does
// not hide it: its largest resident size less the size it started from.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/shared_pages.h"
#include "raster/picture/scratch_heap.h"
#include "raster/textrec/ragged_edges.h"
#include "raster/textrec/text_characters.h"
#include "raster/textrec/text_pieces.h"

namespace {

// A rectangle of runs as one piece.
TextChar* Block(int x, int y, int width, int height) {
  std::vector<TextRun> runs;
  for (int row = y; row < y + height; ++row) runs.push_back({row, x, x + width - 1});
  return textMakeCharacter(runs.data(), std::uint32_t(runs.size()));
}

// Lines of letters 14 x 20 px, 18 px apart, lines 32 px apart; every third letter has a bit of
// 3 x 3 px cut off its foot beside it.
TextChar* LinesOfPieces(int count) {
  TextChar* head = nullptr;
  TextChar** tail = &head;
  const auto add = [&](TextChar* c) {
    *tail = c;
    tail = &c->next;
  };
  constexpr int kPerLine = 400;
  for (int made = 0, letter = 0; made < count; ++letter) {
    const int x = 10 + (letter % kPerLine) * 18, y = 10 + (letter / kPerLine) * 32;
    add(Block(x, y, 14, 20));
    ++made;
    if (letter % 3 == 0 && made < count) {
      add(Block(x + 15, y + 18, 3, 3));
      ++made;
    }
  }
  return head;
}

void BM_JoinPieces(benchmark::State& state) {
  const int count = int(state.range(0));
  int joined = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TextChar* list = LinesOfPieces(count);
    state.ResumeTiming();
    if (textJoinPieces(&list, 2, 200, true) == 0) state.SkipWithError("out of memory");
    state.PauseTiming();
    joined = 0;
    for (TextChar* c = list; c != nullptr; c = c->next) ++joined;
    textFreeCharacters(list);
    state.ResumeTiming();
  }
  state.counters["pieces"] = count;
  state.counters["characters"] = joined;
}
BENCHMARK(BM_JoinPieces)->Arg(6400)->Arg(27000)->Arg(55000)->Unit(benchmark::kMillisecond);

std::uint64_t ResidentBytes() {
  long pages = 0, resident = 0;
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return 0;
  if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(file);
  return std::uint64_t(resident) * std::uint64_t(sysconf(_SC_PAGESIZE));
}

// Flips black the white pixels beside black ones and white the black ones beside white ones, at
// random (one in four), with a fixed seed: the ragged edges of a poor scan.
TPicture* RaggedCopy(PIX* clean) {
  PIX* grown = pixDilateBrick(nullptr, clean, 3, 3);
  PIX* shrunk = pixErodeBrick(nullptr, clean, 3, 3);
  PIX* outer = pixSubtract(nullptr, grown, clean);
  PIX* inner = pixSubtract(nullptr, clean, shrunk);
  PIX* noise = pixCreateTemplate(clean);
  l_uint32* words = pixGetData(noise);
  const std::size_t count = std::size_t(pixGetWpl(noise)) * std::size_t(pixGetHeight(noise));
  std::uint64_t state = 88172645463325252ull;
  const auto next = [&state] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return std::uint32_t(state >> 16);
  };
  for (std::size_t i = 0; i < count; ++i) words[i] = next() & next();
  pixAnd(outer, outer, noise);
  pixAnd(inner, inner, noise);
  PIX* ragged = pixOr(nullptr, clean, outer);
  pixSubtract(ragged, ragged, inner);
  TPicture* picture = shared_pages::PictureOf(ragged);
  for (PIX* pix : {grown, shrunk, outer, inner, noise, ragged}) pixDestroy(&pix);
  return picture;
}

// The pieces of the whole ragged E-size page found and joined as text recognition does before
// it classifies them; the peak in a child process.
void BM_RaggedPagePieces(benchmark::State& state) {
  TPicture* page = RaggedCopy(shared_pages::Esize().pix);
  std::uint64_t peak = 0, characters = 0;
  for (auto _ : state) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(pipe_ends[0]);
      RastScratchScope scope;
      const std::uint64_t start = ResidentBytes();
      TPicture* picture = CopyTPicture(page);
      bool ragged = false;
      std::vector<TextBridge> bridges;
      TextChar* list = nullptr;
      std::uint64_t found[2] = {0, 0};
      if (picture != nullptr && textSmoothRaggedEdges(picture, &ragged, &bridges) != 0 &&
          textFindCharacters(picture, &list) != 0 && textJoinPieces(&list, 2, 200, ragged) != 0 &&
          textJoinAcrossBridges(&list, bridges, 2, 200) != 0 &&
          (!ragged || textJoinAcrossGaps(&list, 2, 200) != 0)) {
        for (TextChar* c = list; c != nullptr; c = c->next) ++found[1];
      }
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      found[0] = std::uint64_t(usage.ru_maxrss) * 1024 - start;
      if (write(pipe_ends[1], found, sizeof found) != sizeof found) _exit(1);
      _exit(0);
    }
    close(pipe_ends[1]);
    std::uint64_t found[2] = {0, 0};
    const bool read_all = read(pipe_ends[0], found, sizeof found) == sizeof found;
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!read_all || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the child failed");
      break;
    }
    peak = found[0];
    characters = found[1];
  }
  FreeTPicture(page);
  state.counters["peak_MB"] = double(peak) / 1e6;
  state.counters["characters"] = double(characters);
}
BENCHMARK(BM_RaggedPagePieces)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
