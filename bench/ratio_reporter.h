// The console table of a benchmark run, followed by one line for every pair of benchmarks
// named X_ours... and X_leptonica... (same suffix): our time over Leptonica's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class OursOverLeptonicaReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, ours] : times_) {
      const std::size_t at = name.find("_ours");
      if (at == std::string::npos) continue;
      const std::string rest = name.substr(at + 5);
      const auto found = times_.find(name.substr(0, at) + "_leptonica" + rest);
      if (found == times_.end() || found->second <= 0) continue;
      std::printf("%-40s ours / leptonica = %.4f\n", (name.substr(0, at) + rest).c_str(),
                  ours / found->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

// A benchmark program's main: runs what the command line selects with the reporter above.
inline int RunBenchmarksWithRatios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  OursOverLeptonicaReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
