// Helpers for steps that work on image definitions.
#pragma once

#include "platform/host/database/raster_image.h"

// The definitions' notifications to their entities are off while a step rebuilds definition
// objects, and on again however the step ends.
class DefinitionNotificationsOff {
 public:
  DefinitionNotificationsOff() { ZcDbRasterImageDefReactor::setEnable(false); }
  ~DefinitionNotificationsOff() { ZcDbRasterImageDefReactor::setEnable(true); }
  DefinitionNotificationsOff(const DefinitionNotificationsOff&) = delete;
  DefinitionNotificationsOff& operator=(const DefinitionNotificationsOff&) = delete;
};

// Opening a definition's image may take the file's resolution; the definition (open for
// write) keeps the one it had.
inline void RestoreResolution(ZcDbRasterImageDef* definition, const ZcGeVector2d& resolution) {
  if (definition->resolutionMMPerPixel().x != resolution.x)
    definition->setResolutionMMPerPixel(resolution);
}
