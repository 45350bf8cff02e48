#include "raster/r2vtool/run_guard.h"

#include "raster/cr2vlib/consistency_checks.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/picture/ogmm.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/scratch_heap.h"

namespace {

[[noreturn]] void EndRun(int, const char*, const void*, int) { throw RunAborted{}; }

}  // namespace

RunGuard::RunGuard()
    : previousError_(Err_Set_handler(EndRun)), previousAbort_(Err_Set_abort_handler(EndRun)) {
  Err_Clear_last_code();
}

RunGuard::~RunGuard() {
  Err_Set_handler(previousError_);
  Err_Set_abort_handler(previousAbort_);
}

namespace {

int FailedRunAnswer(vrRecogParam* param) {
  VrRunCleanup& c = R2vRunCleanup;
  if (c.pendingObjects != nullptr) VrFreeObjectList(c.pendingObjects);
  if (c.building != nullptr) vrFreeVrDatabaseHandle(c.building);
  if (c.result != nullptr) vrFreeR2vResult(c.result);
  c = {nullptr, nullptr, nullptr};
  vrFreeVrRecogParam(param);
  return Err_Last_code() == kErrCodeNoMemory ? kR2vNoMemory : kR2vError;
}

int GuardedBody(vrRecogParam* param, const std::function<int(vrRecogParam*)>& body) {
  try {
    RunGuard guard;
    VrClearErrorSite();
    // The read number and the visit marks must not carry over from an earlier run: where the
    // number wraps decides which records a read passes over, so a page would convert
    // differently every time it is converted again.
    Reset_locational_reads();
    const int answer = body(param);
    R2vRunCleanup = {nullptr, nullptr, nullptr};
    vrFreeVrRecogParam(param);
    return answer;
  } catch (const RunAborted&) {
    return FailedRunAnswer(param);
  }
}

}  // namespace

int GuardedRun(std::uint8_t kind, const std::function<int(vrRecogParam* param)>& body) {
  RastScratchScope scratch;
  if (!scratch.ok() || JOV_initOGMMPool() == 0) return kR2vNoMemory;
  vrRecogParam* param = vrCreateVrRecogParam(kind);
  const int answer = param != nullptr ? GuardedBody(param, body) : kR2vNoMemory;
  JOV_destroyOGMMPool();
  return answer;
}
