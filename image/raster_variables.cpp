// The drawing's raster variables: image quality, frame and user scale.
#include "frame/database_utilities.h"
#include "image/definition_services.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

int IsmSetImageQuality(int flag) {
  ZcDbRasterVariables* variables =
      ZcDbRasterVariables::openRasterVariables(ZcDb::kForWrite, WorkingDatabase());
  if (variables == nullptr) {
    zcutPrintf(L"Can't access RasterVariables for write\n");
    zcutPrintf(L"Is ROV.UVO loaded?\n");
    return 0;
  }
  variables->setImageQuality(flag == 1 ? ZcDbRasterVariables::kImageQualityDraft
                                       : ZcDbRasterVariables::kImageQualityHigh);
  variables->close();
  return 1;
}

int IsmReadRasterVariables(int& imageFrame, int& imageQuality, int& userScale) {
  ZcDbRasterVariables* variables =
      ZcDbRasterVariables::openRasterVariables(ZcDb::kForRead, WorkingDatabase());
  if (variables == nullptr) {
    zcutPrintf(L"Can't access RasterVariables\n");
    return 0;
  }
  imageFrame = variables->imageFrame();
  imageQuality = variables->imageQuality();
  userScale = variables->userScale();
  variables->close();
  return 1;
}
