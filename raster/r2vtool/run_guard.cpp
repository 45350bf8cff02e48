#include "raster/r2vtool/run_guard.h"

#include "raster/cr2vlib/consistency_checks.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/picture/ogmm.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/picture/scratch_heap.h"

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

// Frees what the drivers' clean-up pointers hold and the parameters; answers 27 for a memory
// shortage, else 24.
int FailedRunAnswer(vrRecogParam* param, bool noMemory) {
  VrRunCleanup& c = R2vRunCleanup;
  if (c.pendingObjects != nullptr) VrFreeObjectList(c.pendingObjects);
  if (c.building != nullptr) vrFreeVrDatabaseHandle(c.building);
  if (c.result != nullptr) vrFreeR2vResult(c.result);
  c = {nullptr, nullptr, nullptr};
  // A scan the run left open names records that go with the pool.
  vrEndRecordScan();
  vrFreeVrRecogParam(param);
  return noMemory ? kR2vNoMemory : kR2vError;
}

int GuardedBody(vrRecogParam* param, RunBody body) {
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
    return FailedRunAnswer(param, Err_Last_code() == kErrCodeNoMemory);
  } catch (...) {
    // The post-passes and the entity callback work in standard containers: whatever ends them
    // (in practice a refused allocation) ends the run as a memory shortage, everything freed.
    return FailedRunAnswer(param, true);
  }
}

}  // namespace

int GuardedRun(std::uint8_t kind, RunBody body) {
  RastScratchScope scratch;
  if (!scratch.ok() || JOV_initOGMMPool() == 0) return kR2vNoMemory;
  vrRecogParam* param = vrCreateVrRecogParam(kind);
  const int answer = param != nullptr ? GuardedBody(param, body) : kR2vNoMemory;
  JOV_destroyOGMMPool();
  return answer;
}
