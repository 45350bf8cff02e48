#include "raster/cleantool/sc_frame_creator.h"

#include "raster/cleantool/object_lifting.h"
#include "raster/cr2vlib/error_log.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrframcr";
constexpr const char* kNoMemory = "scFrameCreator - Insufficient memory";

}  // namespace

VrFrame* scFrameCreator(TPicture* picture, int firstColumn, int firstRow, int lastColumn,
                        int lastRow, int tag, int seedColumn) {
  VrRaster* raster = nullptr;
  if (firstRow >= 0 && firstColumn >= 0 && lastRow >= firstRow && lastColumn >= firstColumn &&
      lastRow - firstRow < 0xFFFF && lastColumn < 0xFFFF) {
    raster = VrRasterCreate(lastRow - firstRow + 1, lastColumn + 1);
  }
  if (raster == nullptr) {
    Err_Log(kSource, 328, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
    return nullptr;
  }
  const PickWindow box{firstColumn, firstRow, lastColumn, lastRow};
  const PickSeedPoint seed{seedColumn, firstRow};
  const PickSeeds seeds{box, 1, &seed};
  if (!PickAndMoveObject(picture, nullptr, &box, &seeds, raster, firstRow, 1)) {
    VrRasterFree(raster);
    Err_Log(kSource, 333, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
    return nullptr;
  }
  VrFrame* frame = VrFrameFromRaster(raster, tag, firstColumn, lastColumn, firstRow, lastRow,
                                     kNoMemory, 298);
  VrRasterFree(raster);
  return frame;
}
