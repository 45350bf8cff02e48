// An image definition that lets the images go before its own picture is loaded or unloaded
// while it is the active definition.
#pragma once

#include "platform/host/database/raster_image.h"

class JcRasterImageDef : public ZcDbRasterImageDef {
 public:
  Zcad::ErrorStatus load(bool modifyDatabase = true) override;
  // Unloads through the host with the database marked modified.
  virtual Zcad::ErrorStatus unloadImage();

 private:
  void releaseWhenActive();
};
