/*
 * Scales pixel counts to a percent and passes changes to one stored callback, which fixed values
 * reach directly without touching the remembered percents.
 */
#include "raster/r2vtool/r2v_progress.h"

#include <climits>

namespace {

R2vProgressCallback progressCallback = nullptr;
// Outside 0 to 90, so a first 0 still counts as a change.
int lastCadPercent = INT_MAX;
int lastMapPercent = INT_MAX;

void Relay(double done, double total, int& last) {
  if (total == 0 || progressCallback == nullptr) return;
  // The cast truncates: 1 of 200 pixels gives 0, 3 of 200 gives 1.
  const int percent = static_cast<int>(done * 90 / total);
  if (percent == last) return;
  last = percent;
  progressCallback(percent);
}

}  // namespace

void rastSetR2vProgressCallback(R2vProgressCallback callback) { progressCallback = callback; }
R2vProgressCallback rastGetR2vProgressCallback() { return progressCallback; }

void R2vCadProgressRelay(double done, double total) { Relay(done, total, lastCadPercent); }
void R2vMapProgressRelay(double done, double total) { Relay(done, total, lastMapPercent); }

void R2vReportProgress(int percent) {
  if (progressCallback != nullptr) progressCallback(percent);
}
