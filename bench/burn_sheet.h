// What the burn benches share: the plug-in's prompt files and tables installed as at load, the
// blank 400-dpi E-size sheet (13,600 x 17,600) written once as a Group 4 TIFF, an image entity's
// extents, and a way to leave one group of a drawing's entities in it with the others erased.
#pragma once

#include <leptonica/allheaders.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/shared_pages.h"
#include "frame/command_table.h"
#include "frame/keyword_table.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/raster_image.h"

// Reads mova.pmt and movadlg.pmt from supportFolder and fills the keyword and command tables.
inline bool InstallPrompts(const std::string& supportFolder) {
  for (auto [name, file] : {std::pair{"mova.pmt", PromptFile::kMain}, std::pair{"movadlg.pmt", PromptFile::kDialog}}) {
    std::FILE* in = std::fopen((supportFolder + "/" + name).c_str(), "rb");
    if (in == nullptr) return false;
    std::unique_ptr<PromptTable> table = ReadPromptTableFile(in);
    std::fclose(in);
    if (!table || !InstallPromptTable(file, std::move(table)).empty()) return false;
  }
  FillKeywordTables();
  FillCommandTable();
  return true;
}

// The blank sheet's file in the benchmark's own folder; exits when it cannot be written.
inline const std::string& BlankEsizePath() {
  static const std::string path = [] {
    const std::string file = shared_pages::ScratchFolder() + "/esize_blank_g4.tif";
    PIX* blank = pixCreate(13600, 17600, 1);
    if (blank == nullptr || pixWrite(file.c_str(), blank, IFF_TIFF_G4) != 0) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      std::exit(1);
    }
    pixDestroy(&blank);
    return file;
  }();
  return path;
}

// The extents of an image entity in drawing units.
inline ZcDbExtents ImageExtents(ZcDbObjectId entity) {
  ZcDbRasterImage* image = nullptr;
  zcdbOpenObject(image, entity, ZcDb::kForRead);
  ZcDbExtents extents;
  image->getGeomExtents(extents);
  image->close();
  return extents;
}

// Leaves only the entities of groups[shown] in the drawing (the others erased, so the burn's
// selection of everything passes them by).
template <std::size_t N>
void ShowOnly(const std::vector<ZcDbObjectId> (&groups)[N], std::size_t shown) {
  for (std::size_t group = 0; group < N; ++group) {
    for (const ZcDbObjectId& id : groups[group]) {
      ZcDbEntity* entity = nullptr;
      if (zcdbOpenObject(entity, id, ZcDb::kForWrite, true) != Zcad::eOk) continue;
      if (entity->isErased() != (group != shown)) entity->erase(group != shown);
      entity->close();
    }
  }
}
