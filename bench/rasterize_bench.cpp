// JRASTER's burn of 10,000 drawing entities (lines, a quarter of them dashed, arcs, circles and
// light polylines spread at random over the sheet) into a blank 400-dpi E-size image (13,600 x
// 17,600) attached to a drawing of the host stand-in and made the active image: entities burnt
// per second, engine calls per entity and the peak resident memory of the run. The vectors are
// kept, so every round burns the same drawing. (The peer this should be read against, ezdxf
// rendering the same drawing with matplotlib at the same resolution, needs matplotlib, which this
// machine lacks; the entity rate stands alone here.)
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/attached_image.h"
#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
#include "commands/settings_commands.h"
#include "frame/command_table.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "image/jactive_command.h"
#include "image/pick_image.h"
#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/script_session.h"
#include "rasterize/rasterize_entities.h"

// Every engine call of the burn passes through here: the bench links with the engine's entry
// point (its C++ name) wrapped.
static std::int64_t EngineCalls = 0;
extern "C" std::int32_t __real__Z10RasterEditiPv(std::int32_t code, void* handle);
extern "C" std::int32_t __wrap__Z10RasterEditiPv(std::int32_t code, void* handle) {
  ++EngineCalls;
  return __real__Z10RasterEditiPv(code, handle);
}

namespace {

constexpr int kEntities = 10000;

bool InstallPrompts() {
  for (auto [name, file] : {std::pair{"mova.pmt", PromptFile::kMain}, std::pair{"movadlg.pmt", PromptFile::kDialog}}) {
    std::FILE* in = std::fopen((std::string(JOV_SUPPORT_DIR) + "/" + name).c_str(), "rb");
    if (in == nullptr) return false;
    std::unique_ptr<PromptTable> table = ReadPromptTableFile(in);
    std::fclose(in);
    if (!table || !InstallPromptTable(file, std::move(table)).empty()) return false;
  }
  FillKeywordTables();
  FillCommandTable();
  return true;
}

const std::string& BlankEsizePath() {
  static const std::string path = [] {
    const std::string file = shared_pages::Folder() + "/esize_blank_g4.tif";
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

ZcDbObjectId Append(ZcDbBlockTableRecord* space, ZcDbEntity* entity) {
  ZcDbObjectId id;
  space->appendZcDbEntity(id, entity);
  entity->close();
  return id;
}

// The drawing: the blank sheet attached and active, the entities over its extents.
void MakeDrawing() {
  static const bool made = [] {
    if (!InstallPrompts()) {
      std::fprintf(stderr, "cannot read the prompt files in %s\n", JOV_SUPPORT_DIR);
      std::exit(1);
    }
    // A drawing in inches, as the configuration's start gives it.
    SetConfigDefaults(&DefaultImageRecord, FormatExtensionKeywords);
    DefaultImageRecord.unitsPerInch = 1;
    DefaultImageRecord.baseUnitsPerInch = 1;
    DefaultUnitsPerInch = 1;
    ZcDbObjectId entity;
    ZcDbDatabase* db = DrawingWithAttachedImage(BlankEsizePath(), L"sheet", entity);
    ZcDbRasterImage* image = nullptr;
    zcdbOpenObject(image, entity, ZcDb::kForRead);
    ZcDbExtents extents;
    image->getGeomExtents(extents);
    image->close();

    ZcDbLinetypeTable* linetypes = nullptr;
    db->getLinetypeTable(linetypes, ZcDb::kForWrite);
    auto* dashed = new ZcDbLinetypeTableRecord;
    dashed->setName(L"DASHED");
    const double unit = (extents.maxPoint.x - extents.minPoint.x) / 13600;  // one pixel
    dashed->setDashes({40 * unit, -15 * unit});
    ZcDbObjectId dashedId;
    linetypes->add(dashedId, dashed);
    dashed->close();
    linetypes->close();

    std::mt19937 random(35);
    const double x0 = extents.minPoint.x, y0 = extents.minPoint.y;
    const double w = extents.maxPoint.x - x0, h = extents.maxPoint.y - y0;
    std::uniform_real_distribution<double> u(0, 1);
    auto at = [&] { return ZcGePoint3d(x0 + w * u(random), y0 + h * u(random), 0); };
    auto near = [&](const ZcGePoint3d& p) {
      return ZcGePoint3d(p.x + w * 0.05 * (u(random) - 0.5), p.y + h * 0.05 * (u(random) - 0.5), 0);
    };
    ZcDbBlockTableRecord* space = nullptr;
    zcdbOpenObject(space, db->modelSpaceId(), ZcDb::kForWrite);
    for (int i = 0; i < kEntities; ++i) {
      const ZcGePoint3d p = at();
      switch (i % 5) {
        case 0:
        case 1: {
          auto* line = new ZcDbLine(p, near(p));
          if (i % 10 == 1) line->setLinetype(dashedId);
          Append(space, line);
          break;
        }
        case 2: {
          auto* arc = new ZcDbArc;
          arc->setCenter(p);
          arc->setRadius(w * 0.01 * (0.2 + u(random)));
          arc->setStartAngle(6.28 * u(random));
          arc->setEndAngle(6.28 * u(random));
          Append(space, arc);
          break;
        }
        case 3: {
          auto* circle = new ZcDbCircle;
          circle->setCenter(p);
          circle->setRadius(w * 0.01 * (0.2 + u(random)));
          Append(space, circle);
          break;
        }
        default: {
          auto* polyline = new ZcDbPolyline;
          ZcGePoint3d q = p;
          for (int k = 0; k < 4; ++k, q = near(q)) polyline->addVertexAt(k, {q.x, q.y}, 0);
          Append(space, polyline);
          break;
        }
      }
    }
    space->close();
    HostVersion = 0;  // the width on the command line
    return CmdJACTIVE() == 1;
  }();
  if (!made) {
    std::fprintf(stderr, "the sheet cannot be made the active image\n");
    std::exit(1);
  }
}

void Jraster_ours(benchmark::State& state) {
  MakeDrawing();
  std::int64_t calls = 0;
  for (auto _ : state) {
    BurnAllEntities = 1;
    jovhost::ScopedAnswers answers({L"0.005", L"Y"});
    const std::int64_t before = EngineCalls;
    if (RasterizeEntities(0) != 1) state.SkipWithError("the burn did not run");
    calls = EngineCalls - before;
  }
  state.counters["entities_per_s"] =
      benchmark::Counter(double(kEntities) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["engine_calls_per_entity"] = double(calls) / kEntities;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(Jraster_ours)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRatios(argc, argv); }
