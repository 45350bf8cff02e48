#include "raster/r2vtool/shape_strokes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "raster/draw/span_writers.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/large_filled_shapes.h"
#include "raster/r2vtool/letter_pieces.h"
#include "raster/r2vtool/letter_strokes.h"
#include "raster/rastedit/conversion_footprint.h"
#include "raster/rastedit/filled_shapes_whole.h"
#include "raster/rastedit/rast_images.h"

namespace {

using namespace letter_strokes;

// Draws the runs of `pixels` (row by row, left to right) that are black in `from` (all of them
// when `from` is null), moved by (-left, -top), into each picture of `to`: a span per run costs
// what a span per pixel did.
void CopyRuns(const std::vector<Pixel>& pixels, const TPicture* from, std::initializer_list<TPicture*> to,
              std::int64_t left, std::int64_t top) {
  const auto taken = [&](const Pixel& q) {
    return from == nullptr || r2vInkAtPixel(from, std::uint32_t(q.first), std::uint32_t(q.second));
  };
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (!taken(pixels[i])) continue;
    const auto [x, y] = pixels[i];
    std::int64_t last = x;
    while (i + 1 < pixels.size() && pixels[i + 1].second == y && pixels[i + 1].first == last + 1 &&
           taken(pixels[i + 1]))
      ++last, ++i;
    for (TPicture* picture : to) Drawn(PutClippedSpan(picture, y - top, x - left, last - left, 1) != 0);
  }
}

// The small pieces of ink (8-connected, no more than largestShape pixels across: a bold letter,
// a dot, a head standing alone) whose filled shape erasing would leave whole, by pixel. A staff
// line, a stem, a curve or a wire through a shape joins it into a larger piece. Each piece is
// decided on its own, in a picture of its own size, as erasing decides it: by the entities'
// bodies and solids over it.
class LettersLeftWhole {
 public:
  LettersLeftWhole(const TPicture* scanned, const TPicture* bodies, const TPicture* solids)
      : pieces_(scanned), bodies_(bodies), solids_(solids), measures_(DrawingMeasuresOf(scanned)) {}

  // Follows the piece under (x, y) when it is not known yet.
  void Visit(std::int64_t x, std::int64_t y) {
    if (!pieces_.Follow(x, y)) return;
    const std::vector<Pixel>& piece = pieces_.Piece();
    const std::int64_t left = pieces_.Left(), top = pieces_.Top(), right = pieces_.Right(), bottom = pieces_.Bottom();
    // A piece too thin for a filled shape's core has none to leave whole: ink two pixels short
    // of a core's depth, since the pin-holes a shape may hold take no more.
    if (!HoldsInkAsDeep(piece, left, top, right - left + 1, bottom - top + 1, measures_.filledDepth - 2))
      return;
    if (LeftWhole(piece, left - 1, top - 1, right - left + 3, bottom - top + 3)) pieces_.ChoosePiece();
  }

  bool At(std::int64_t x, std::int64_t y) const { return pieces_.Chosen(x, y); }

 private:
  // Whether erasing leaves a filled shape of the piece (its pixels row by row) whole where the
  // bodies reach into it, in a picture of columns x rows whose corner is (left, top) of the page
  // (a pixel of white about the piece).
  bool LeftWhole(const std::vector<Pixel>& piece, std::int64_t left, std::int64_t top,
                 std::int64_t columns, std::int64_t rows) {
    // Erasing can leave a shape whole only where the bodies take part of the piece: a piece they
    // miss has no body to take back, and one they cover whole has no ink that the footprint
    // leaves, so the step takes or keeps each of its shapes and gives nothing back.
    const auto inBodies = [&](const Pixel& q) {
      return r2vInkAtPixel(bodies_, std::uint32_t(q.first), std::uint32_t(q.second));
    };
    if (std::none_of(piece.begin(), piece.end(), inBodies) ||
        std::all_of(piece.begin(), piece.end(), inBodies))
      return false;
    auto made = [&] { return Made<Plain>(AllocTPicture(std::uint32_t(rows), std::uint32_t(columns))); };
    const Plain ink = made(), bodies = made(), solids = made(), footprint = made();
    CopyRuns(piece, nullptr, {ink.get()}, left, top);
    CopyRuns(piece, bodies_, {bodies.get(), footprint.get()}, left, top);
    CopyRuns(piece, solids_, {solids.get()}, left, top);
    Drawn(TakeOrLeaveFilledShapesWhole(ink.get(), footprint.get(), solids.get(), bodies.get(), measures_) != 0);
    // The bodies stand in for what the entities' erasing takes: the step decides each shape by
    // the bodies and solids alone; where it takes the bodies back, it leaves the shape whole.
    // Where it takes ink beyond every body (a head's rim its strokes fall short of, given up with
    // the shape lest the rest cut it), no entity would stand for that ink: the letter is written
    // whole or not at all, so it stays as pixels.
    return std::any_of(piece.begin(), piece.end(), [&](const Pixel& q) {
      const auto x = std::uint32_t(q.first - left), y = std::uint32_t(q.second - top);
      return r2vInkAtPixel(bodies.get(), x, y) != r2vInkAtPixel(footprint.get(), x, y);
    });
  }

