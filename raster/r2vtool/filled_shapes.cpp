#include "raster/r2vtool/filled_shapes.h"

#include "raster/r2vtool/filled_shapes_walk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "raster/r2vtool/drawing_scale.h"

namespace filled_shapes {

namespace {

// Taking a line out of a shape or writing a shape can bare another shape to a line; the pieces
// made are looked at again, this many times at most.
constexpr int kRounds = 4;

}  // namespace

// The plain lines beside those that went (their boxes overlap) are walked again: the ink the
// gone ones took may now be a shape at such a line's end (an arrowhead that recognition traced
// into stubby strokes beside the shaft, left whole by one of them while the shaft runs on into
// it and would cut it).
void Walk::WakeLinesBeside(const std::vector<int>& gone, std::vector<char>& walking) const {
  for (const int k : gone) {
    if (std::size_t(k) >= places.boxes.size()) continue;
    const Places::Box& box = places.boxes[std::size_t(k)];
    for (double y = std::floor(box.top / kCell); y <= std::floor(box.bottom / kCell); ++y) {
      for (double x = std::floor(box.left / kCell); x <= std::floor(box.right / kCell); ++x) {
        for (const int i : places.At(x * kCell, y * kCell)) {
          const R2vPrimitive& p = primitives[std::size_t(i)];
          if ((p.kind & 15) != 1 || (p.kind & 16) != 0 || std::size_t(i) >= walking.size())
            continue;
          const Places::Box& other = places.boxes[std::size_t(i)];
          if (other.left <= box.right && box.left <= other.right && other.top <= box.bottom &&
              box.top <= other.bottom)
            walking[std::size_t(i)] = 1;
        }
      }
    }
  }
}

}  // namespace filled_shapes

