// A new working drawing of the host stand-in with one image file attached, loaded (as the host
// loads the images of a drawing it opens) and shown by one entity at the origin.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/pick_image.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"

// The drawing (kept for the process) and the image entity's id; exits when the file cannot be
// loaded.
inline ZcDbDatabase* DrawingWithAttachedImage(const std::string& path, const wchar_t* key,
                                             ZcDbObjectId& entity) {
  auto* db = new ZcDbDatabase(true);
  zcdbHostApplicationServices()->setWorkingDatabase(db);
  ZcDbObjectId dictionaryId;
  ZcDbRasterImageDef::createImageDictionary(db, dictionaryId);
  ZcDbDictionary* dictionary = nullptr;
  zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite);
  auto* definition = new ZcDbRasterImageDef();
  definition->setSourceFileName(std::wstring(path.begin(), path.end()).c_str());
  ZcDbObjectId definitionId;
  dictionary->setAt(key, definition, definitionId);
  dictionary->close();
  if (definition->searchForActivePath() != Zcad::eOk || definition->load() != Zcad::eOk) {
    std::fprintf(stderr, "the host cannot load %s\n", path.c_str());
    std::exit(1);
  }
  definition->close();
  ZcDbObjectId reactor;
  IsmCreateImageEntityOn(entity, definitionId);
  IsmCreateDefReactor(reactor, definitionId, entity);
  return db;
}
