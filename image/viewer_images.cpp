/*
 * Attaches image files at the drawing's origin in the current image record's colour. The viewer's
 * images go one by one through the same call as a single named file, on that record's layer.
 */
#include "image/viewer_images.h"

#include <string>

#include "frame/command_outcome.h"
#include "frame/image_record.h"
#include "image/image_attachment.h"
#include "image/jov_registry.h"

int IsmAttachFileOnLayer(const wchar_t* fileName, const wchar_t* layerName) {
  ZcDbObjectId entity;
  return IsmAttachImageFile(fileName, 1, entity, 0, 0, layerName, CurrentImageRecord->imageColor);
}

int IsmAttachViewerImages() {
  CJovRegistryFileViewer viewer;
  if (!viewer.open()) return 0;
  int firstRead = 0;
  std::wstring file;
  for (int n = 1; n <= 99; ++n) {
    const int read = viewer.takeImage(n, file);
    if (n == 1) firstRead = read;
    // A name that was read but is too short also ends the run; when it is the first one, the
    // result is still 1.
    if (!read || file.size() < 4) break;
    // An image that cannot be attached is said so, and the others still come.
    if (!IsmAttachFileOnLayer(file.c_str(), CurrentImageRecord->imageLayerName)) NoteCommandFailure();
  }
  return firstRead;
}
