// JRASTER's burn of 10,000 drawing entities (lines, a quarter of them dashed, arcs, circles and
// light polylines spread at random over the sheet) into a blank 400-dpi E-size image (13,600 x
// 17,600) attached to a drawing of the host stand-in and made the active image: entities burnt
// per second, engine calls per entity and the peak resident memory of the run. The vectors are
// kept, so every round burns the same drawing. BurnKind burns 2,000 entities of one kind at a
// time (clamped cubic and rational splines, whole and partial ellipses, dashed circles, light
// polylines with constant and tapered widths and bulges) with the rest of the drawing erased, for
// the same two figures per kind. The peer, Jraster_ezdxf, is ezdxf's drawing
// add-on rendering the same drawing (written out as DXF) through matplotlib onto a canvas of the
// image's size, at the same resolution and pen width, in a /usr/bin/python3 started for each round;
// its time is the render's alone (frontend and canvas), without starting Python or reading the
// file. It is skipped when ezdxf or matplotlib is not installed.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/attached_image.h"
#include "bench/burn_sheet.h"
#include "bench/program_output.h"
#include "bench/ratio_reporter.h"
#include "bench/shared_pages.h"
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
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/group_entity.h"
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
constexpr double kPenPixels = 2;  // the burn's pen: 0.005 inch at 400 dpi
constexpr int kPerKind = 2000;

// The entities of the drawing by the benchmark that burns them: the mixed drawing first.
enum Kind { kMixed, kSpline, kEllipse, kDashedCircle, kWidePolyline, kKinds };
std::vector<ZcDbObjectId> KindIds[kKinds];

// The drawing as DXF and the image's extents, for the peer.
std::string DrawingDxfPath;
ZcDbExtents SheetExtents;

ZcDbObjectId Append(ZcDbBlockTableRecord* space, ZcDbEntity* entity) {
  ZcDbObjectId id;
  space->appendZcDbEntity(id, entity);
  entity->close();
  return id;
}

// kPerKind entities of each kind but the mixed one, each within 1% of the sheet's width around a
// random point; at(), near() and u() are the mixed drawing's generators.
template <typename At, typename Near, typename Uniform>
void AppendKinds(ZcDbBlockTableRecord* space, ZcDbObjectId dashedId, double w, At at, Near near, Uniform u) {
  for (int i = 0; i < kPerKind; ++i) {
    const ZcGePoint3d p = at();
    const double r = w * 0.01 * (0.2 + u());
    {
      auto* spline = new ZcDbSpline;
      std::vector<ZcGePoint3d> points;
      ZcGePoint3d q = p;
      for (int k = 0; k < 5; ++k, q = near(q)) points.push_back(q);
      // Every other one rational, with its inner points pulling harder.
      std::vector<double> weights;
      if (i % 2 == 1) weights = {1, 2, 0.5, 2, 1};
      spline->setNurbsData(3, !weights.empty(), false, false, points, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, weights);
      KindIds[kSpline].push_back(Append(space, spline));
    }
    {
      auto* ellipse = new ZcDbGroupEntity(L"ELLIPSE");
      const double turn = 6.28 * u();
      // Every other one a part of the ellipse.
      ellipse->setGroups({DxfPoint(10, p.x, p.y), DxfPoint(11, r * std::cos(turn), r * std::sin(turn)),
                          DxfReal(40, 0.3 + 0.6 * u()), DxfReal(41, i % 2 == 0 ? 0 : 6.28 * u()),
                          DxfReal(42, i % 2 == 0 ? 6.283185307179586 : 6.28 * u())});
      KindIds[kEllipse].push_back(Append(space, ellipse));
    }
    {
      auto* circle = new ZcDbCircle;
      circle->setCenter(p);
      circle->setRadius(r);
      circle->setLinetype(dashedId);
      KindIds[kDashedCircle].push_back(Append(space, circle));
    }
    {
      // Four segments 4 to 12 pixels wide: constant, tapered, a bulge of constant width, tapered
      // to a point.
      auto* polyline = new ZcDbPolyline;
      const double pixel = w / 13600;
      ZcGePoint3d q = p;
      const double widths[][3] = {{4, 4, 0}, {4, 12, 0}, {8, 8, 0.5}, {8, 0, 0}, {0, 0, 0}};
      for (int k = 0; k < 5; ++k, q = near(q))
        polyline->addVertexAt(k, {q.x, q.y}, widths[k][2], widths[k][0] * pixel, widths[k][1] * pixel);
      KindIds[kWidePolyline].push_back(Append(space, polyline));
    }
  }
}

