#include "image/image_dictionary.h"

#include "frame/database_utilities.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"

ZcDbDictionary* OpenImageDictionary(ZcDb::OpenMode mode, Zcad::ErrorStatus& status) {
  const ZcDbObjectId id = ZcDbRasterImageDef::imageDictionary(WorkingDatabase());
  if (id.isNull()) {
    status = Zcad::eKeyNotFound;
    return nullptr;
  }
  ZcDbDictionary* dictionary = nullptr;
  status = zcdbOpenObject(dictionary, id, mode);
  return status == Zcad::eOk ? dictionary : nullptr;
}
