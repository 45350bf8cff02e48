#include "image/image_choice.h"

#include <cwchar>

#include "frame/command_output.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "image/definition_entities.h"
#include "image/definition_services.h"
#include "image/image_activation.h"
#include "image/image_dictionary.h"
#include "platform/companions/image_list_dialog.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/entity_picking.h"

namespace {
// The list rows carry entity ids as their item data.
std::intptr_t ItemDataOf(ZcDbObjectId id) { return reinterpret_cast<std::intptr_t>(id.stub()); }
ZcDbObjectId IdOfItemData(std::intptr_t data) {
  return ZcDbObjectId(reinterpret_cast<ZcDbStub*>(data));
}

const ZcDbObjectIdArray* CandidatesOf(const CIsmSelectObject& select, int& count) {
  switch (select.mode) {
    case CIsmSelectObject::kBitonal:
      count = select.bitonalCount;
      return &select.bitonalEntities;
    case CIsmSelectObject::kOther:
      count = select.otherCount;
      return &select.otherEntities;
    case CIsmSelectObject::kEither:
      count = select.bitonalCount + select.otherCount;
      return select.bitonalCount == 1 ? &select.bitonalEntities : &select.otherEntities;
    case CIsmSelectObject::kEmbedded:
      count = select.embeddedCount;
      return &select.embeddedEntities;
    default:
      count = 0;
      return nullptr;
  }
}

int PickPromptOf(int mode) {
  switch (mode) {
    case CIsmSelectObject::kBitonal: return prompt::kSelectBitonalImage;
    case CIsmSelectObject::kOther: return prompt::kSelectColourImage;
    case CIsmSelectObject::kEither: return prompt::kSelectAnImage;
    default: return prompt::kSelectEmbeddedImage;
  }
}

bool EntityOfName(const zds_name name, ZcDbObjectId& id) {
  return zcdbGetObjectId(id, name) == Zcad::eOk && !id.isNull();
}

// The one image of the pick-first set, when there is exactly one.
bool PreselectedImage(ZcDbObjectId& entity) {
  resbuf* filter = zcutBuildList(RTDXF0, L"IMAGE", 0);
  zds_name set = {0, 0};
  bool taken = false;
  if (zcedSSGet(L"_I", nullptr, nullptr, filter, set) == RTNORM) {
    std::int32_t length = 0;
    zds_name name;
    ZcDbObjectId id;
    if (zcedSSLength(set, &length) == RTNORM && length == 1 &&
        zcedSSName(set, 0, name) == RTNORM && EntityOfName(name, id)) {
      entity = id;
      taken = true;
    }
    zcedSSFree(set);
  }
  zcutRelRb(filter);
  return taken;
}

void ReportWrongPick() {
  zcutPrintf(L"\n");
  zcutPrintf(L"%s", PromptText(prompt::kWrongImageKind));
}
}  // namespace

int IsmGatherImageCandidates(CIsmSelectObject& select) {
  ForEachImageDefinition(select.loadedOnly != 0,
                         [&](const ZcDbRasterImageDef* definition, const wchar_t*) {
                           ZcDbObjectId last;
                           const int count = IsmCountUsableEntities(definition, last);
                           if (count <= 0) return;
                           if (definition->organization() != 0) {
                             select.otherCount += count;
                             select.otherEntities.append(last);
                             return;
                           }
                           select.bitonalCount += count;
                           select.bitonalEntities.append(last);
                           if (IsmDefIsEmbedded(definition)) {
                             select.embeddedCount += count;
                             select.embeddedEntities.append(last);
                             select.embeddedDefinitions.append(definition->objectId());
                           }
                         });
  return select.bitonalCount + select.otherCount != 0 ? 1 : 0;
}

int IsmSelectImage(CIsmSelectObject& select) {
  if (!IsmGatherImageCandidates(select)) {
    PromptLine(PromptText(prompt::kNoUsableImage));
    return 0;
  }
  int count = 0;
  const ZcDbObjectIdArray* candidates = CandidatesOf(select, count);
  if (candidates == nullptr || count == 0) return 0;
  if (count == 1 && !candidates->isEmpty()) {
    select.chosen = candidates->at(0);
    return 1;
  }
  const wchar_t* prompt = PromptText(PickPromptOf(select.mode));
  if (select.takeAll) return 1;
  if (select.offerList) {
    ZcDbObjectId listed;
    if (!IsmChooseFromList(listed, select.mode, 1)) return 0;
    if (!listed.isNull()) {
      select.chosen = listed;
      return 1;
    }
  }
  zcutPrintf(L"\n");
  for (;;) {
    ZcDbObjectId picked;
    if (!PickEntityOfClass(picked, prompt, IsObjectOf<ZcDbRasterImage>)) return 0;
    int bitonal = 0;
    if (IsmImageIsBitonal(bitonal, picked) && bitonal) {
      select.chosen = picked;
      return 1;
    }
  }
}

