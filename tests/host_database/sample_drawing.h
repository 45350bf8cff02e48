// A drawing holding every entity kind, a user block, layers, a line type, an image with its
// definition and reactor, a draw order and extended data: the fixture of the file tests.
#pragma once

#include <memory>
#include <string>

class ZcDbDatabase;

// The image definition names imageFile (which the caller provides).

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/sortents_table.h"
#include "platform/host/database/symbol_tables.h"

namespace sample_drawing {

inline ZcDbObjectId Append(ZcDbDatabase& db, ZcDbObjectId block, ZcDbEntity* entity, const ZCHAR* layer) {
  ZcDbBlockTableRecord* record = nullptr;
  zcdbOpenObject(record, block, ZcDb::kForWrite);
  ZcDbObjectId id;
  record->appendZcDbEntity(id, entity);
  record->close();
  entity->setLayer(layer);
  entity->close();
  (void)db;
  return id;
}

}  // namespace sample_drawing

inline std::unique_ptr<ZcDbDatabase> MakeSampleDrawing(const std::string& imageFile) {
  auto db = std::make_unique<ZcDbDatabase>();
  db->setInsunits(4);
  ZcDbLinetypeTable* linetypes = nullptr;
  db->getLinetypeTable(linetypes, ZcDb::kForWrite);
  auto* dashed = new ZcDbLinetypeTableRecord;
  dashed->setName(L"DASHED");
  dashed->setComments(L"Dashed __ __");
  dashed->setDashes({0.5, -0.25});
  linetypes->add(dashed);
  dashed->close();
  linetypes->close();

  ZcDbLayerTable* layers = nullptr;
  db->getLayerTable(layers, ZcDb::kForWrite);
  for (const ZCHAR* name : {L"Lines", L"Images"}) {
    auto* layer = new ZcDbLayerTableRecord;
    layer->setName(name);
    ZcCmColor color;
    color.setColorIndex(name[0] == L'L' ? 1 : 5);
    layer->setColor(color);
    layer->setLinetypeObjectId(db->continuousLinetype());
    layer->setIsLocked(name[0] == L'I');
    layers->add(layer);
    layer->close();
  }
  layers->close();

  ZcDbBlockTable* blocks = nullptr;
  db->getBlockTable(blocks, ZcDb::kForWrite);
  auto* mark = new ZcDbBlockTableRecord;
  mark->setName(L"MARK");
  ZcDbObjectId markId;
  blocks->add(markId, mark);
  mark->close();
  blocks->close();
  sample_drawing::Append(*db, markId, new ZcDbCircle, L"0");

  ZcDbObjectId model = db->modelSpaceId();
  auto* line = new ZcDbLine({0, 0, 0}, {100, 3.25, 0});
  ZcDbObjectId lineId = sample_drawing::Append(*db, model, line, L"Lines");
  {
    ZcDbLine* open = nullptr;
    zcdbOpenObject(open, lineId, ZcDb::kForWrite);
    open->setColorIndex(3);
    open->setLinetype(L"DASHED");
    resbuf* xdata = zcutBuildList(1001, L"JOV", 1000, L"traced", 1070, 7, 0);
    open->setXData(xdata);
    zcutRelRb(xdata);
    open->close();
  }
  auto* arc = new ZcDbArc;
  arc->setCenter({10, 10, 0});
  arc->setRadius(5);
  arc->setStartAngle(0.25);
  arc->setEndAngle(2.5);
  sample_drawing::Append(*db, model, arc, L"Lines");
  auto* circle = new ZcDbCircle;
  circle->setCenter({-5, 7, 0});
  circle->setRadius(2.5);
  sample_drawing::Append(*db, model, circle, L"0");
  auto* solid = new ZcDbSolid;
  solid->setPointAt(0, {0, 0, 0});
  solid->setPointAt(1, {4, 0, 0});
  solid->setPointAt(2, {0, 3, 0});
  solid->setPointAt(3, {0, 3, 0});
  sample_drawing::Append(*db, model, solid, L"0");
  auto* text = new ZcDbText;
  text->setPosition({1, 2, 0});
  text->setAlignmentPoint({1, 2, 0});
  text->setHeight(2.5);
  text->setRotation(1.5707963705062866);
  text->setTextString(L"Gr\u00fc\u00dfe 42");
  sample_drawing::Append(*db, model, text, L"Lines");
  auto* light = new ZcDbPolyline;
  light->addVertexAt(0, {0, 0});
  light->addVertexAt(1, {10, 0}, 0.5);
  light->addVertexAt(2, {10, 10});
  light->setClosed(true);
  sample_drawing::Append(*db, model, light, L"Lines");
  auto* old = new ZcDb2dPolyline;
  old->appendVertex({{1, 1}, 0, 0, 0});
  old->appendVertex({{2, 5}, 0, 0, 0});
  sample_drawing::Append(*db, model, old, L"0");
  ZcGePoint3dArray fit;
  fit.append({0, 0, 0}).append({5, 5, 0}).append({10, 0, 0}).append({15, 5, 0});
  sample_drawing::Append(*db, model, new ZcDbSpline(fit, 4, 0.0), L"Lines");
  auto* nurbs = new ZcDbSpline;
  nurbs->setNurbsData(3, false, false, false, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}},
                      {0, 0, 0, 0, 1, 1, 1, 1}, {});
  sample_drawing::Append(*db, model, nurbs, L"0");
  auto* insert = new ZcDbBlockReference;
  insert->setBlockTableRecord(markId);
  insert->setPosition({20, 20, 0});
  insert->setScaleFactors({2, 2, 1});
  insert->setRotation(0.5);
  sample_drawing::Append(*db, model, insert, L"0");

  ZcDbObjectId dictionaryId;
  ZcDbRasterImageDef::createImageDictionary(db.get(), dictionaryId);
  ZcDbDictionary* images = nullptr;
  zcdbOpenObject(images, dictionaryId, ZcDb::kForWrite);
  auto* definition = new ZcDbRasterImageDef;
  definition->setSourceFileName(std::wstring(imageFile.begin(), imageFile.end()).c_str());
  definition->setImageProperties({64, 32}, 1, 0, L"TIFF", true);
  definition->setResolutionUnits(ZcDbRasterImageDef::kInch);
  definition->setResolutionMMPerPixel({0.127, 0.127});
  ZcDbObjectId definitionId;
  images->setAt(L"scan", definition, definitionId);
  definition->close();
  images->close();
  auto* image = new ZcDbRasterImage;
  image->setImageDefId(definitionId);
  image->setOrientation({5, 5, 0}, {64, 0, 0}, {0, 32, 0});
  image->setDisplayOpt(ZcDbRasterImage::kTransparent, true);
  ZcDbObjectId imageId = sample_drawing::Append(*db, model, image, L"Images");
  auto* reactor = new ZcDbRasterImageDefReactor;
  ZcDbObjectId reactorId;
  db->addZcDbObject(reactorId, reactor);
  reactor->setOwnerId(imageId);
  reactor->close();
  zcdbOpenObject(image, imageId, ZcDb::kForWrite);
  image->setReactorId(reactorId);
  image->close();
  zcdbOpenObject(definition, definitionId, ZcDb::kForWrite);
  definition->addPersistentReactor(reactorId);
  definition->close();

  ZcDbBlockTableRecord* space = nullptr;
  zcdbOpenObject(space, model, ZcDb::kForRead);
  ZcDbSortentsTable* order = nullptr;
  space->getSortentsTable(order, ZcDb::kForWrite, true);
  space->close();
  ZcDbObjectIdArray bottom;
  bottom.append(imageId);
  order->moveToBottom(bottom);
  order->close();
  return db;
}
