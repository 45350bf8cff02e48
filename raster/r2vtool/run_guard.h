// The guard of one run: while it lives, an error the recognition library logs at level 4 or
// above (and an abort) ends the run by throwing RunAborted, which only the run itself catches;
// the handlers it found are put back when it ends, whichever way.
#pragma once

#include <cstdint>
#include <functional>

#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/recog_param.h"
#include "raster/r2vtool/recognition_drivers.h"

struct RunAborted {};

class RunGuard {
 public:
  RunGuard();
  ~RunGuard();
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

 private:
  ErrHandler previousError_;
  ErrHandler previousAbort_;
};

// A whole run: a counted engine call and the pooled heap held open, the parameters of the kind
// made (27 when they cannot be), the error-site record cleared, then the body inside the guard.
// The body answers the run's answer and frees its result pair; when the library ends the run
// instead, what the drivers' clean-up pointers hold and the parameters are freed and the answer
// is 27 for a memory shortage, else 24.
int GuardedRun(std::uint8_t kind, const std::function<int(vrRecogParam* param)>& body);