  SmallInkPieces pieces_;
  const TPicture* bodies_;
  const TPicture* solids_;
  DrawingMeasures measures_;
};

// Whether the stroke stands for part of a shape left whole: more than half of its samples whose
// pen covers ink lie on such a shape's ink (`leftWhole` answers by pixel).
template <typename LeftWhole>
bool StrokeOfShapeLeftWhole(const R2vPrimitive& p, const TPicture* scanned, const LeftWhole& leftWhole) {
  const double half = PenOf(p) / 2;
  if (!(half > 0)) return false;
  int inked = 0, ofLetter = 0;
  AlongCentreLine(p, [&](const Sample& s) {
    InkAcross(scanned, s, half, [&](std::int64_t x, std::int64_t y) {
      ++inked;
      ofLetter += leftWhole(x, y);
    });
  });
  return 2 * ofLetter > inked;
}

// Bodies and solids of primitives written (DrawEntityBody), the scanned picture's size.
struct Bodies {
  Registered bodies, solids;
};

Bodies BlankBodies(TPicture* scanned) {
  return {Made<Registered>(rastAllocRegisterImage(scanned)), Made<Registered>(rastAllocRegisterImage(scanned))};
}

Bodies CopyOf(const Bodies& drawn) {
  return {Made<Registered>(CopyTPicture(drawn.bodies.get())), Made<Registered>(CopyTPicture(drawn.solids.get()))};
}

// Adds to `drawn` the bodies and solids of the primitives written that `chosen` holds for.
template <typename Chosen>
void DrawBodies(const std::vector<R2vPrimitive>& primitives, Bodies& drawn, Chosen chosen) {
  for (const R2vPrimitive& p : primitives) {
    if (p.kind != 0 && chosen(p))
      Drawn(DrawEntityBody(drawn.bodies.get(), drawn.solids.get(), p.kind, p.data) != 0);
  }
}

// Whether the primitive is a short stroke, which may stand for part of a letter.
bool ShortStroke(const R2vPrimitive& p, const DrawingMeasures& m) { return PenOf(p) > 0 && Short(p, m); }

