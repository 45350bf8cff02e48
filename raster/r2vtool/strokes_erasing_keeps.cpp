#include "raster/r2vtool/strokes_erasing_keeps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "raster/draw/span_writers.h"
#include "raster/r2vtool/drawing_scale.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/letter_strokes.h"
#include "raster/rastedit/conversion_footprint.h"

namespace {

using namespace letter_strokes;

// A stroke that keeps most of the ink under its pen over more than this share of its inked length
// does not take its stroke; the ragged ends and the rims that the pen's rounding leaves stay
// within it.
constexpr double kKeptShare = 0.25;
// The pen of a bold letter's strokes, inches (0.34 mm): a thinner pen's letter is a line
// drawing's small parts (a circle, a short line beside another) as often as text, and erasing
// takes those whole.
constexpr double kBoldPenInches = 4.0 / 300;
// The primitives erasing the pieces are found by square cells of this side, pixels.
constexpr std::int64_t kCell = 64;
// The page's ink about a piece that erasing it reads, pixels: the strokes close beside.
constexpr std::int64_t kMargin = 8;
// How far beyond its pen's reach drawing a primitive's footprint reads or marks pixels, pixels:
// its ragged edges and the strokes close beside. A primitive farther from a piece's window than
// this takes nothing in it, and drawing it there is the costly part of erasing the pieces.
constexpr double kFootprintBeyondReach = 16;

struct Piece {
  std::vector<Pixel> pixels;
  std::int64_t left, top, right, bottom;
  std::vector<std::size_t> strokes;  // the short strokes lying mostly on the piece
};

// The small pieces of ink (8-connected, no larger than a filled shape's largest), followed from
// the pixels the strokes' pens cover. A piece joined to a longer stroke is too large to be a
// letter.
class SmallPieces {
 public:
  explicit SmallPieces(const TPicture* scanned)
      : scanned_(scanned), largest_(DrawingMeasuresOf(scanned).largestShape), tilesAcross_((std::size_t(scanned->columns) + kTileSide - 1) / kTileSide),
        labels_(tilesAcross_ * ((std::size_t(scanned->rows) + kTileSide - 1) / kTileSide)) {}

  // The piece holding the black pixel (x, y), followed when new; -1 for a piece too large.
  int At(std::int64_t x, std::int64_t y) {
    if (const int known = Label(x, y); known != kUnknown) return known;
    const int id = int(pieces.size());
    Piece piece{{{x, y}}, x, y, x, y, {}};
    Label(x, y) = id;
    bool small = true;
    for (std::size_t next = 0; next < piece.pixels.size() && small; ++next) {
      const auto [px, py] = piece.pixels[next];
      // Most pixels lie with their eight neighbours in one tile: its ink and labels are looked
      // up once for all nine (the pixel's own labels are made, since it is labelled).
      Labels* const tile = TileAbout(px, py);
      const TileSlot slot = tile != nullptr ? r2vSlotAt(scanned_, std::uint32_t(px), std::uint32_t(py)) : TileSlot{};
      for (std::int64_t ny = py - 1; ny <= py + 1 && small; ++ny) {
        for (std::int64_t nx = px - 1; nx <= px + 1 && small; ++nx) {
          if (tile != nullptr ? !r2vInkInSlot(slot, std::uint32_t(nx), std::uint32_t(ny)) : !Ink(nx, ny))
            continue;
          int& label = tile != nullptr ? (*tile)[InTile(nx, ny)] : Label(nx, ny);
          if (label != kUnknown) {
            // Ink already followed into a large piece makes this piece part of it.
            small = label != kLarge;
            continue;
          }
          label = id;
          piece.pixels.emplace_back(nx, ny);
          piece.left = std::min(piece.left, nx), piece.right = std::max(piece.right, nx);
          piece.top = std::min(piece.top, ny), piece.bottom = std::max(piece.bottom, ny);
          small = piece.right - piece.left <= largest_ && piece.bottom - piece.top <= largest_;
        }
      }
    }
    if (!small) {
      for (const auto& [px, py] : piece.pixels) Label(px, py) = kLarge;
      return kLarge;
    }
    pieces.push_back(std::move(piece));
    return id;
  }

