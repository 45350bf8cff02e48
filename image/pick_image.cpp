#include "image/pick_image.h"

#include <new>

#include "frame/database_utilities.h"
#include "frame/draw_order.h"
#include "image/def_dictionary.h"
#include "image/definition_services.h"
#include "image/definition_scope.h"
#include "image/drawing_bridge.h"
#include "image/ism_state.h"
#include "image/pixel_size.h"
#include "platform/host/database/database.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/drag_gen.h"
#include "platform/imaging/ztil.h"

namespace {
ZcDbObjectId g_pickDefReactor;

struct DefinitionGeometry {
  ZcGeVector2d resolution;
  ZcDbRasterImageDef::Units units = ZcDbRasterImageDef::kNone;
  ZcGeVector2d size;
};

// The active definition's resolution and size, its image opened once so that the size is the
// image's own. Null after a message when the definition or its image cannot be opened.
Ztil::Image* MakeBlankPickPicture(DefinitionGeometry& geometry) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, GetIsmState().imageDefId(), ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L" Can't open image def\n");
    return nullptr;
  }
  geometry.resolution = definition->resolutionMMPerPixel();
  geometry.units = definition->resolutionUnits();
  Ztil::Image* image = nullptr;
  if (definition->openImage(image) != Zcad::eOk) {
    definition->close();
    zcutPrintf(L" Can't open image (IeImg)\n");
    return nullptr;
  }
  geometry.size = definition->size();
  definition->closeImage();
  RestoreResolution(definition, geometry.resolution);
  definition->close();

  Ztil::ImagePixel clear(Ztil::kPixelBit1);
  clear.setToZero();
  auto* picture = new (std::nothrow)
      Ztil::Image(PixelSize(geometry.size.x, geometry.size.y), Ztil::BitonalModel(), clear, 5);
  if (picture != nullptr && picture->isValid()) picture->clear();
  return picture;
}

// Drops the pick definition the state holds, or one left in the drawing from before.
int RemoveOldPickDef() {
  CIsmState& state = GetIsmState();
  if (state.pickDefId().isNull()) return JcDefDictionary().removeImageKey();
  const ZcDbObjectId old = state.pickDefId();
  state.setPickDefId(ZcDbObjectId());
  if (!JcDefDictionary().removeEntry(old)) return 0;
  return EraseObjectById(old);
}
}  // namespace

ZcDbObjectId PickDefReactorId() { return g_pickDefReactor; }

int IsmCreatePickDef() {
  DefinitionNotificationsOff notificationsOff;
  if (!RemoveOldPickDef()) return 0;

  DefinitionGeometry geometry;
  Ztil::Image* picture = MakeBlankPickPicture(geometry);
  if (picture == nullptr) return 0;

  auto* definition = new ZcDbRasterImageDef();
  if (Zcad::ErrorStatus status = definition->setResolutionMMPerPixel(geometry.resolution);
      status != Zcad::eOk)
    zcutPrintf(L"\nError setResolutionMMPerPixel: %s", zcadErrorStatusText(status));
  definition->setResolutionUnits(geometry.units);
  if (definition->setImage(picture, nullptr, false) != Zcad::eOk) {
    zcutPrintf(L"Error: Could not set the image in the def.\n");
    delete definition;
    delete picture;
    return 0;
  }
  // The definition owns the picture from here on.
  ZcDbObjectId id;
  if (!JcDefDictionary().setImageDef(definition, id)) {
    if (id.isNull()) delete definition;
    return 0;
  }
  ZcDbRasterImageDef* stored = nullptr;
  if (zcdbOpenObject(stored, id, ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L" Can't open image def\n");
    return 0;
  }
  stored->setResolutionMMPerPixel(geometry.resolution);
  stored->setResolutionUnits(geometry.units);
  stored->close();
  GetIsmState().setPickDefId(id);
  return 1;
}

int IsmCreatePickImage(int colorIndex) {
  CIsmState& state = GetIsmState();
  ZcDbObjectId pickImage;
  if (IsmCreateImageEntityOn(pickImage, state.pickDefId()) != Zcad::eOk) return 0;
  ZcDbObjectId reactor;
  if (IsmCreateDefReactor(reactor, state.pickDefId(), pickImage) != Zcad::eOk) return 0;
  g_pickDefReactor = reactor;
  IsmSetPickImageAttributes(pickImage, state.imageId(), colorIndex);
  state.setPickImageId(pickImage);
  state.setTargetKind(2);
  state.setDrawTargetId(pickImage);
  SetRelativeDrawOrder(pickImage, state.imageId());
  return 1;
}

int IsmSetPickImageAttributes(ZcDbObjectId pickImage, ZcDbObjectId imageEntity, int colorIndex) {
  return IsmLayImageOver(pickImage, imageEntity, colorIndex,
                         L" Can't open pick image to change attributes\n");
}

void IsmRemovePickImage() {
  CIsmState& state = GetIsmState();
  IsmFlushImageDef(state.pickDefId());
  state.setTargetKind(1);
  state.setDrawTargetId(state.imageId());
  if (state.pickImageId().isNull()) return;
  IsmRemoveDefReactor(state.pickDefId(), g_pickDefReactor);
  EraseObjectById(state.pickImageId());
  EraseObjectById(g_pickDefReactor);
  g_pickDefReactor = ZcDbObjectId();
  state.setPickImageId(ZcDbObjectId());
}

