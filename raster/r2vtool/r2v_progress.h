// Progress of the runs: recognition reports 0 to 90 by the share of pixels done, the post-passes
// report fixed values up to 100. Each run kind remembers the percent it reported last, for the
// life of the process, and reports a percent only when it differs from that.
#pragma once

#include "raster/r2vtool/r2v_callbacks.h"

// The relays the recognition drivers call with (pixels done, pixels in total).
void R2vCadProgressRelay(double done, double total);
void R2vMapProgressRelay(double done, double total);
// A fixed value of a post-pass, passed straight to the callback.
void R2vReportProgress(int percent);