  std::vector<Piece> pieces;

 private:
  static constexpr int kUnknown = -2, kLarge = -1;
  using Labels = std::array<int, std::size_t(kTileSide) * kTileSide>;

  bool Ink(std::int64_t x, std::int64_t y) const {
    return x >= 0 && y >= 0 && x < std::int64_t(scanned_->columns) &&
           y < std::int64_t(scanned_->rows) &&
           r2vInkAtPixel(scanned_, std::uint32_t(x), std::uint32_t(y));
  }
  // The label of a pixel inside the picture; the labels are made only for the tiles a piece is
  // followed through, since the pieces lie about the short strokes.
  int& Label(std::int64_t x, std::int64_t y) {
    std::unique_ptr<Labels>& tile = labels_[std::size_t(y / kTileSide) * tilesAcross_ + std::size_t(x / kTileSide)];
    if (!tile) {
      tile = std::make_unique<Labels>();
      tile->fill(kUnknown);
    }
    return (*tile)[InTile(x, y)];
  }
  static std::size_t InTile(std::int64_t x, std::int64_t y) {
    return std::size_t(y % kTileSide) * kTileSide + std::size_t(x % kTileSide);
  }
  // The labels of the tile holding (x, y) and its eight neighbours, inside the picture; null
  // where they do not all lie in one tile or the tile has none made.
  Labels* TileAbout(std::int64_t x, std::int64_t y) const {
    if (x < 1 || y < 1 || x + 1 >= std::int64_t(scanned_->columns) || y + 1 >= std::int64_t(scanned_->rows) ||
        (x - 1) / kTileSide != (x + 1) / kTileSide || (y - 1) / kTileSide != (y + 1) / kTileSide)
      return nullptr;
    return labels_[std::size_t(y / kTileSide) * tilesAcross_ + std::size_t(x / kTileSide)].get();
  }

  const TPicture* scanned_;
  int largest_;
  std::size_t tilesAcross_;
  std::vector<std::unique_ptr<Labels>> labels_;  // by tile, row by row
};

// Whether the stroke's centre-line crosses white somewhere: a stroke lying on its ink the whole
// way is one the footprint takes.
bool CrossesWhite(const R2vPrimitive& p, const TPicture* scanned) {
  bool white = false;
  AlongCentreLine(p, [&](const Sample& s) { white = white || !r2vInkAt(scanned, s.x, s.y); });
  return white;
}

// The piece most of whose ink under the stroke's pen it is, or -1.
int PieceUnder(const R2vPrimitive& p, const TPicture* scanned, SmallPieces& pieces) {
  const double half = PenOf(p) / 2;
  // A short stroke's pen meets only a few pieces: a short list searched in turn beats a hash.
  std::vector<std::pair<int, int>> samples;
  int inked = 0;
  AlongCentreLine(p, [&](const Sample& s) {
    InkAcross(scanned, s, half, [&](std::int64_t x, std::int64_t y) {
      ++inked;
      const int id = pieces.At(x, y);
      const auto found = std::find_if(samples.begin(), samples.end(), [&](const auto& c) { return c.first == id; });
      if (found != samples.end()) ++found->second;
      else samples.emplace_back(id, 1);
    });
  });
  // At most one piece holds more than half the samples, so the order they are met in is moot.
  for (const auto& [id, count] : samples) {
    if (id >= 0 && 2 * count > inked) return id;
  }
  return -1;
}

// The extent of a primitive's ink in pixels: its centre-line's box widened by its pen, or the
// corners' box of a solid.
Box ReachOf(const R2vPrimitive& p) {
  if ((p.kind & 15) == 4) {
    Box b;
    for (int i = 0; i < 6; i += 2) b.Add(p.data[i] / kR2vUnit, p.data[i + 1] / kR2vUnit);
    return b;
  }
  Box b = BoxOf(p);
  const double reach = PenOf(p) / 2 + 2;
  return {b.left - reach, b.top - reach, b.right + reach, b.bottom + reach};
}

// Whether the extent, widened by how far a footprint reaches beyond it, meets the window.
bool Meets(const Box& b, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  const double m = kFootprintBeyondReach;
  return b.right + m >= double(left) && b.left - m <= double(right) && b.bottom + m >= double(top) &&
         b.top - m <= double(bottom);
}

// The short primitives by the square cells their extent reaches.
class ShortPrimitives {
 public:
  ShortPrimitives(const std::vector<R2vPrimitive>& primitives, const DrawingMeasures& m)
      : seen_(primitives.size(), 0) {
    for (std::size_t i = 0; i < primitives.size(); ++i) {
      const R2vPrimitive& p = primitives[i];
      const int kind = p.kind & 15;
      if (p.kind == 0 || kind < 1 || kind > 4 || (kind != 4 && !Short(p, m))) continue;
      const Box b = ReachOf(p);
      if (!(b.right >= b.left && b.bottom >= b.top)) continue;
      for (std::int64_t cy = Cell(b.top); cy <= Cell(b.bottom); ++cy) {
        for (std::int64_t cx = Cell(b.left); cx <= Cell(b.right); ++cx) cells_[Key(cx, cy)].push_back(i);
      }
    }
  }

