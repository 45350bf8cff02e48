// The sanitizers make the test programs several times slower. The few tests that repeat one path
// over a long series (each allocation failed in turn, every format into every other, whole
// drawing sheets) run a fixed sample of the series there; the plain run always runs all of it.
// The sample still passes through every kind of step (every reader, every writer, failures early
// and late in a run), and the sanitizers look at the code a step runs, not at how many steps.
#pragma once

#include <cstdint>

#if defined(JOV_SANITIZE)
inline constexpr bool kSanitizedRun = true;
#else
inline constexpr bool kSanitizedRun = false;
#endif

// Whether step `step` of a series runs: always in the plain run; under the sanitizers every
// fourth one (`step` % 4 == 0).
inline bool InSanitizerSample(std::uint64_t step) { return !kSanitizedRun || step % 4 == 0; }

// Whether the `n`th allocation (from 1) of a run is failed: every one in the plain run; under the
// sanitizers the first 16 (the set-up of a run, each a different path) and then every fourth.
inline bool FailsAllocationInSample(std::uint64_t n) { return n <= 16 || InSanitizerSample(n); }
