#include "image/drawing_startup.h"

#include <cwchar>
#include <iterator>
#include <string>

#include "frame/dcl_dialogs.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "image/engine_wrappers.h"
#include "image/image_attachment.h"
#include "image/release_startup.h"
#include "image/viewer_images.h"

int RasterStartupDone = 0;

namespace {

template <std::size_t N>
void CopyInto(wchar_t (&field)[N], const std::wstring& text) {
  std::swprintf(field, N, L"%ls", text.c_str());
}

}  // namespace

int InitDrawingRasterState(int) {
  if (RasterStartupDone == 0) {
    DefaultUnitsPerInch = DefaultImageRecord.unitsPerInch;
    ResetRasterDefaults();
    LoadDclFile();
    RasterStartupDone = 1;
  }
  CloseAllImages();
  ReditResetFunctions();
  IsmForgetImageState();
  if (IsmAttachViewerImages() != 0) return 1;
  if (CurrentImageRecord->attachDrawingFolderImages != 1) return 1;
  std::wstring name = DefaultImageRecord.fileName;
  std::wstring extension = DefaultImageRecord.inputExtension;
  const int attached = IsmAttachFromDrawingFolder(name, extension, DefaultImageRecord.fileSuffixes);
  CopyInto(DefaultImageRecord.fileName, name);
  CopyInto(DefaultImageRecord.inputExtension, extension);
  return attached;
}