// Drops the short strokes that stand for part of a letter left whole, deciding by `drawn` (the
// bodies and solids of `primitives` as they are); those it dropped, as they were.
std::vector<R2vPrimitive> DropStrokesOfLetters(std::vector<R2vPrimitive>& primitives, TPicture* scanned,
                                               const Bodies& drawn) {
  const Registered& bodies = drawn.bodies;
  const Registered& solids = drawn.solids;
  std::vector<R2vPrimitive> dropped;
  std::vector<std::size_t> shortStrokes;
  const DrawingMeasures measures = DrawingMeasuresOf(scanned);
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    if (primitives[i].kind != 0 && ShortStroke(primitives[i], measures)) shortStrokes.push_back(i);
  }
  LettersLeftWhole letters(scanned, bodies.get(), solids.get());
  // The ink under each stroke's pen, sample by sample, as found while following the pieces: a
  // stroke is judged on the same pixels once every letter is known (shortStrokes[k]'s are
  // under[from[k]] .. under[from[k + 1] - 1]).
  std::vector<Pixel> under;
  std::vector<std::size_t> from(1, 0);
  for (const std::size_t i : shortStrokes) {
    const double half = PenOf(primitives[i]) / 2;
    AlongCentreLine(primitives[i], [&](const Sample& s) {
      InkAcross(scanned, s, half, [&](std::int64_t x, std::int64_t y) {
        letters.Visit(x, y);
        under.emplace_back(x, y);
      });
    });
    from.push_back(under.size());
  }
  // As StrokeOfShapeLeftWhole: more than half of the samples whose pen covers ink lie on a
  // letter left whole.
  for (std::size_t k = 0; k < shortStrokes.size(); ++k) {
    const auto first = under.begin() + std::ptrdiff_t(from[k]), end = under.begin() + std::ptrdiff_t(from[k + 1]);
    const auto ofLetter = std::count_if(first, end, [&](const Pixel& q) { return letters.At(q.first, q.second); });
    if (2 * ofLetter <= end - first) continue;
    dropped.push_back(primitives[shortStrokes[k]]);
    primitives[shortStrokes[k]].kind = 0;
  }
  return dropped;
}

// Pixels of a picture met by a walk, a bit each, in tiles made only where the walk goes.
class PixelsMet {
 public:
  explicit PixelsMet(const TPicture* p)
      : columns_(p->columns), rows_(p->rows), across_((std::size_t(p->columns) + kTileSide - 1) / kTileSide),
        tiles_(across_ * ((std::size_t(p->rows) + kTileSide - 1) / kTileSide)) {}
  // False when the pixel lies outside the picture or was met already.
  bool Meet(std::int64_t x, std::int64_t y) {
    if (std::uint64_t(x) >= columns_ || std::uint64_t(y) >= rows_) return false;
    std::unique_ptr<Rows>& tile = tiles_[std::size_t(y) / kTileSide * across_ + std::size_t(x) / kTileSide];
    if (!tile) tile = std::make_unique<Rows>(Rows{});
    std::uint32_t& row = (*tile)[std::size_t(y) % kTileSide];
    const std::uint32_t bit = std::uint32_t(1) << (std::uint64_t(x) % kTileSide);
    if ((row & bit) != 0) return false;
    row |= bit;
    return true;
  }

 private:
  using Rows = std::array<std::uint32_t, kTileSide>;
  std::uint64_t columns_, rows_;
  std::size_t across_;
  std::vector<std::unique_ptr<Rows>> tiles_;
};

