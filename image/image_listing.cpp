#include "image/image_listing.h"

#include <cmath>
#include <numbers>

#include "frame/database_utilities.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "image/definition_entities.h"
#include "image/definition_services.h"
#include "image/image_activation.h"
#include "image/image_dictionary.h"
#include "image/image_placement.h"
#include "image/ism_state.h"
#include "image/pixel_size.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "raster/picture/geometry/geo_lines.h"

namespace {
void PrintLine(const std::wstring& text) { zcutPrintf(L"%s\n", text.c_str()); }

int OrganizationPrompt(int organization) {
  switch (organization) {
    case 0: return prompt::kOrganizationBitonal;
    case 1: return prompt::kOrganizationPalette;
    case 2: return prompt::kOrganizationGrey;
    case 7:
    case 8: return prompt::kOrganizationRgb;
    default: return prompt::kOrganizationOther;
  }
}

// Rotation of the entity's u vector, 0 to 2 pi.
double RotationDegrees(const ZcGeVector3d& u) {
  const geoPoint origin{0, 0}, direction{u.x, u.y};
  return geoDirectionAngle(&origin, &direction) * 180 / std::numbers::pi;
}

void ListEntity(const ZcDbRasterImageDef* definition, ZcDbObjectId entityId) {
  ZcDbRasterImage* entity = nullptr;
  if (zcdbOpenObject(entity, entityId, ZcDb::kForRead) != Zcad::eOk) return;
  if (definition->resolutionUnits() != ZcDbRasterImageDef::kNone) {
    const ZcDbDatabase* database = WorkingDatabase();
    PrintLine(FormatPrompt(
        prompt::kListUnits,
        {UnitName(database != nullptr ? database->insunits() : 0), entity->scale().x}));
  } else {
    PrintLine(FormatPrompt(prompt::kListUnits, {L"Unitless", definition->size().x}));
  }
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  entity->getOrientation(origin, u, v);
  PrintLine(FormatPrompt(prompt::kListRotation, {RotationDegrees(u)}));
  const ZcGeVector2d size = definition->size();
  PrintLine(FormatPrompt(prompt::kListSize, {PixelSide(size.x), PixelSide(size.y)}));
  PrintImageExtents();
  ZcDbExtents extents;
  entity->getGeomExtents(extents);
  entity->close();
  PrintLine(FormatPrompt(prompt::kListExtents, {extents.minPoint.x, extents.minPoint.y,
                                                extents.maxPoint.x, extents.maxPoint.y}));
}

void ListDefinition(const ZcDbRasterImageDef* definition, const wchar_t* key) {
  zcutPrintf(L"------------------------------------------------------\n");
  if (definition->activeFileName()[0] != 0)
    PrintLine(FormatPrompt(prompt::kListActiveFile, {definition->activeFileName()}));
  PrintLine(FormatPrompt(prompt::kListSourceFile, {definition->sourceFileName()}));
  if (!definition->isLoaded()) return;
  if (definition->entityCount() == 0) {
    zcutPrintf(L"\n");
    return;
  }
  zcutPrintf(L"%s", FormatPrompt(prompt::kListImageName, {key}).c_str());
  if (definition->objectId() == GetIsmState().imageDefId())
    zcutPrintf(L"%s", PromptText(prompt::kListActiveMark));
  zcutPrintf(L"\n");
  PrintLine(FormatPrompt(prompt::kListFileType, {definition->fileType()}));
  PrintLine(
      FormatPrompt(prompt::kListModified, {PromptText(definition->imageModified() ? 901 : 902)}));
  PrintLine(FormatPrompt(prompt::kListColourDepth, {definition->colorDepth()}));
  PrintLine(FormatPrompt(prompt::kListOrganization,
                         {PromptText(OrganizationPrompt(definition->organization()))}));
  zcutPrintf(L"\n");
  // A resolution the drawing file gave as 0 or less shows as 0 dpi.
  const double millimeters = definition->resolutionMMPerPixel().x;
  const int dpi = definition->resolutionUnits() != ZcDbRasterImageDef::kNone && millimeters > 0 &&
                          25.4 / millimeters < 2147483647.0
                      ? int(IsmWholeResolution(25.4 / millimeters))
                      : 0;
  PrintLine(FormatPrompt(prompt::kListResolution, {dpi}));
  ZcDbObjectId last;
  if (IsmCountUsableEntities(definition, last) == 0 || last.isNull()) return;
  ListEntity(definition, last);
}
}  // namespace

int IsmListImageDefs() {
  zcutPrintf(L"\n\n");
  Zcad::ErrorStatus status;
  ZcDbDictionary* dictionary = OpenImageDictionary(ZcDb::kForRead, status);
  if (dictionary == nullptr) {
    if (status == Zcad::eKeyNotFound) return 0;
    zcutPrintf(L"%s\n", PromptText(prompt::kImageDictionaryUnreadable));
    return 0;
  }
  const int entries = dictionary->numEntries();
  dictionary->close();
  if (entries == 0) {
    zcutPrintf(L"%s\n", PromptText(prompt::kNoImagesInDrawing));
    return 0;
  }
  ForEachImageDefinition(false, ListDefinition);
  zcutPrintf(L"\n");
  return 1;
}