void r2vWriteOrLeaveFilledShapesWhole(std::vector<R2vPrimitive>& primitives, TPicture* traced,
                                      TPicture* scanned, R2vConverted converted) {
  using namespace filled_shapes;
  if (traced == nullptr) return;
  Walk walk{primitives, traced, scanned, {}, {}, {}, {}, {}};
  walk.roundEndPen = r2vPixelsOfInches(traced, kRoundEndPenInches);
  walk.leavesWhole = converted == R2vConverted::kErased;
  walk.largestMark = LargestMark(DrawingMeasuresOf(traced));
  walk.largestMarker = r2vPixelsOfInches(traced, kLargestMarkerInches);
  // Lines with a line style run over their gaps by design and stay as they are.
  auto plain = [&](std::size_t i) {
    return (primitives[i].kind & 15) == 1 && (primitives[i].kind & 16) == 0;
  };
  // The lines to walk: all at first, then those that met shapes and the pieces made.
  std::vector<char> walking(primitives.size(), 1);
  // The places are laid out once: what a round writes takes its place as it is made, a piece
  // that keeps a line's index lies within the line's cells, and dropped primitives take none.
  // Thick lines run on to their round ends first, so that the walks see the ink they take.
  walk.places.Cover(traced->columns, traced->rows);
  for (int i = 0; i < int(primitives.size()); ++i) walk.places.Add(primitives, i);
  walk.RunThickEndsOnToInk();
  // The line each primitive is a piece of (itself for all but the pieces made here).
  std::vector<int> origin;
  Track(origin, primitives.size());
  // Each line as it was before it was first cut here (kind 0 for a line never cut).
  std::vector<R2vPrimitive> uncut(primitives.size(), R2vPrimitive{0, {}});
  for (int round = 0; round < kRounds; ++round) {
    walk.dropped.clear();
    // What the last round wrote besides the pieces (filled triangles, lines run on) is its own
    // origin; a line among it may meet a shape in this round and be cut.
    Track(origin, primitives.size());
    const int count = int(primitives.size());
    walking.resize(primitives.size(), 0);
    walk.swallowed.assign(primitives.size(), 0);
    walk.keptWhole.assign(primitives.size(), 0);
    std::vector<int> meeting;
    std::vector<Stretches> stretches;
    // The lines that went in this round, wholly: the ink they took is free for the next.
    std::vector<int> gone;
    for (int i = 0; i < count; ++i) {
      if (walking[std::size_t(i)] == 0 || !plain(std::size_t(i))) continue;
      Stretches found = walk.ShapesAlong(i, false);
      if (found.firm.empty() && found.small.empty()) continue;
      meeting.push_back(i);
      // A line gives way only to shapes it may be taken out of, never to small ones alone.
      const bool inside = !found.firm.empty() && Pieces(primitives[std::size_t(i)], found.firm).empty();
      walk.swallowed[std::size_t(i)] =
          !found.swallowing.empty() && Pieces(primitives[std::size_t(i)], found.swallowing).empty();
      walk.keptWhole[std::size_t(i)] = inside && walk.swallowed[std::size_t(i)] == 0;
      stretches.push_back(std::move(found));
    }
    for (int i = 0; i < count; ++i) {
      const R2vPrimitive& line = primitives[std::size_t(i)];
      if (!plain(std::size_t(i))) continue;
      const double length = std::hypot(line.data[2] - line.data[0], line.data[3] - line.data[1]);
      if (length <= kStubby * std::max(line.data[4], 1024) && walk.TracedFromShape(i))
        walk.swallowed[std::size_t(i)] = 1;
    }
    // Later rounds look only at the pieces made in this one.
    std::fill(walking.begin(), walking.end(), 0);
    for (std::size_t m = 0; m < meeting.size(); ++m) {
      const int i = meeting[m];
      const R2vPrimitive line = primitives[std::size_t(i)];
      if (!plain(std::size_t(i))) continue;
      // A line that gave way to a shape met before writes nothing of it: the shape is left
      // whole, and a polygon written for the ink off its stroke would leave the stroke cut.
      if (std::find(walk.dropped.begin(), walk.dropped.end(), i) != walk.dropped.end()) continue;
      const Ranges out = walk.ShapesAlong(i, true, stretches[m]).firm;
      if (out.empty()) continue;
      std::vector<R2vPrimitive> pieces = Pieces(line, out);
      if (pieces.empty() && walk.keptWhole[std::size_t(i)] != 0) continue;
      const std::size_t root = std::size_t(origin[std::size_t(i)]);
      if (uncut.size() <= root) uncut.resize(root + 1, R2vPrimitive{0, {}});
      if (uncut[root].kind == 0) uncut[root] = line;
      // The first piece keeps the line's place in the order of the output.
      primitives[std::size_t(i)].kind = 0;
      if (!pieces.empty()) primitives[std::size_t(i)] = pieces.front();
      walking[std::size_t(i)] = !pieces.empty();
      if (pieces.empty()) gone.push_back(i);
      // The pieces take their pixels at once, so that a line met later in this round does not
      // take the ink of this one's far pieces for its shape.
      for (std::size_t k = 1; k < pieces.size(); ++k) {
        primitives.push_back(pieces[k]);
        Track(origin, primitives.size() - 1);
        origin.push_back(origin[std::size_t(i)]);
        walk.places.Add(primitives, int(primitives.size()) - 1);
      }
    }
    for (const int i : walk.dropped) primitives[std::size_t(i)].kind = 0;
    walking.resize(primitives.size(), 1);
    gone.insert(gone.end(), walk.dropped.begin(), walk.dropped.end());
    walk.WakeLinesBeside(gone, walking);
    if (meeting.empty()) break;
  }
  // Shapes on their own, traced into stubby lines or filled triangles alone, are fitted to their
  // ink whole.
  {
    Walk::Seen seen;
    walk.FitShapesOfStubbyLines(seen);
    walk.RefitMadeTriangles(seen);
  }
  walk.FitDeepPiecesBesideTriangles();
  Track(origin, primitives.size());
  // Where the converted pixels stay, no shape needs a line taken out of it.
  if (walk.leavesWhole)
    JoinThroughWrittenShapes(primitives, origin);
  else
    JoinCutLinesWhole(primitives, origin, uncut);
  // Corners on the ink of both pictures: the scanned one is what the triangles stand for.
  for (R2vPrimitive& p : primitives) {
    if ((p.kind & 15) != 4) continue;
    if (!CornersOnInk(p, traced) || (scanned != nullptr && !CornersOnInk(p, scanned))) p.kind = 0;
  }
  // Short strokes alone that the rules above wrote as filled shapes are strokes.
  walk.WriteStrokePiecesAsLines();
}
