// The console table of a benchmark run, followed by one line for every pair of benchmarks named
// X_ours... and X_<peer>... (same suffix; the peer is Leptonica or libtiff): the minimum over the
// repetitions of ours and of the peer, and our minimum over the peer's. Machines shared with
// other work make single rounds noisy: run with --benchmark_repetitions=5 (or more) and read the
// minima. A benchmark that reports a "bytes" counter is compared by that counter instead of time.
// A program may name a goal for a pair (by the pair's name as the summary prints it): it is
// printed after the ratio, with "met" or "NOT MET".
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A goal for ours / peer: the ratio must not exceed `most`.
struct RatioGoal {
  double most;
};

class OursOverPeerReporter : public benchmark::ConsoleReporter {
 public:
  explicit OursOverPeerReporter(std::map<std::string, RatioGoal> goals = {})
      : goals_(std::move(goals)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const auto bytes = run.counters.find("bytes");
      const double value = bytes != run.counters.end() ? double(bytes->second)
                                                       : run.GetAdjustedRealTime();
      const auto [at, inserted] = minima_.emplace(run.benchmark_name(), value);
      if (!inserted) at->second = std::min(at->second, value);
      if (bytes != run.counters.end()) inBytes_[run.benchmark_name()] = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-44s %12s %12s %8s\n", "minimum over repetitions", "ours", "peer", "ratio");
    for (const auto& [name, ours] : minima_) {
      const std::size_t at = name.find("_ours");
      if (at == std::string::npos) continue;
      for (const char* peer : {"_leptonica", "_libtiff"}) {
        const auto found = minima_.find(name.substr(0, at) + peer + name.substr(at + 5));
        if (found == minima_.end() || found->second <= 0) continue;
        const bool bytes = inBytes_.count(name) != 0;
        const double scale = bytes ? 1.0 / (1 << 20) : 1.0;
        const std::string pair = name.substr(0, at) + name.substr(at + 5);
        const double ratio = ours / found->second;
        std::printf("%-44s %10.2f%s %10.2f%s %8.3f  (ours / %s)", pair.c_str(), ours * scale,
                    bytes ? "MB" : "  ", found->second * scale, bytes ? "MB" : "  ", ratio,
                    peer + 1);
        if (const auto goal = goals_.find(pair); goal != goals_.end())
          std::printf("  goal <= %g: %s", goal->second.most,
                      ratio <= goal->second.most ? "met" : "NOT MET");
        std::printf("\n");
      }
    }
  }

 private:
  std::map<std::string, RatioGoal> goals_;
  std::map<std::string, double> minima_;
  std::map<std::string, bool> inBytes_;
};

// A benchmark program's main: runs what the command line selects with the reporter above.
inline int RunBenchmarksWithRatios(int argc, char** argv,
                                   std::map<std::string, RatioGoal> goals = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  OursOverPeerReporter reporter(std::move(goals));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
