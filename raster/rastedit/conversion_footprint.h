// The pixels that the entities of a conversion account for. While a conversion runs, the engine
// hands the run a callback of its own: every primitive the record's callback accepts (answers
// non-zero) is drawn into a footprint picture, as wide as the primitive plus about a pixel each
// side for the rounding of its position and width and for ragged edges. A line or an arc takes
// its stroke's ink instead: the black under its pen and its round ends, and the ragged edge
// pixels beyond, up to the first white pixel across the stroke and no pixel whose centre lies
// more than a pixel and a half past the pen; where another stroke runs close
// beside, only ink connected to the pen's, so that a neighbour across a white gap of a pixel or
// two is never taken. A line, an arc or a circle whose centre-line runs between two strokes
// (joined from pieces of two close parallel strokes, crossing from one to the other), a small
// arc or circle that leaves the ink to turn from one such stroke into the other, and a short thin
// line across the gap between them (made of ragged edge pixels bridging it) account for neither
// and take nothing. A hole or a notch in a line's own stroke, where no other stroke runs close
// beside or where such holes are rare along the line (a long line drifting from one stroke to
// another lies over the gap between them for a good share of its length), is no such gap: the
// line takes its whole stroke all the same. Nor is the white that
// the lines recognition puts from crest to crest of a dense wave meet where the thin S-shaped
// stroke strays off them and at each crest's wedge: two such lines that each follow one thin
// stroke the whole way and meet as the two sides of a wedge take the strokes they follow, so
// that the wave leaves the image with them. An arc of no radius, or with an end far off its
// circle, takes nothing. Erasing the converted raster then takes only the selected pixels under
// the footprint; whatever produced no entity (a filled disc, a blob, text the vectoriser skipped)
// stays in the picture, and a filled shape is taken whole or left whole (filled_shapes_whole.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/rastedit/redit_records.h"

// Draws one primitive (kind and data as the entity callbacks get them) into `bodies` as the
// drawing shows it, a pixel wider each side for the rounding of its position (a solid: the pixels
// whose centres lie within a pixel and a half of it), and a solid's inside (the pixels whose
// centres lie in it) into `solids`: where the entities lie, for keeping filled shapes whole. 1,
// or 0 when drawing failed.
int DrawEntityBody(TPicture* bodies, TPicture* solids, int kind, const void* data);

// Whether erasing takes nothing for a line (data as the entity callbacks get it, in
// `selection`): its centre-line runs between two strokes, not over a hole or a notch in its own,
// and no one thin stroke follows it (a line joined from pieces of two close strokes). `selection`
// is only read.
bool LineTakesNoStroke(const TPicture* selection, const std::int32_t* line);

// Whether a line's centre-line runs between two strokes: erasing then takes its stroke only as
// a side of a thin wave's crest, if at all. `selection` is only read.
bool LineRunsBetweenTwoStrokes(const TPicture* selection, const std::int32_t* line);

// Whether erasing takes nothing for an arc (data as the entity callbacks get it): it has no
// radius or an end far off its circle, it turns tightly from one stroke into another beside it,
// or its centre-line runs between two strokes. `selection` is only read.
bool ArcTakesNoStroke(const TPicture* selection, const std::int32_t* arc);

class ConversionFootprint {
 public:
  // An empty footprint of the selection's size; ok() is false when it cannot be made.
  explicit ConversionFootprint(TPicture* selection);
  ~ConversionFootprint();
  ConversionFootprint(const ConversionFootprint&) = delete;
  ConversionFootprint& operator=(const ConversionFootprint&) = delete;

  bool ok() const {
    return picture_ != nullptr && solids_ != nullptr && bodies_ != nullptr && !failed_;
  }
  // Installs the recording callback in front of `callback` until the footprint ends; answers the
  // callback to hand to the run. One footprint records at a time.
  ReditEntityCallback Record(ReditEntityCallback callback);
  // Moves the selected pixels outside the footprint back into the work picture, leaving in the
  // selection only what the entities account for. 1, or 0 when a combination failed (the
  // selection and the work picture then hold every pixel between them still).
  int ReturnUnaccounted(TPicture* selection, TPicture* work) const;
  // The same without keeping filled shapes whole: right wherever the selection holds no filled
  // shape's core, and it spares reading the whole selection's depths.
  int ReturnUnaccountedStrokes(TPicture* selection, TPicture* work) const;

  // Walks every ray point by point, also along a level or an upright line, and draws every ray's
  // pixels again, also where the ray before it on its side took the same ones (drawn or kept
  // already, so the footprint comes out the same): the plain form, for tests that set the two
  // against each other.
  void DrawRepeatedRays() { drawRepeatedRays_ = true; }

  // The record's callback's answer for one primitive.
  int Forward(int kind, void* data) const;
  // Draws one primitive of the runs' kinds (data as the entity callbacks get it).
  void Draw(int kind, const void* data);

 private:
  TPicture* picture_;
  // Where the entities lie, for keeping filled shapes whole: the solids' insides, and every
  // entity as the drawing shows it, a pixel wider each side for the rounding of its position.
  TPicture* solids_;
  TPicture* bodies_;
  // A stroke's ink the band took beyond the pen's edge, taken only under some entity's body: a
  // thin fringe along the strokes, kept as its pixels rather than as a picture of the page.
  std::vector<std::pair<std::int64_t, std::int64_t>> beyond_;
  TPicture* selection_;  // read while primitives are drawn, for the ink bands of strokes
  ReditEntityCallback callback_ = nullptr;
  bool failed_ = false;
  bool drawRepeatedRays_ = false;

  // A line that runs between two strokes only where the thin stroke it follows strays off it, as
  // a wave's stroke does off the line recognition puts from crest to crest, and that stroke's
  // pixels while it waits for the arm on the wedge's other side (see RecordArm); or, `written`,
  // a line that took its stroke as lines do, or a line across a crest's wedge that took nothing
  // (see PartsBeyondPens), which may be that other side.
  struct Arm {
    double x0, y0, x1, y1, halfWidth;
    bool written;
    std::vector<std::pair<std::int64_t, std::int64_t>> waiting;
  };
  // Records an arm: it and each arm recorded before it that form a wedge with it take the pixels
  // they wait with. False when drawing them failed.
  bool RecordArm(Arm arm);
  // Each arm still waiting that forms a wedge with a written line (with a line across a crest's
  // wedge, one parting from it at the far end by more than both their pens) takes the pixels it
  // waits with. False when drawing them failed.
  bool TakeArmsMeetingSides() const;
  static bool PartsBeyondPens(const Arm& arm, const Arm& other);
  // Takes the band's ink beyond the edge that an entity's body lies over. False when the
  // combination failed.
  bool TakeEdgesUnderBodies() const;
  bool TakeWaiting(const Arm& arm) const;
  static std::vector<std::int64_t> Cells(const Arm& arm);
  bool Pair(const Arm& a, const Arm& b) const;
  // Whether `a` and `b` are the two sides of a wedge whose tip is an end of `a`.
  bool Wedge(const Arm& a, const Arm& b) const;
  std::vector<Arm> arms_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> armCells_;  // arms by cells they pass
  std::vector<Arm> sides_;  // written lines
  std::vector<Arm> strays_;  // lines running between strokes that follow no one stroke
};
