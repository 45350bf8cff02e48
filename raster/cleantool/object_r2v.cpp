#include "raster/cleantool/object_r2v.h"

#include <cstdint>
#include <utility>

#include "raster/cleantool/sc_frame_creator.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/resolution_guard.h"
#include "raster/picture/ogmm.h"
#include "raster/r2vtool/r2v_runs.h"

namespace {

// Frames and vector records hold 16-bit coordinates.
constexpr std::int32_t kLastFrameCoordinate = 0xFFFE;

}  // namespace

int ObjectR2v(TPicture* picture, const scObject* object, int contextValue,
              R2vEntityCallback callback) {
  std::int32_t x0 = object->xmin, y0 = object->ymin, x1 = object->xmax, y1 = object->ymax;
  if (object->orientation != 0) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  // Beyond them the object cannot be vectorised, which is no shortage of memory.
  if (x1 > kLastFrameCoordinate || y1 > kLastFrameCoordinate) return kR2vNothing;
  auto* request =
      static_cast<ObjectR2vRequest*>(JOV_callocOGMMBlock(1, sizeof(ObjectR2vRequest)));
  if (request == nullptr) {
    Err_Log("objectr2v", 90, kErrFatal, kErrCodeNoMemory, "ZiZivizeDavidod - Insufficient memory",
            nullptr, 0);
    return kR2vNoMemory;
  }
  const auto resolution =
      std::int16_t(std::int32_t(GuardedResolution(double(picture->columnDpi))));
  request->first_column = x0;
  request->last_column = x1;
  request->first_row = y0;
  request->last_row = y1;
  request->object_count = 1;
  request->resolution = double(resolution);
  request->prepared_frame = scFrameCreator(picture, x0, y0, x1, y1, object->mass, object->seedColumn);
  if (request->prepared_frame == nullptr) {
    JOV_freeOGMMBlock(request);
    return 0;
  }
  const geoPolyline noRectify{};
  // The run takes the request over and gives it back to the pooled heap itself.
  return rastCadR2vObjects(request, 10.0, 0, 10.0, 0, 1, 0, callback, &noRectify, 0, 0, 0,
                           contextValue, resolution);
}