// A box of the page about a large filled shape's core that the strokes' ink reaches, with the
// shape's pixels erasing leaves whole in it (a picture of the box's size).
struct Region {
  std::int64_t left, top, right, bottom;
  Plain leftWhole;
  // The bodies and solids in the box that leftWhole was marked from.
  Plain bodies, solids;
  bool Holds(std::int64_t x, std::int64_t y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
};

// The boxes about the cores (ink filledDepth from white with the pin-holes filled, joined 8-wise,
// as erasing reads them) that the strokes' ink lies on and that span more than half largestShape:
// a heavy letter's core joined through a pin-hole to the letter it touches is then one core to
// this pass and to erasing alike. A core the bodies cover but for an eighth is drawn (erasing
// judges the shape by its squares of ink about the core, a quarter of them beyond the bodies
// leaving it whole): a frame's thick border, spanning the page, is passed over. Each box reaches
// FilledShapeMargin beyond its core, as a band of the erasing does, and boxes that meet are joined,
// so that a shape lies whole in one box.
std::vector<Region> RegionsOfLargeCores(const std::vector<R2vPrimitive>& primitives, const TPicture* scanned,
                                        const TPicture* bodies) {
  const DrawingMeasures measures = DrawingMeasuresOf(scanned);
  const std::int64_t margin = FilledShapeMargin(measures);
  std::vector<Region> regions;
  // Each pixel is tested for a core once.
  PixelsMet met(scanned);
  std::vector<std::pair<int, int>> stack, hole;
  const auto inCore = [&](int x, int y) {
    return met.Meet(x, y) && r2vInCoreHolesFilled(scanned, x, y, measures.filledDepth, hole);
  };
  const auto follow = [&](std::int64_t x, std::int64_t y) {
    std::int64_t left = x, right = x, top = y, bottom = y, pixels = 0, beyond = 0;
    if (!inCore(int(x), int(y))) return;
    stack.assign(1, {int(x), int(y)});
    while (!stack.empty()) {
      const auto [px, py] = stack.back();
      stack.pop_back();
      left = std::min<std::int64_t>(left, px), right = std::max<std::int64_t>(right, px);
      top = std::min<std::int64_t>(top, py), bottom = std::max<std::int64_t>(bottom, py);
      ++pixels;
      beyond += !r2vInkAtPixel(bodies, std::uint32_t(px), std::uint32_t(py));
      for (int ny = py - 1; ny <= py + 1; ++ny) {
        for (int nx = px - 1; nx <= px + 1; ++nx) {
          if (met.Meet(nx, ny) && r2vBesideCoreInCore(scanned, nx, ny, px, py, measures.filledDepth, hole))
            stack.emplace_back(nx, ny);
        }
      }
    }
    if (2 * (right - left) <= measures.largestShape && 2 * (bottom - top) <= measures.largestShape) return;
    if (8 * beyond <= pixels) return;
    regions.push_back({std::max<std::int64_t>(0, left - margin), std::max<std::int64_t>(0, top - margin),
                       std::min<std::int64_t>(scanned->columns - 1, right + margin),
                       std::min<std::int64_t>(scanned->rows - 1, bottom + margin), nullptr, nullptr,
                       nullptr});
  };
  // A core is as wide as a square of 2 filledDepth - 1 pixels: a sample every two pixels meets
  // the core of any shape a stroke crosses.
  for (const R2vPrimitive& p : primitives) {
    const double half = PenOf(p) / 2;
    if (p.kind == 0 || !(half > 0)) continue;
    int step = 0;
    AlongCentreLine(p, [&](const Sample& s) {
      if (step++ % 4 == 0) InkAcross(scanned, s, half, follow);
    });
  }
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < regions.size() && !joined; ++i) {
      for (std::size_t j = i + 1; j < regions.size() && !joined; ++j) {
        Region& a = regions[i];
        const Region& b = regions[j];
        if (a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top) continue;
        a.left = std::min(a.left, b.left), a.top = std::min(a.top, b.top);
        a.right = std::max(a.right, b.right), a.bottom = std::max(a.bottom, b.bottom);
        regions.erase(regions.begin() + std::ptrdiff_t(j));
        joined = true;
      }
    }
  }
  return regions;
}

// The box of `from` columns x rows from its corner (left, top) (inside `from`), drawn into `to`
// with its corner at (toLeft, toTop) run by run, each row's runs read a tile word at a time.
void CopyBox(const TPicture* from, std::int64_t left, std::int64_t top, std::int64_t columns, std::int64_t rows,
             TPicture* to, std::int64_t toLeft, std::int64_t toTop) {
  if (columns <= 0) return;
  // Room for every run of a row and the end pair.
  std::vector<std::int32_t> runs(std::size_t(columns) + 4);
  // The rows are only read.
  TPicture* source = const_cast<TPicture*>(from);
  const auto first = std::uint32_t(left), last = std::uint32_t(left + columns - 1);
  for (std::int64_t y = 0; y < rows; ++y) {
    GetSlineTPicture(source, std::uint32_t(top + y), runs.data(), first, last, nullptr);
    for (std::size_t k = 0; runs[k] != kSlineEnd; k += 2)
      Drawn(PutClippedSpan(to, toTop + y, runs[k] - left + toLeft, runs[k + 1] - 1 - left + toLeft, 1) != 0);
  }
}

// The box of `from` with its corner at (left, top), copied into `to` (the box's size).
void CopyBox(const TPicture* from, TPicture* to, std::int64_t left, std::int64_t top) {
  CopyBox(from, left, top, std::int64_t(to->columns), std::int64_t(to->rows), to, 0, 0);
}