  // Calls visit(index) once for each short primitive whose cells meet the window's.
  template <typename Visit>
  void Near(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, Visit visit) {
    ++stamp_;
    for (std::int64_t cy = Cell(double(top)); cy <= Cell(double(bottom)); ++cy) {
      for (std::int64_t cx = Cell(double(left)); cx <= Cell(double(right)); ++cx) {
        const auto found = cells_.find(Key(cx, cy));
        if (found == cells_.end()) continue;
        for (const std::size_t i : found->second) {
          if (seen_[i] == stamp_) continue;
          seen_[i] = stamp_;
          visit(i);
        }
      }
    }
  }

 private:
  static std::int64_t Cell(double v) { return std::int64_t(std::floor(v / double(kCell))); }
  static std::int64_t Key(std::int64_t cx, std::int64_t cy) { return cy * (std::int64_t(1) << 32) + cx; }

  std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
  std::vector<unsigned> seen_;
  unsigned stamp_ = 0;
};

// The primitive moved by (-left, -top) whole pixels.
R2vPrimitive Moved(R2vPrimitive p, std::int64_t left, std::int64_t top) {
  const auto dx = std::int32_t(left * std::int64_t(kR2vUnit)), dy = std::int32_t(top * std::int64_t(kR2vUnit));
  const auto move = [&](int x, int y) { p.data[x] -= dx, p.data[y] -= dy; };
  switch (p.kind & 15) {
    case 1: move(0, 1), move(2, 3); break;
    case 2: move(0, 1), move(3, 4), move(5, 6); break;
    case 3: move(0, 1); break;
    case 4: move(0, 1), move(2, 3), move(4, 5); break;
    default: break;
  }
  return p;
}

// The share of the stroke's inked length along which most of the ink under its pen (in `ink`)
// stays in `kept`.
double KeptShare(const R2vPrimitive& stroke, const TPicture* ink, const TPicture* kept) {
  const double half = PenOf(stroke) / 2;
  int inked = 0, keeping = 0;
  AlongCentreLine(stroke, [&](const Sample& s) {
    int under = 0, staying = 0;
    double lastX = -1, lastY = -1;
    for (double d = -half; d <= half; d += kStep) {
      const double x = r2vRoundHalfAway(s.x - d * s.uy), y = r2vRoundHalfAway(s.y + d * s.ux);
      if ((x == lastX && y == lastY) || !r2vInkAt(ink, x, y)) continue;
      lastX = x, lastY = y;
      ++under;
      staying += r2vInkAt(kept, x, y);
    }
    if (under == 0) return;
    ++inked;
    keeping += 2 * staying > under;
  });
  return inked > 0 ? double(keeping) / inked : 0;
}

// Whether the piece holds strokes and no filled shape's core: erasing takes a letter holding a
// filled shape whole or leaves it whole (shape_strokes.h), a thinner one stroke by stroke.
bool ErasedAsStrokes(const Piece& p, const DrawingMeasures& m) {
  return !p.strokes.empty() &&
         !HoldsInkAsDeep(p.pixels, p.left, p.top, p.right - p.left + 1, p.bottom - p.top + 1,
                         m.filledDepth);
}

// A window of the page: its ink, and what erasing it keeps.
struct Window {
  std::int64_t left, top, right, bottom;
  Plain ink, kept;
};

// Erases the window of the page as erasing would, by the primitives `draw` visits, and returns
// what it keeps. With `shapes`, filled shapes are taken or left whole as erasing the page does
// (the window is to hold the shapes whole, and is read at the page's resolution).
template <typename Draw>
Window Erased(const TPicture* scanned, std::int64_t left, std::int64_t top, std::int64_t right,
              std::int64_t bottom, bool shapes, Draw draw) {
  left = std::max<std::int64_t>(left, 0), top = std::max<std::int64_t>(top, 0);
  right = std::min<std::int64_t>(right, scanned->columns - 1);
  bottom = std::min<std::int64_t>(bottom, scanned->rows - 1);
  const auto made = [&] {
    Plain p = Made<Plain>(AllocTPicture(std::uint32_t(bottom - top + 1), std::uint32_t(right - left + 1)));
    p->rowDpi = scanned->rowDpi, p->columnDpi = scanned->columnDpi;
    return p;
  };
  Window w{left, top, right, bottom, made(), made()};
  const Plain selection = made();
  // The page's ink copied a run at a time: a span per pixel was much of the copy's cost.
  for (std::int64_t y = top; y <= bottom; ++y) {
    for (std::int64_t x = left; x <= right; ++x) {
      if (!r2vInkAtPixel(scanned, std::uint32_t(x), std::uint32_t(y))) continue;
      std::int64_t last = x;
      while (last < right && r2vInkAtPixel(scanned, std::uint32_t(last + 1), std::uint32_t(y))) ++last;
      Drawn(PutClippedSpan(w.ink.get(), y - top, x - left, last - left, 1) != 0);
      Drawn(PutClippedSpan(selection.get(), y - top, x - left, last - left, 1) != 0);
      x = last;
    }
  }
  ConversionFootprint footprint(selection.get());
  Drawn(footprint.ok());
  draw([&](const R2vPrimitive& p) {
    const R2vPrimitive moved = Moved(p, left, top);
    footprint.Draw(moved.kind, moved.data);
  });
  Drawn(footprint.ok());
  // What erasing takes stays in the selection; the rest goes to `kept`.
  Drawn((shapes ? footprint.ReturnUnaccounted(selection.get(), w.kept.get())
                : footprint.ReturnUnaccountedStrokes(selection.get(), w.kept.get())) != 0);
  return w;
}

// Erases the piece's window of the page as erasing would, by the short primitives over it, and
// drops the piece's strokes that would keep their ink. The window holds the page's ink about the
// piece, since how much a stroke takes depends on the strokes close beside it; a long line
// across a letter is left out (it takes only its own stroke's ink, no letter's).
void DropStrokesErasingKeeps(std::vector<R2vPrimitive>& primitives, const Piece& piece,
                             const TPicture* scanned, ShortPrimitives& near) {
  const Window w = Erased(scanned, piece.left - kMargin, piece.top - kMargin, piece.right + kMargin,
                          piece.bottom + kMargin, false, [&](const auto& draw) {
                            near.Near(piece.left - kMargin, piece.top - kMargin, piece.right + kMargin,
                                      piece.bottom + kMargin, [&](std::size_t i) {
                                        if (primitives[i].kind != 0 &&
                                            Meets(ReachOf(primitives[i]), piece.left - kMargin,
                                                  piece.top - kMargin, piece.right + kMargin,
                                                  piece.bottom + kMargin))
                                          draw(primitives[i]);
                                      });
                          });
  for (const std::size_t i : piece.strokes) {
    if (KeptShare(Moved(primitives[i], w.left, w.top), w.ink.get(), w.kept.get()) > kKeptShare)
      primitives[i].kind = 0;
  }
}

// A line cut to the part of it that can reach into the window (its footprint reads and marks no
// farther than kFootprintBeyondReach past its pen): drawing a long line whole into a small window
// is most of the cost of erasing it. None for other kinds and for a line that misses the window.
std::optional<R2vPrimitive> ClippedLine(const R2vPrimitive& p, std::int64_t left, std::int64_t top,
                                        std::int64_t right, std::int64_t bottom) {
  if ((p.kind & 15) != 1) return std::nullopt;
  const double m = PenOf(p) / 2 + kFootprintBeyondReach;
  const double x0 = p.data[0] / kR2vUnit, y0 = p.data[1] / kR2vUnit;
  const double dx = p.data[2] / kR2vUnit - x0, dy = p.data[3] / kR2vUnit - y0;
  double from = 0, to = 1;
  // Liang-Barsky: the share of the segment inside each of the box's four sides.
  const auto side = [&](double q, double d) {
    if (d == 0) return q >= 0;
    const double t = q / d;
    if (d < 0) from = std::max(from, t);
    else to = std::min(to, t);
    return from <= to;
  };
  if (!side(x0 - (double(left) - m), -dx) || !side(double(right) + m - x0, dx) ||
      !side(y0 - (double(top) - m), -dy) || !side(double(bottom) + m - y0, dy))
    return R2vPrimitive{};  // kind 0: nothing to draw
  R2vPrimitive clipped = p;
  clipped.data[0] = std::int32_t(std::lround((x0 + from * dx) * kR2vUnit));
  clipped.data[1] = std::int32_t(std::lround((y0 + from * dy) * kR2vUnit));
  clipped.data[2] = std::int32_t(std::lround((x0 + to * dx) * kR2vUnit));
  clipped.data[3] = std::int32_t(std::lround((y0 + to * dy) * kR2vUnit));
  return clipped;
}

// Whether the ink within the box holds ink `deep` pixels from white (HoldsInkAsDeep), the box
// widened by that depth so that a core reaching into it from beside counts whole.
bool InkAsDeepUnder(const Box& b, const TPicture* scanned, int deep) {
  const auto left = std::max<std::int64_t>(0, std::int64_t(std::floor(b.left)) - deep);
  const auto top = std::max<std::int64_t>(0, std::int64_t(std::floor(b.top)) - deep);
  const auto right = std::min<std::int64_t>(scanned->columns - 1, std::int64_t(std::ceil(b.right)) + deep);
  const auto bottom = std::min<std::int64_t>(scanned->rows - 1, std::int64_t(std::ceil(b.bottom)) + deep);
  std::vector<Pixel> ink;
  for (std::int64_t y = top; y <= bottom; ++y) {
    for (std::int64_t x = left; x <= right; ++x) {
      if (r2vInkAtPixel(scanned, std::uint32_t(x), std::uint32_t(y))) ink.emplace_back(x, y);
    }
  }
  return right >= left && bottom >= top &&
         HoldsInkAsDeep(ink, left, top, right - left + 1, bottom - top + 1, deep);
}

// Drops a short stroke lying on no small piece (letters touching their neighbours join into a
// piece larger than a letter) that would keep its ink. It is judged in a window about it, erased
// by every primitive reaching into the window, long lines too (the outline a stroke runs into
// takes their junction's ink). Where the ink about it holds a filled shape's core (a letter of a
// pen that holds one), the window is wide enough to hold that shape whole, and the filled shapes
// are kept whole or taken whole as erasing the page keeps them. Without one, erasing takes the
// touching letters stroke by stroke as recognition wrote them; only a stroke of a thick pen
// (kThickPenInches, read at the picture's resolution) is judged there: at a fax's resolution such
// a pen is too few pixels to hold a core, a word's heavy letters merge into one piece, and a stroke
// recognition ran along its rims across several letters takes little of the ink under its pen.
bool DropStrokeOnLargePiece(std::vector<R2vPrimitive>& primitives, std::size_t stroke,
                            const TPicture* scanned, const std::vector<std::pair<Box, std::size_t>>& reaches,
                            const DrawingMeasures& m) {
  const Box b = ReachOf(primitives[stroke]);
  const bool shapes = InkAsDeepUnder(b, scanned, m.filledDepth);
  if (!shapes && PenOf(primitives[stroke]) < r2vPixelsOfInches(scanned, kThickPenInches)) return false;
  const std::int64_t margin = shapes ? FilledShapeMargin(m) : kMargin;
  const auto left = std::int64_t(std::floor(b.left)) - margin, top = std::int64_t(std::floor(b.top)) - margin;
  const auto right = std::int64_t(std::ceil(b.right)) + margin, bottom = std::int64_t(std::ceil(b.bottom)) + margin;
  const Window w = Erased(scanned, left, top, right, bottom, shapes, [&](const auto& draw) {
    for (const auto& [reach, i] : reaches) {
      if (primitives[i].kind == 0 || !Meets(reach, left, top, right, bottom)) continue;
      const std::optional<R2vPrimitive> clipped = ClippedLine(primitives[i], left, top, right, bottom);
      if (!clipped) draw(primitives[i]);
      else if (clipped->kind != 0) draw(*clipped);
    }
  });
  if (KeptShare(Moved(primitives[stroke], w.left, w.top), w.ink.get(), w.kept.get()) <= kKeptShare)
    return false;
  primitives[stroke].kind = 0;
  return true;
}

}  // namespace