// The drawing: the blank sheet attached and active, the entities over its extents.
void MakeDrawing() {
  static const bool made = [] {
    if (!InstallPrompts(JOV_SUPPORT_DIR)) {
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
    const ZcDbExtents extents = ImageExtents(entity);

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
          KindIds[kMixed].push_back(Append(space, line));
          break;
        }
        case 2: {
          auto* arc = new ZcDbArc;
          arc->setCenter(p);
          arc->setRadius(w * 0.01 * (0.2 + u(random)));
          arc->setStartAngle(6.28 * u(random));
          arc->setEndAngle(6.28 * u(random));
          KindIds[kMixed].push_back(Append(space, arc));
          break;
        }
        case 3: {
          auto* circle = new ZcDbCircle;
          circle->setCenter(p);
          circle->setRadius(w * 0.01 * (0.2 + u(random)));
          KindIds[kMixed].push_back(Append(space, circle));
          break;
        }
        default: {
          auto* polyline = new ZcDbPolyline;
          ZcGePoint3d q = p;
          for (int k = 0; k < 4; ++k, q = near(q)) polyline->addVertexAt(k, {q.x, q.y}, 0);
          KindIds[kMixed].push_back(Append(space, polyline));
          break;
        }
      }
    }
    space->close();
    SheetExtents = extents;
    DrawingDxfPath = shared_pages::ScratchFolder() + "/rasterize_bench.dxf";
    std::string error;
    if (!WriteDxfDrawing(*db, DrawingDxfPath, error)) {
      std::fprintf(stderr, "cannot write %s: %s\n", DrawingDxfPath.c_str(), error.c_str());
      std::exit(1);
    }
    // The other kinds after the DXF is written: the peer renders the mixed drawing alone.
    zcdbOpenObject(space, db->modelSpaceId(), ZcDb::kForWrite);
    AppendKinds(space, dashedId, w, at, near, [&] { return u(random); });
    space->close();
    HostVersion = 0;  // the width on the command line
    return CmdJACTIVE() == 1;
  }();
  if (!made) {
    std::fprintf(stderr, "the sheet cannot be made the active image\n");
    std::exit(1);
  }
}

// Burns every entity of the kind left in the drawing, each round, and reports the rate and the
// engine calls per entity.
void BurnKind(benchmark::State& state, Kind kind) {
  MakeDrawing();
  ShowOnly(KindIds, kind);
  const double count = double(KindIds[kind].size());
  std::int64_t calls = 0;
  for (auto _ : state) {
    BurnAllEntities = 1;
    jovhost::ScopedAnswers answers({L"0.005", L"Y"});
    const std::int64_t before = EngineCalls;
    if (RasterizeEntities(0) != 1) state.SkipWithError("the burn did not run");
    calls = EngineCalls - before;
  }
  state.counters["entities_per_s"] =
      benchmark::Counter(count * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["engine_calls_per_entity"] = double(calls) / count;
}

void Jraster_ours(benchmark::State& state) {
  BurnKind(state, kMixed);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(Jraster_ours)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BurnKind, splines, kSpline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BurnKind, ellipses, kEllipse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BurnKind, dashed_circles, kDashedCircle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BurnKind, wide_polylines, kWidePolyline)->Unit(benchmark::kMillisecond);

// Renders argv[1] from (argv[3], argv[4]) to (argv[5], argv[6]) at argv[2] dots per unit with
// lines argv[7] pixels wide, the attached image left out; prints the render's seconds. Exits 77
// when ezdxf or matplotlib is missing.
constexpr const char* kEzdxfRender = R"(
import sys, time
try:
    import ezdxf, matplotlib
    matplotlib.use("Agg")
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.config import Configuration
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
except ImportError:
    sys.exit(77)
path = sys.argv[1]
dpi, x0, y0, x1, y1, pen = map(float, sys.argv[2:8])
doc = ezdxf.readfile(path)
start = time.perf_counter()
figure = Figure(figsize=(round((x1 - x0) * dpi) / 72, round((y1 - y0) * dpi) / 72), dpi=72)
axes = figure.add_axes([0, 0, 1, 1])
backend = MatplotlibBackend(axes, adjust_figure=False)
config = Configuration.defaults().with_changes(lineweight_scaling=0, min_lineweight=pen)
Frontend(RenderContext(doc), backend, config=config).draw_layout(
    doc.modelspace(), finalize=False, filter_func=lambda entity: entity.dxftype() != "IMAGE")
axes.set_xlim(x0, x1)
axes.set_ylim(y0, y1)
FigureCanvasAgg(figure).draw()
print(time.perf_counter() - start)
)";

// Runs the render above in /usr/bin/python3: its seconds, or -1 with the exit status in status.
double EzdxfRenderSeconds(int& status) {
  const double width = SheetExtents.maxPoint.x - SheetExtents.minPoint.x;
  std::vector<std::string> args = {"/usr/bin/python3", "-c", kEzdxfRender, DrawingDxfPath,
                                   std::to_string(13600 / width)};
  for (double value : {SheetExtents.minPoint.x, SheetExtents.minPoint.y, SheetExtents.maxPoint.x,
                       SheetExtents.maxPoint.y, kPenPixels})
    args.push_back(std::to_string(value));
  const std::string text = ProgramOutput(std::move(args), status);
  return status == 0 ? std::atof(text.c_str()) : -1;
}

void Jraster_ezdxf(benchmark::State& state) {
  MakeDrawing();
  for (auto _ : state) {
    int status = 0;
    const double seconds = EzdxfRenderSeconds(status);
    if (seconds < 0) {
      state.SkipWithError(status == 77 ? "ezdxf or matplotlib is not installed for /usr/bin/python3"
                                       : "the ezdxf render failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["entities_per_s"] =
      benchmark::Counter(double(kEntities) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(Jraster_ezdxf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRatios(argc, argv); }