// Whether two pictures hold the same pixels, compared a row's runs at a time.
bool SamePixels(const TPicture* a, const TPicture* b) {
  if (a->rows != b->rows || a->columns != b->columns) return false;
  if (a->columns == 0) return true;
  std::vector<std::int32_t> runsA(std::size_t(a->columns) + 4), runsB(runsA.size());
  // The rows are only read.
  TPicture* first = const_cast<TPicture*>(a);
  TPicture* second = const_cast<TPicture*>(b);
  for (std::uint32_t y = 0; y < a->rows; ++y) {
    GetSlineTPicture(first, y, runsA.data(), 0, a->columns - 1, nullptr);
    GetSlineTPicture(second, y, runsB.data(), 0, b->columns - 1, nullptr);
    for (std::size_t k = 0;; ++k) {
      if (runsA[k] != runsB[k]) return false;
      if (runsA[k] == kSlineEnd) break;
    }
  }
  return true;
}

// Drops the strokes, of any length, that stand for part of a beam, a clef, a brace or a large
// letter left whole, decided as erasing decides it by the entities' bodies and solids, in a box
// about each such shape, starting from `drawn` (the bodies and solids of `primitives` as they
// are). Dropping a stroke can leave another shape it helped draw undrawn, whose strokes then go
// in turn. Whether it dropped any.
bool DropStrokesOfLargeShapes(std::vector<R2vPrimitive>& primitives, TPicture* scanned, Bodies drawn) {
  std::vector<Region> regions = RegionsOfLargeCores(primitives, scanned, drawn.bodies.get());
  drawn = {};
  if (regions.empty()) return false;
  // Only the strokes reaching into a box matter to its shapes.
  const auto reaches = [&](const R2vPrimitive& p) {
    const Box b = BoxOf(p);
    const double pen = PenOf(p) + 2;
    return std::any_of(regions.begin(), regions.end(), [&](const Region& r) {
      return b.right + pen >= double(r.left) && b.left - pen <= double(r.right) &&
             b.bottom + pen >= double(r.top) && b.top - pen <= double(r.bottom);
    });
  };
  std::vector<std::size_t> near;
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    if (primitives[i].kind != 0 && reaches(primitives[i])) near.push_back(i);
  }
  const auto onShape = [&](std::int64_t x, std::int64_t y) {
    for (const Region& r : regions) {
      // A pixel beside the shape's squares is its rim.
      for (std::int64_t ny = y - 1; ny <= y + 1; ++ny) {
        for (std::int64_t nx = x - 1; nx <= x + 1; ++nx) {
          if (r.Holds(nx, ny) && r2vInkAt(r.leftWhole.get(), double(nx - r.left), double(ny - r.top)))
            return true;
        }
      }
    }
    return false;
  };
  bool any = false;
  for (bool dropped = true; dropped;) {
    const Registered bodies = Made<Registered>(rastAllocRegisterImage(scanned));
    const Registered solids = Made<Registered>(rastAllocRegisterImage(scanned));
    for (const std::size_t i : near) {
      const R2vPrimitive& p = primitives[i];
      if (p.kind != 0) Drawn(DrawEntityBody(bodies.get(), solids.get(), p.kind, p.data) != 0);
    }
    for (Region& r : regions) {
      const auto made = [&] {
        return Made<Plain>(
            AllocTPicture(std::uint32_t(r.bottom - r.top + 1), std::uint32_t(r.right - r.left + 1)));
      };
      Plain boxBodies = made(), boxSolids = made();
      CopyBox(bodies.get(), boxBodies.get(), r.left, r.top);
      CopyBox(solids.get(), boxSolids.get(), r.left, r.top);
      // A box whose bodies and solids are as they were keeps the shapes left whole in it.
      if (r.bodies && SamePixels(r.bodies.get(), boxBodies.get()) &&
          SamePixels(r.solids.get(), boxSolids.get()))
        continue;
      const Plain ink = made();
      r.leftWhole = made();
      CopyBox(scanned, ink.get(), r.left, r.top);
      Drawn(MarkLargeShapesLeftWhole(ink.get(), boxSolids.get(), boxBodies.get(), r.leftWhole.get(),
                                     DrawingMeasuresOf(scanned)) != 0);
      r.bodies = std::move(boxBodies);
      r.solids = std::move(boxSolids);
    }
    dropped = false;
    for (const std::size_t i : near) {
      R2vPrimitive& p = primitives[i];
      if (p.kind == 0 || !StrokeOfShapeLeftWhole(p, scanned, onShape)) continue;
      p.kind = 0;
      dropped = any = true;
    }
  }
  return any;
}

}  // namespace

