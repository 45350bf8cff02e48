// The guard of one run: while it lives, an error the recognition library logs at level 4 or
// above (and an abort) ends the run by throwing RunAborted, which only the run itself catches;
// the handlers it found are put back when it ends, whichever way.
#pragma once

#include <cstdint>
#include <type_traits>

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

// The body of a run, taken by reference: nothing is allocated to hold it, so a run cannot fail
// before its guard stands.
class RunBody {
 public:
  template <typename Body>
    requires(!std::is_same_v<std::remove_cvref_t<Body>, RunBody>)
  RunBody(Body&& body)  // NOLINT: made from the run's lambda where it is written
      : body_(&body), call_([](void* b, vrRecogParam* param) {
          return (*static_cast<std::remove_reference_t<Body>*>(b))(param);
        }) {}
  int operator()(vrRecogParam* param) const { return call_(body_, param); }

 private:
  void* body_;
  int (*call_)(void*, vrRecogParam*);
};

// A whole run: a counted engine call and the pooled heap held open, the parameters of the kind
// made (27 when they cannot be), the error-site record cleared, then the body inside the guard.
// The body answers the run's answer and frees its result pair; when the library ends the run
// instead, what the drivers' clean-up pointers hold and the parameters are freed and the answer
// is 27 for a memory shortage, else 24. Any other exception out of the body (a refused
// allocation in a post-pass or in the entity callback) ends the run the same way, answering 27.
int GuardedRun(std::uint8_t kind, RunBody body);
