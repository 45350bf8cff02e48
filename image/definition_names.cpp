// Names of definitions and entities, the embedded test and the image-modified flag.
#include <cwchar>

#include "image/definition_services.h"
#include "image/image_dictionary.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"

int IsmDefOfImageEntity(ZcDbObjectId entity, ZcDbObjectId& definition) {
  if (entity.isNull()) return 0;
  ZcDbObject* object = nullptr;
  if (Zcad::ErrorStatus status = zcdbOpenObject(object, entity, ZcDb::kForRead);
      status != Zcad::eOk) {
    zcutPrintf(L"%s\n", zcadErrorStatusText(status));
    return 0;
  }
  auto* image = ZcDbCast<ZcDbRasterImage>(object);
  const ZcDbObjectId found = image != nullptr ? image->imageDefId() : ZcDbObjectId();
  object->close();
  if (found.isNull()) return 0;
  definition = found;
  return 1;
}

std::optional<std::wstring> IsmDefDictionaryName(ZcDbObjectId definition) {
  Zcad::ErrorStatus status;
  ZcDbDictionary* dictionary = OpenImageDictionary(ZcDb::kForRead, status);
  if (dictionary == nullptr) return std::nullopt;
  std::wstring key;
  status = Zcad::ErrorStatus(IsmDictionaryKeyOf(dictionary, definition, key));
  dictionary->close();
  if (status != Zcad::eOk) return std::nullopt;
  return key;
}

std::optional<std::wstring> IsmDictionaryNameOfEntity(ZcDbObjectId entity) {
  ZcDbObjectId definition;
  if (!IsmDefOfImageEntity(entity, definition)) return std::nullopt;
  return IsmDefDictionaryName(definition);
}

std::optional<std::wstring> IsmImageDefFileName(ZcDbObjectId definitionId) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) return std::nullopt;
  const bool embedded = IsmDefIsEmbedded(definition);
  std::wstring active = definition->activeFileName();
  definition->close();
  if (embedded) {
    if (std::optional<std::wstring> key = IsmDefDictionaryName(definitionId)) return key;
  }
  return active;
}

std::optional<std::wstring> IsmImageDefSaveName(ZcDbObjectId definitionId) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) return std::nullopt;
  const std::wstring missing = definition->missingFileName();
  definition->close();
  if (!missing.empty()) return missing;
  return IsmImageDefFileName(definitionId);
}

std::optional<std::wstring> IsmImageFileNameOfEntity(ZcDbObjectId entity) {
  ZcDbObjectId definition;
  if (!IsmDefOfImageEntity(entity, definition)) return std::nullopt;
  return IsmImageDefFileName(definition);
}

int IsmEntityFileName(ZcDbObjectId entity, std::wstring& fileName) {
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, entity, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L" Can't open image\n");
    return 0;
  }
  const ZcDbObjectId definitionId = image->imageDefId();
  image->close();
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  fileName = definition->activeFileName();
  definition->close();
  return 1;
}

bool IsmDefIsEmbedded(const ZcDbRasterImageDef* definition) {
  if (definition == nullptr) return false;
  return definition->isEmbedded() || std::wcscmp(definition->sourceFileName(), L"Embedded") == 0;
}

int IsmDefIdIsEmbedded(ZcDbObjectId definitionId, bool& embedded) {
  ZcDbRasterImageDef* definition = nullptr;
  if (Zcad::ErrorStatus status = zcdbOpenObject(definition, definitionId, ZcDb::kForRead);
      status != Zcad::eOk) {
    zcutPrintf(L"%s\n", zcadErrorStatusText(status));
    return 0;
  }
  embedded = IsmDefIsEmbedded(definition);
  definition->close();
  return 1;
}

int IsmEntityIsEmbedded(ZcDbObjectId entity, bool& embedded) {
  ZcDbObjectId definition;
  if (!IsmDefOfImageEntity(entity, definition)) return 0;
  return IsmDefIdIsEmbedded(definition, embedded);
}

int IsmDefIsModified(ZcDbObjectId definitionId, int& modified) {
  ZcDbRasterImageDef* definition = nullptr;
  if (Zcad::ErrorStatus status = zcdbOpenObject(definition, definitionId, ZcDb::kForRead);
      status != Zcad::eOk) {
    zcutPrintf(L"  Can't open image def: %s\n", zcadErrorStatusText(status));
    return 0;
  }
  modified = definition->imageModified() ? 1 : 0;
  definition->close();
  return 1;
}

namespace {
int SetModified(ZcDbObjectId definitionId, int modified, bool update) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForWrite) != Zcad::eOk) return 0;
  definition->setImageModified(modified == 1);
  if (update) definition->updateEntities();
  definition->close();
  return 1;
}
}  // namespace

int IsmSetDefModified(ZcDbObjectId definition, int modified) {
  return SetModified(definition, modified, false);
}

int IsmSetDefModifiedAndUpdate(ZcDbObjectId definition, int modified) {
  return SetModified(definition, modified, true);
}