void r2vDropStrokesErasingKeeps(std::vector<R2vPrimitive>& primitives, TPicture* scanned) {
  if (scanned == nullptr || scanned->columns == 0 || scanned->rows == 0) return;
  const DrawingMeasures measures = DrawingMeasuresOf(scanned);
  // A pen is measured in whole pixels.
  const double boldPen = std::round(r2vPixelsOfInches(scanned, kBoldPenInches));
  SmallPieces pieces(scanned);
  std::vector<std::size_t> onLargePieces;
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    const R2vPrimitive& p = primitives[i];
    if (p.kind == 0 || PenOf(p) < boldPen || !Short(p, measures) || !CrossesWhite(p, scanned)) continue;
    const int id = PieceUnder(p, scanned, pieces);
    if (id >= 0) pieces.pieces[std::size_t(id)].strokes.push_back(i);
    else onLargePieces.push_back(i);
  }
  // A bold stroke on a large piece lying on its ink the whole way is judged once a stroke beside
  // it is dropped: the letter they drew together may then be left whole.
  const auto onLargePiece = [&](std::size_t i) {
    const R2vPrimitive& p = primitives[i];
    return p.kind != 0 && PenOf(p) >= boldPen && Short(p, measures) && PieceUnder(p, scanned, pieces) < 0;
  };
  ShortPrimitives near(primitives, measures);
  for (const Piece& piece : pieces.pieces) {
    if (ErasedAsStrokes(piece, measures)) DropStrokesErasingKeeps(primitives, piece, scanned, near);
  }
  if (onLargePieces.empty()) return;
  std::vector<std::pair<Box, std::size_t>> reaches;
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    const int kind = primitives[i].kind & 15;
    if (primitives[i].kind != 0 && kind >= 1 && kind <= 4) reaches.emplace_back(ReachOf(primitives[i]), i);
  }
  std::vector<bool> judged(primitives.size(), false);
  while (!onLargePieces.empty()) {
    std::vector<Box> dropped;
    for (const std::size_t i : onLargePieces) {
      judged[i] = true;
      const Box reach = ReachOf(primitives[i]);
      if (primitives[i].kind != 0 && DropStrokeOnLargePiece(primitives, i, scanned, reaches, measures))
        dropped.push_back(reach);
    }
    onLargePieces.clear();
    for (const auto& entry : reaches) {
      const Box& reach = entry.first;
      const std::size_t i = entry.second;
      if (judged[i]) continue;
      // The piece under a stroke is followed only for one beside a dropped stroke: following it
      // for every other was most of the pass, and whether a stroke lies on a large piece does not
      // hang on which pieces were followed before.
      const bool beside = std::any_of(dropped.begin(), dropped.end(), [&](const Box& d) {
        return Meets(reach, std::int64_t(d.left), std::int64_t(d.top), std::int64_t(d.right), std::int64_t(d.bottom));
      });
      if (beside && onLargePiece(i)) onLargePieces.push_back(i);
    }
  }
}

void r2vDropArcsTakingNoStroke(std::vector<R2vPrimitive>& primitives, TPicture* scanned) {
  if (scanned == nullptr || scanned->columns == 0 || scanned->rows == 0) return;
  for (R2vPrimitive& p : primitives) {
    if ((p.kind & 15) == 2 && ArcTakesNoStroke(scanned, p.data)) p.kind = 0;
  }
}