void r2vTakeOutShortStrokeBodies(TPicture* bodies, TPicture* solids, const TPicture* others,
                                 const std::vector<R2vPrimitive>& primitives,
                                 const std::vector<R2vPrimitive>& dropped, const TPicture* scanned) {
  const DrawingMeasures measures = DrawingMeasuresOf(scanned);
  struct Area {
    std::int64_t left, top, right, bottom;
  };
  // A body reaches half its pen and a pixel and a quarter from the centre-line; a stroke with no
  // extent of its own (no short stroke) is mended over the whole page.
  const auto areaOf = [&](const R2vPrimitive& p) {
    const Box b = BoxOf(p);
    if (!(b.right >= b.left && b.bottom >= b.top))
      return Area{0, 0, std::int64_t(scanned->columns) - 1, std::int64_t(scanned->rows) - 1};
    const double reach = PenOf(p) + 2;
    return Area{std::max<std::int64_t>(0, std::int64_t(std::floor(b.left - reach))),
                std::max<std::int64_t>(0, std::int64_t(std::floor(b.top - reach))),
                std::min<std::int64_t>(scanned->columns - 1, std::int64_t(std::ceil(b.right + reach))),
                std::min<std::int64_t>(scanned->rows - 1, std::int64_t(std::ceil(b.bottom + reach)))};
  };
  std::vector<Area> areas;
  for (const R2vPrimitive& p : dropped) {
    const Area a = areaOf(p);
    for (std::int64_t y = a.top; y <= a.bottom; ++y) Drawn(PutClippedSpan(bodies, y, a.left, a.right, 0) != 0);
    CopyBox(others, a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1, bodies, a.left, a.top);
    areas.push_back(a);
  }
  for (const R2vPrimitive& p : primitives) {
    if (p.kind == 0 || !ShortStroke(p, measures)) continue;
    const Area b = areaOf(p);
    if (std::any_of(areas.begin(), areas.end(), [&](const Area& a) {
          return b.left <= a.right && a.left <= b.right && b.top <= a.bottom && a.top <= b.bottom;
        }))
      Drawn(DrawEntityBody(bodies, solids, p.kind, p.data) != 0);
  }
}

void r2vDropStrokesOfShapesLeftWhole(std::vector<R2vPrimitive>& primitives, TPicture* scanned) {
  if (scanned == nullptr || scanned->columns == 0 || scanned->rows == 0) return;
  // Drawing every entity's body is the costly part of both steps, and the letters' step drops
  // only short strokes: the others' bodies (the long lines, most of the drawing) are drawn once
  // for both, the short strokes' again only about a stroke that went.
  const DrawingMeasures measures = DrawingMeasuresOf(scanned);
  const auto shortStroke = [&](const R2vPrimitive& p) { return ShortStroke(p, measures); };
  Bodies lasting = BlankBodies(scanned);
  DrawBodies(primitives, lasting, [&](const R2vPrimitive& p) { return !shortStroke(p); });
  Bodies drawn = CopyOf(lasting);
  DrawBodies(primitives, drawn, shortStroke);
  const std::vector<R2vPrimitive> dropped = DropStrokesOfLetters(primitives, scanned, drawn);
  if (!dropped.empty()) {
    r2vTakeOutShortStrokeBodies(drawn.bodies.get(), drawn.solids.get(), lasting.bodies.get(), primitives, dropped,
                                scanned);
  }
  lasting = {};
  // A letter whose strokes went with a large shape they helped draw may be left whole in turn.
  if (DropStrokesOfLargeShapes(primitives, scanned, std::move(drawn))) {
    Bodies left = BlankBodies(scanned);
    DrawBodies(primitives, left, [](const R2vPrimitive&) { return true; });
    DropStrokesOfLetters(primitives, scanned, left);
  }
}
