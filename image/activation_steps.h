// Making an attached image editable: the active image's transform, pick definition and reactor,
// an engine raster of the same size filled from the host image, and the display callbacks that
// paste every later engine change back into the host image. Also the small services that other
// commands call on the active image.
#pragma once

#include "platform/host/database/object_id.h"

// 1 when message boxes and list dialogs are used (host above version 11 and dialogs on); stores
// the dialog mode in DialogSwitches.
int IsmDialogFlag();

int IsmActivateImage(int dialog);
int IsmInitializeImageState(int dialog, double& dpiX, double& dpiY, double& width,
                            double& height);
// Opens a slot when needed and creates the engine raster; the y resolution is not used (the
// engine raster has one resolution).
int IsmCreateEngineRaster(double dpiX, double dpiY, double width, double height,
                          const double insertion[2]);
int IsmImageIsClipped(int& clipped);
void IsmWarnClippedImage();
int IsmCopyPixelsToEngine();
int IsmActivateAttachedImage(int dialog, ZcDbObjectId entity, int refuseColor);
int IsmOfferColorOperations(int dialog, ZcDbObjectId entity, int refuse);
// Asks the host to regenerate the active image entity.
int IsmUpdateImageEntity();
// Error kinds 1 to 3 show main prompt 783, 4 main prompt 784, 5 and 7 to 9 main prompt 785.
void IsmReportError(int kind, const char* functionName, int dialog);
int IsmImageChangedSize(double height, double width);
int IsmModifyImageEntity(const double origin[2], double scaleX, double scaleY, double angle);
int IsmRefreshActiveImageDef();
int IsmRefreshAndRedraw();
int IsmDrawingIsOpen();
int IsmImageDefSize(ZcDbObjectId definition, double& width, double& height);