int IsmRemoveDefReactor(ZcDbObjectId definitionId, ZcDbObjectId reactor) {
  ZcDbRasterImageDef* definition = nullptr;
  if (Zcad::ErrorStatus status = zcdbOpenObject(definition, definitionId, ZcDb::kForWrite);
      status != Zcad::eOk) {
    zcutPrintf(L" Cannot open image def: %s\n", zcadErrorStatusText(status));
    return 0;
  }
  if (definition->hasPersistentReactor(reactor)) {
    if (Zcad::ErrorStatus status = definition->removePersistentReactor(reactor); status != Zcad::eOk)
      zcutPrintf(L"\n Cannot remove def reactor: %s\n", zcadErrorStatusText(status));
  }
  definition->close();
  return 1;
}

int IsmProbePickDef() {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, GetIsmState().pickDefId(), ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L" Can't open pick image def\n");
    return 0;
  }
  Ztil::Image* image = nullptr;
  if (definition->openImage(image) != Zcad::eOk) {
    definition->close();
    zcutPrintf(L" Can't open image (IeImg)\n");
    return 0;
  }
  definition->closeImage();
  definition->close();
  return 1;
}

int IsmRemoveEntityReactor(ZcDbObjectId entity, ZcDbObjectId reactor) {
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, entity, ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L" Can't open image to remove reactor\n");
    return 0;
  }
  const Zcad::ErrorStatus status = image->removePersistentReactor(reactor);
  image->close();
  return status == Zcad::eOk ? 1 : 0;
}

int IsmDragPickImage() {
  zds_name entity;
  if (zcdbGetZdsName(entity, GetIsmState().pickImageId()) != Zcad::eOk) return RTERROR;
  zds_name set;
  if (zcedSSAdd(entity, nullptr, set) != RTNORM) return RTERROR;
  // The dragged point is the offset itself.
  const auto translation = [](zds_point point, ZcGeMatrix3d& transform) {
    transform.setToTranslation(ZcGeVector3d(point[0], point[1], point[2]));
    return int(RTNORM);
  };
  zds_point picked = {0, 0, 0};
  const int status = zcedDragGen(set, L"Test drag: ", 0, translation, picked);
  zcedSSFree(set);
  return status;
}

int IsmRemovePickDef() {
  CIsmState& state = GetIsmState();
  const ZcDbObjectId definition = state.pickDefId();
  if (definition.isNull()) return 0;
  state.setPickDefId(ZcDbObjectId());
  if (!JcDefDictionary().removeEntry(definition)) return 0;
  return EraseObjectById(definition);
}

int IsmAppendEntity(ZcDbEntity* entity, int paperSpace) {
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return kNoLastEntity;
  ZcDbBlockTable* table = nullptr;
  Zcad::ErrorStatus status = database->getBlockTable(table, ZcDb::kForRead);
  if (status != Zcad::eOk) return status;
  ZcDbBlockTableRecord* space = nullptr;
  status = table->getAt((paperSpace & 0xff) ? ZCDB_PAPER_SPACE : ZCDB_MODEL_SPACE, space,
                        ZcDb::kForWrite);
  table->close();
  if (status != Zcad::eOk) return status;
  status = space->appendZcDbEntity(entity);
  space->close();
  return status;
}

int IsmCreateImageEntityOn(ZcDbObjectId& entity, ZcDbObjectId definition) {
  auto* image = new (std::nothrow) ZcDbRasterImage();
  if (image == nullptr) return Zcad::eOutOfMemory;
  Zcad::ErrorStatus status = image->setImageDefId(definition);
  if (status == Zcad::eOk) status = Zcad::ErrorStatus(IsmAppendEntity(image, 0));
  if (status != Zcad::eOk) {
    delete image;
    return status;
  }
  entity = image->objectId();
  image->close();
  return Zcad::eOk;
}

int IsmCreateDefReactor(ZcDbObjectId& reactorId, ZcDbObjectId definitionId, ZcDbObjectId entityId) {
  DefinitionNotificationsOff notificationsOff;
  ZcDbRasterImage* entity = nullptr;
  Zcad::ErrorStatus status = zcdbOpenObject(entity, entityId, ZcDb::kForWrite);
  if (status != Zcad::eOk) return status;
  auto* reactor = new (std::nothrow) ZcDbRasterImageDefReactor();
  if (reactor == nullptr) {
    entity->close();
    return Zcad::eOutOfMemory;
  }
  status = WorkingDatabase() != nullptr ? WorkingDatabase()->addZcDbObject(reactorId, reactor)
                                        : Zcad::eNoDatabase;
  if (status == Zcad::eOk) status = reactor->setOwnerId(entityId);
  if (status != Zcad::eOk) {
    entity->close();
    if (reactorId.isNull()) {
      delete reactor;
    } else {
      reactor->erase();
      reactor->close();
    }
    return status;
  }
  status = entity->setReactorId(reactorId);
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForWrite) == Zcad::eOk) {
    status = definition->addPersistentReactor(reactorId);
    definition->close();
  }
  reactor->close();
  entity->close();
  return status;
}