ZcDbObjectId IsmSelectedImageDef(const CIsmSelectObject& select) {
  if (select.chosen.isNull()) return ZcDbObjectId();
  ZcDbRasterImage* image = nullptr;
  if (Zcad::ErrorStatus status = zcdbOpenObject(image, select.chosen, ZcDb::kForRead);
      status != Zcad::eOk) {
    zcutPrintf(L"%s", PromptText(prompt::kImageCannotBeOpened));
    zcutPrintf(L"%s", zcadErrorStatusText(status));
    return ZcDbObjectId();
  }
  const ZcDbObjectId definition = image->imageDefId();
  image->close();
  return definition;
}

int IsmChooseFromList(ZcDbObjectId& entity, int kind, int allEntities) {
  ImageListChoiceParams params{};
  params.fillList = IsmFillImageList;
  params.kind = kind;
  params.allEntities = allEntities;
  const PromptLookups lookups{PromptText, DialogPromptText};
  JovColorEntry chooseImage = JovColor28Ordinal(2);
  if (chooseImage == nullptr || chooseImage(nullptr, &params, &lookups) == 0) return 0;
  if (params.noRowTaken == 1) return 1;
  entity = IdOfItemData(params.chosen);
  return 1;
}

int IsmFillImageList(ImageListChoiceParams* params, CompanionListView* list) {
  int rows = 0;
  const int walked = ForEachImageDefinition(
      true, [&](const ZcDbRasterImageDef* definition, const wchar_t* key) {
        const bool bitonal = definition->organization() == 0;
        switch (params->kind) {
          case 1:
            if (!bitonal) return;
            break;
          case 2:
            if (bitonal) return;
            break;
          case 4:
            if (!IsmDefIsEmbedded(definition)) return;
            break;
          default:
            break;
        }
        rows += IsmAddImageListRows(list, definition->objectId(), key, params->allEntities, rows,
                                    bitonal ? 136 : 138);
      });
  if (walked != 1) return 0;
  params->rowCount = rows;
  return 1;
}

int IsmAddImageListRows(CompanionListView* list, ZcDbObjectId definitionId, const wchar_t* key,
                        int allEntities, int first, int bitonalPrompt) {
  // The caller has the definition open for read; a second read open is allowed.
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) return 0;
  const std::wstring active = definition->activeFileName();
  const bool embedded = IsmDefIsEmbedded(definition);
  const std::vector<DefinitionEntity> walked = WalkDefinitionEntities(definition);
  definition->close();
  int added = 0;
  ZcDbObjectId previous;
  for (const DefinitionEntity& found : walked) {
    if (!found.usable() || found.entity == previous) continue;
    previous = found.entity;
    const std::wstring name = active.empty() ? key : FileNamePart(active.c_str()).value_or(L"");
    const std::wstring path = active.empty() ? key : active;
    const int row = list->insertItem(first + added, key);
    list->setItemText(row, 1, name);
    list->setItemText(row, 2, PromptText(bitonalPrompt));
    list->setItemText(row, 3, path);
    list->setItemText(row, 4, PromptText(embedded ? prompt::kYesKeyword : prompt::kNoKeyword));
    list->setItemData(row, ItemDataOf(found.entity));
    ++added;
    if (!allEntities) break;
  }
  return added;
}

int PickEntityOfClass(ZcDbObjectId& entity, const wchar_t* prompt, ObjectClassTest isOfClass) {
  if (PreselectedImage(entity)) return 1;
  for (;;) {
    zds_name name;
    zds_point point;
    const int status = zcedEntSel(prompt, name, point);
    if (status == RTCAN) return 0;
    ZcDbObjectId id;
    if (status != RTNORM || !EntityOfName(name, id)) continue;
    ZcDbObject* object = nullptr;
    if (zcdbOpenObject(object, id, ZcDb::kForRead) != Zcad::eOk) continue;
    const bool ofClass = isOfClass == nullptr || isOfClass(object);
    object->close();
    if (!ofClass) {
      ReportWrongPick();
      continue;
    }
    entity = id;
    return 1;
  }
}

int PickImageEntityOfKind(ZcDbObjectId& entity, const wchar_t* prompt, int kind) {
  if (PreselectedImage(entity)) return 1;
  for (;;) {
    ZcDbObjectId picked;
    zds_name name;
    zds_point point;
    const int status = zcedEntSel(prompt, name, point);
    if (status == RTCAN) return 0;
    if (status != RTNORM || !EntityOfName(name, picked)) continue;
    ZcDbObject* object = nullptr;
    if (zcdbOpenObject(object, picked, ZcDb::kForRead) != Zcad::eOk) continue;
    const bool isImage = ZcDbCast<ZcDbRasterImage>(object) != nullptr;
    object->close();
    int bitonal = 0;
    if (isImage && IsmImageIsBitonal(bitonal, picked) && (kind == 1) == (bitonal == 1)) {
      entity = picked;
      return 1;
    }
    ReportWrongPick();
    zcutPrintf(L"\n");
  }
}

std::optional<std::wstring> FileNamePart(const wchar_t* path) {
  if (path == nullptr) return std::nullopt;
  if (const wchar_t* slash = std::wcsrchr(path, L'\\')) return std::wstring(slash + 1);
  if (const wchar_t* slash = std::wcsrchr(path, L'/')) return std::wstring(slash + 1);
  return std::wstring(path);
}
