#include "raster/rastedit/conversion_footprint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "raster/draw/circles.h"
#include "raster/draw/fat_line.h"
#include "raster/draw/span_writers.h"
#include "raster/picture/geometry/geo_up_angle.h"
#include "raster/picture/geometry/geo_lines.h"
#include "raster/picture/ink_across.h"
#include "raster/picture/mask_tables.h"
#include "raster/picture/pixel_access.h"
#include "raster/picture/row_slots.h"
#include "raster/rastedit/centre_line_reach.h"
#include "raster/rastedit/conversion_footprint_rays.h"
#include "raster/rastedit/filled_shapes_whole.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/redit_handler_steps.h"

namespace {

constexpr double kExtended = 1024.0;
// What the footprint adds to the primitive's own width: the rounding of the run's positions and
// widths, and the edge pixels that a scan leaves ragged.
constexpr double kMargin = 2.0;
// How far beyond a written stroke's half width its erasing follows the stroke's ink, pixels: the
// edge pixels a scan leaves ragged and what the rounding of the run's position and width leaves
// of them.
constexpr double kBandReach = 2.0;
// How far beyond its edges a solid's body reaches, pixels: recognition puts a solid's corners on
// the ink's edges, so its body past them is the two pixels a scan leaves ragged there.
constexpr double kSolidReach = 1.5;
// Of that band, what lies within kEdgeReach of the pen (the margin's pixel for the rounding of the
// run's position and width) is the stroke's edge wherever it runs. Ink running on farther before
// the paper turns white is a stroke wider than the pen recognition measured (a figure's stem
// whose line follows only its middle, the cap past a line's end): the entities stand for it only
// where one of them is drawn over it; elsewhere erasing it loses ink that nothing replaces.
constexpr double kEdgeReach = 1.0;
// An entity stands for the ink whose pixels' centres lie within its pen and kStandsFor pixels
// (its body, see kBodyReach, reaches most of that), and a line or an arc takes none farther out
// by any path. A ray meets a pixel up to half a diagonal before the pixel's centre, so a pixel
// met within the edge may lie farther out than that: such a pixel is taken only under some
// entity's body.
constexpr double kStandsFor = 1.5;
// A ray's point lies on the centre-line's sample's normal, and a pixel the ray meets at a
// distance has its centre within half a pixel along each axis of that point: no farther than the
// distance and kPixelOffPoint from the centre-line. A pixel first met within kStandsFor beyond
// the pen less that and kPositionSlack (far more than the floating point of the positions, and
// of the measures of the distance, may add) is no pixel far from the stroke.
constexpr double kPixelOffPoint = std::numbers::sqrt2 / 2;
constexpr double kPositionSlack = 1.0 / 64;
// A centre-line runs between two strokes when, over some stretch of kBetweenWindow pixels, more
// than kBetweenShare of its samples lie on white paper with ink on both sides. Along a ragged
// stroke such samples come one or two together (a hole in a thin stroke beside a speck); a line
// crossing from one stroke to another a few pixels beside meets them over most of its middle.
constexpr double kBetweenWindow = 4.0;
constexpr double kBetweenShare = 0.5;
// Each such stretch is judged on its own. One of up to kHoleLongest pixels, inside the line or at
// an end (recognition ends a line where a hole breaks its stroke), with no other stroke close
// beside the line over kBesideSpan pixels before it or after it, is a hole or a notch in the
// line's own stroke (white inside the pen, or a bite out of its edge beside a ragged edge pixel;
// the hollow of a ring or a note head on it, 16 px across at 300 dpi): the line takes its
// stroke's ink there as anywhere. A stroke runs close beside where more than kBetweenShare of
// the rays across the line, past the line's own stroke as far as its band reaches, meet ink
// across white no wider than the gap the stretch lies over (the widest white its samples find
// between the ink either side) and kBesideGap, the ragged edge pixel by which the gap between
// two strokes varies along them. The stroke a line drifts onto lies across the very gap the line
// drifts over; a stroke across wider white (the next staff line, a few pens away however few
// pixels that is at a low resolution) is none the stretch leads to. A stroke crossing the line
// meets its rays only over a few pixels about the crossing. Any other stretch runs between two
// strokes, and the line takes nothing.
constexpr double kHoleLongest = 16.0;
constexpr double kBesideSpan = 4 * kBetweenWindow;
constexpr double kBesideGap = 1.0;
// A line joined from pieces of two strokes drifts from one to the other along its length, so
// that it lies over the white gap between them (1 px or more) for a share of at least one in
// its pen and a pixel of its length; the scan's bridges across the gap break that white into
// pockets but leave about half of it, and the ink under its two ends lies on either side of it.
// A line with a stroke close beside most of the way (one of a close pair) takes that stroke's
// edge with its own where the gap is bridged. Holes and notches in the line's own stroke are
// rare along it: where such stretches take up less than 1 / kCrossingShare of that share, the
// ink under both ends lies alike across the line and no stroke runs close beside most of it,
// each is one even beside another stroke (a beam leaning on a staff line, a junction at an
// arc's end).
constexpr double kCrossingShare = 4.0;
// Recognition also turns the ends of two close strokes into a small arc or circle that runs from
// one stroke across the white gap between them into the other (a U-turn). An arc or a circle of
// a radius up to twice its pen and kSmallReach pixels more is such a turn when its centre-line
// leaves the ink: over some stretch of kBetweenWindow pixels, more than kBetweenShare of its
// samples have white paper on them and half a pixel either side. Larger arcs are left alone:
// their centre-lines stray that far from a thin ragged stroke.
constexpr double kSmallReach = 3.0;
// And it makes a short line (up to its pen and kSmallReach pixels long) of the ragged edge pixels
// that bridge the gap between two close strokes: a rung across the gap, no wider than
// kRungWidest. A pixel beside the rung, either side, the paper runs from ink (one stroke) over a
// white gap of 1 to kWidestGap pixels to ink (the other stroke).
constexpr double kRungWidest = 2.5;
constexpr double kWidestGap = 6.0;
// A short line (up to kStrayLongest pixels) whose centre-line leaves the ink over a stretch (see
// kSmallReach) strays from the stroke it was made of: recognition skews a line of ragged edge
// pixels beside a close neighbour, and the line-end walk runs such a line's end on over white
// paper. It accounts for no stroke, and its footprint took pixels of a stroke no entity runs
// along. A line of a drawing lies on its ink; a long one may bridge a break in its stroke.
constexpr double kStrayLongest = 12.0;
// Recognition puts a straight line from crest to crest of a dense wave drawn with a thin pen, and
// the S-shaped stroke strays up to a pixel off it: into the white between it and its neighbour,
// and at a crest into the wedge where the two half-waves meet. There the centre-line meets white
// paper with ink on both sides as a line joined across two close strokes does, and would take
// nothing, leaving the wave in the image under its lines. Such a line is an arm of a turn when
// a thin stroke follows its body (see kFollowEnds), within kFollowOff pixels of its centre-line,
// each run of the stroke's ink across the line touching the last (a line crossing from one
// stroke to another jumps over the white gap between them). Two such arms are the two sides of
// a wedge when their directions differ by less than kTurnAngle, an end of one (the tip) lies
// within their two half pens of the other's centre-line (the two strokes merge into the crest
// there; never less than kTurnEnds pixels, the rounding of a thin pen's ends), measured to the
// line the other runs on where it ends short of the tip alongside the half of the first nearer
// it (recognition ends a wave's sides some pens short of a crest's tip), the other runs on from
// there alongside the first for kWedgeSide of the first's length or more, the first is
// kWedgeSide of the other's length or more, and the other runs back beyond the tip for
// kWedgeTip of its length at most: then each takes the stroke it follows. Otherwise an arm still
// takes nothing: recognition also joins pieces of two close parallel strokes into lines that
// follow ink bridging the gap, and a line crossing from one stroke to the other meets the line
// along the first far from that line's end, or is far shorter. The other side may be a line
// recognition put on its stroke, which takes that stroke as any line does; but a line straying
// off the ink meets such a line in a wedge also where it forks off a stroke to cross to a stroke
// touching it (a pair at a slant a pixel apart): there ink runs on past the tip, while a wave's
// crest ends there. So with a line on its stroke an arm makes a wedge only where no ink runs on
// past the tip. A swing's two sides part by the angle
// whose half has the tangent of the crests' spacing over the swing's height: under kTurnAngle
// for a swing more than about 1.7 times as high as its crests lie apart (a noisy signal's
// shallower swings among steep ones); a wider crest leaves its sides apart on their own strokes.
constexpr double kFollowOff = 1.0;
// A scan takes pixels out of a stroke a pixel or two wide: the stroke following a line may break
// for up to kFollowHole pixels (counted in the stroke's pixel steps, a diagonal step one pixel,
// see BreakPixels), where it runs on touching the stroke before the hole moved along across it
// (within kHoleTouch pixels: a neighbour's distance and the half pixel the move's rounding adds),
// not another stroke a white gap across. And a wave's side bends off the straight line from
// crest to trough within kFollowEnds pens of each crest's middle (its tangent turns across the
// line to meet the next side), which may lie up to kTipShort pens past the line's end: there, and
// over at most a quarter of the line at each end, the stroke is followed from the line's body on
// as long as its ink runs on, however far it bends off within the pen and a pixel.
constexpr double kFollowHole = 2.0;
constexpr double kHoleTouch = 1.5;
constexpr double kFollowEnds = 2.0;
constexpr double kTurnEnds = 1.5;
constexpr double kTurnAngle = std::numbers::pi / 3;
constexpr double kWedgeSide = 0.5;
constexpr double kWedgeTip = 0.25;
// How far short of a crest's middle recognition ends the crest's sides, pens: a dense wave's
// sides meet at a point up to a pen inside the crest's curve (a ragged crest of a pen of 0.2 mm
// or more), and the crest's own ink runs on past that point.
constexpr double kTipShort = 1.0;
// A stroke's rays read the selection's pixels from a copy about this many samples at a time
// (32 pixels of the centre-line).
constexpr int kWindowSamples = 64;
// Arms are looked up by cells of the page this many pixels square (more than kTurnEnds).
constexpr double kArmCell = 4.0;
// Positions beyond this many pixels are no drawing of ours (the drawing layer takes 32-bit
// pixel positions); such a primitive is left out of the footprint.
constexpr double kFarthest = 1 << 24;

ConversionFootprint* recording = nullptr;

int RecordingCallback(int kind, void* data) {
  ConversionFootprint* footprint = recording;
  if (footprint == nullptr) return 1;
  // The record's callback may change the data (a polyline's points become drawing units), so
  // the primitive is kept as it came.
  const int basic = kind & 15;
  std::vector<double> polyline;
  std::int32_t words[8] = {};
  if (data != nullptr && basic == 5) {
    const auto* d = static_cast<const double*>(data);
    const int count = std::isfinite(d[1]) && d[1] > 0 && d[1] < 1e8 ? int(d[1]) : 0;
    polyline.assign(d, d + 2 + 2 * std::size_t(count));
  } else if (data != nullptr && basic >= 1 && basic <= 4) {
    static constexpr int kWords[] = {0, 5, 8, 4, 6};
    std::copy_n(static_cast<const std::int32_t*>(data), kWords[basic], words);
  }
  const int written = footprint->Forward(kind, data);
  if (written != 0 && data != nullptr) {
    footprint->Draw(kind, basic == 5 ? static_cast<const void*>(polyline.data()) : words);
  }
  return written;
}

bool Near(double v) { return std::isfinite(v) && std::fabs(v) < kFarthest; }

std::int32_t Pixel(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// The drawn width of a primitive `width` (1/1024 pixel) wide.
std::int32_t DrawnWidth(double width) {
  const double pixels = Near(width / kExtended) ? std::max(width / kExtended, 1.0) : 1.0;
  return static_cast<std::int32_t>(std::lround(pixels + kMargin));
}

// Half the width of a primitive `width` (1/1024 pixel) wide, in pixels.
double HalfWidth(double width) {
  return Near(width / kExtended) ? std::max(width / kExtended, 1.0) / 2 : 0.5;
}

void RoundEnd(TPicture* p, double x, double y, std::int32_t width) {
  DrawFilledCircleTPicture(p, Pixel(x), Pixel(y), width / 2, 1);
}

bool Segment(TPicture* p, double x1, double y1, double x2, double y2, std::int32_t width) {
  if (!Near(x1) || !Near(y1) || !Near(x2) || !Near(y2)) return true;
  RoundEnd(p, x1, y1, width);
  RoundEnd(p, x2, y2, width);
  return DrawFatLineTPicture(p, Pixel(x1), Pixel(y1), Pixel(x2), Pixel(y2), width, 1) != 0;
}

// How far past a stroke's half pen its body reaches, pixels: the edge pixels a scan leaves ragged
// and the rounding of the run's position and width, within the pixel and a half of the pen that
// an entity stands for.
constexpr double kBodyReach = 1.25;

// How far from its centre-line a stroke's body `pen` (1/1024 pixel) wide reaches, pixels.
double BodyReach(double pen) { return HalfWidth(pen) + kBodyReach; }

// A line's body: the pixels whose centres lie within BodyReach of the segment, alike on both
// sides and past both ends.
bool SegmentBody(TPicture* p, double x1, double y1, double x2, double y2, double pen) {
  if (!Near(x1) || !Near(y1) || !Near(x2) || !Near(y2)) return true;
  return PutSegmentReach(p, x1, y1, x2, y2, BodyReach(pen)) != 0;
}

using footprint_rays::PixelAcross;
using footprint_rays::PixelXY;
using footprint_rays::RayPixel;
using footprint_rays::Sample;

[[gnu::always_inline]] inline bool Black(const TPicture* selection, PixelXY pixel) {
  const auto [x, y] = pixel;
  return x >= 0 && y >= 0 && x < std::int64_t(selection->columns) &&
         y < std::int64_t(selection->rows) &&
         PixelIsBlackTPicture(selection, std::uint32_t(x), std::uint32_t(y));
}

// Whether, over some stretch of kBetweenWindow pixels of the centre-line `length` pixels long
// (at(t) the sample t pixels along), more than kBetweenShare of its half-pixel samples pass test.
template <typename At, typename Test>
bool MostlyOverAStretch(double length, At at, Test test) {
  const int steps = std::max(1, int(std::ceil(length * 2)));
  const int window = std::min(steps, int(std::ceil(2 * kBetweenWindow)));
  std::vector<char> passed(std::size_t(steps) + 1, 0);
  int count = 0;
  for (int i = 0; i <= steps; ++i) {
    passed[std::size_t(i)] = test(at(length * i / steps));
    count += passed[std::size_t(i)];
    if (i > window) count -= passed[std::size_t(i - window - 1)];
    if (i >= window && count > kBetweenShare * (window + 1)) return true;
  }
  return false;
}

// How far out the sample's ray to each side (left: to the left of the direction of travel) first
// meets ink within `reach` pixels (pixels, in steps of half a pixel); 0 where it meets none.
void InkEachSide(const TPicture* selection, const Sample& s, double reach, double& left,
                 double& right) {
  left = right = 0;
  for (double d = 0.5; d <= reach && !(left > 0 && right > 0); d += 0.5) {
    if (left == 0 && Black(selection, PixelAcross(s, -d))) left = d;
    if (right == 0 && Black(selection, PixelAcross(s, d))) right = d;
  }
}

// Whether the sample lies on white paper with ink on both sides within `reach` pixels, the white
// between them at least `narrowest` pixels across (from the first black pixel's near edge on one
// side to the other's).
bool BetweenAt(TPicture* selection, const Sample& s, double reach, double narrowest = 0) {
  if (Black(selection, PixelAcross(s, 0))) return false;
  double left = 0, right = 0;
  InkEachSide(selection, s, reach, left, right);
  return left > 0 && right > 0 && left + right - 1 >= narrowest;
}

// Whether the centre-line `length` pixels long (at(t) the sample t pixels along) runs between
// two strokes anywhere, holes and notches included.
template <typename At>
bool RunsBetweenStrokes(TPicture* selection, double length, double halfWidth, At at) {
  const double reach = halfWidth + kBandReach;
  return MostlyOverAStretch(length, at,
                            [&](const Sample& s) { return BetweenAt(selection, s, reach); });
}

// Whether the centre-line `length` pixels long (at(t) the sample t pixels along) leaves the ink
// over a stretch (see kSmallReach).
template <typename At>
bool LeavesInk(TPicture* selection, double length, At at) {
  return MostlyOverAStretch(length, at, [&](const Sample& s) {
    return !Black(selection, PixelAcross(s, 0)) && !Black(selection, PixelAcross(s, -0.5)) &&
           !Black(selection, PixelAcross(s, 0.5));
  });
}

// Whether a curve of radius r bends tightly for its pen: its radius is within two pens and
// kSmallReach pixels (a turn across two close strokes' ends, a bold letter's bowl).
bool Tight(double r, double halfWidth) { return r <= 4 * halfWidth + kSmallReach; }

// Whether a curve of radius r, `length` pixels long, turns from one stroke to another beside it
// (see kSmallReach): it accounts for neither.
template <typename At>
bool TurnsAcrossStrokes(TPicture* selection, double r, double length, double halfWidth, At at) {
  return Tight(r, halfWidth) && LeavesInk(selection, length, at);
}

// Whether the line `length` pixels long (at(t) the sample t pixels along, also beyond its ends)
// is a rung across the gap between two strokes (see kWidestGap).
template <typename At>
bool BridgesGap(TPicture* selection, double length, double halfWidth, At at) {
  if (length > 2 * halfWidth + kSmallReach || 2 * halfWidth > kRungWidest) return false;
  // The rung's ends may stop short of the strokes' far sides: the look runs on beyond them.
  const double reach = halfWidth + kBandReach;
  const int steps = int(std::ceil((length + 2 * reach) * 2));
  for (const double side : {-1.0, 1.0}) {
    int firstBlack = -1, lastBlack = -1;
    std::vector<char> black(std::size_t(steps) + 1, 0);
    for (int i = 0; i <= steps; ++i) {
      const Sample s = at(-reach + (length + 2 * reach) * i / steps);
      black[std::size_t(i)] = Black(selection, PixelAcross(s, side * (halfWidth + 1)));
      if (!black[std::size_t(i)]) continue;
      if (firstBlack < 0) firstBlack = i;
      lastBlack = i;
    }
    if (firstBlack < 0) return false;
    int white = 0, widest = 0;
    for (int i = firstBlack; i <= lastBlack; ++i) {
      white = black[std::size_t(i)] ? 0 : white + 1;
      widest = std::max(widest, white);
    }
    if (widest < 2 || widest > 2 * kWidestGap) return false;
  }
  return true;
}

// Whether the line `length` pixels long (at(t) the sample t pixels along) strays off the ink (see
// kStrayLongest).
template <typename At>
bool StraysOffInk(TPicture* selection, double length, At at) {
  return length <= kStrayLongest && LeavesInk(selection, length, at);
}

// How far a ray from a centre-line runs: its pen, the margin beyond the pen for the rounding of
// the line's position and width (a pixel), and the reach of the band of ragged edge pixels
// (kBandReach beyond the pen), of which ink beyond the edge is taken only under an entity's body
// (see kEdgeReach).
struct RayReach {
  double pen, margin, reach;
  // Along a round end's short rays half a pixel steps over the pixel at the reach.
  double step = 0.5;
  double edge = kFarthest;
};

// The reach of a ray running on along the line from its end, `d` pixels to the side: the chords
// of the round end.
RayReach EndReach(const RayReach& across, double d) {
  auto chord = [d](double radius) { return std::sqrt(std::max(0.0, radius * radius - d * d)); };
  return {chord(across.pen), chord(across.margin), chord(across.reach), 0.25, chord(across.edge)};
}

// The pixels one ray across a centre-line meets, read from the picture (see footprint_rays::Look).
void Look(const TPicture* selection, const Sample& s, double side, double limit, double step,
          footprint_rays::Ray& met, double whiteEnds = kFarthest) {
  footprint_rays::Look([selection](PixelXY pixel) { return Black(selection, pixel); }, s, side,
                       limit, step, met, whiteEnds);
}

// The ink of the stroke among the pixels a ray met (see Look): the black pixels within the pen,
// and the black running on from them up to the first white pixel, where that comes within the
// reach (where black runs on further, a stroke touching this one, only what lies within the
// margin). Unless `connected`, also black within the margin across white from the pen: a ragged
// edge pixels beyond a notch. With `connected` black across white paper is another stroke's,
// however near. Of the ink running on, what lies beyond the edge goes to `beyond`.
// `near` counts the pixels taken that the ray first met within `nearWithin` pixels: they come
// first, as the ray meets its pixels outwards.
void RayInk(const footprint_rays::Ray& met, const RayReach& r, bool connected,
            std::vector<PixelXY>& taken, std::vector<PixelXY>& beyond,
            double nearWithin = -1, std::size_t* near = nullptr) {
  const std::size_t first = taken.size();
  std::size_t withinMargin = first, withinEdge = first, withinNear = first;
  bool run = false, ended = false;
  for (const RayPixel& p : met) {
    if (p.first > r.reach) break;
    if (!p.black) {
      // White paper ends the stroke's ink wherever the ray meets it beyond the pen, and beside a
      // close stroke wherever it follows the stroke's ink.
      const double d = std::min(p.last, r.reach);
      if (d > r.pen ? connected || d > r.margin : connected && run) {
        ended = true;
        break;
      }
      run = false;
      continue;
    }
    const bool margin = p.first <= r.margin;
    run = run || p.first <= r.pen;
    if (run || (margin && !connected)) taken.push_back(p.pixel);
    if (margin) withinMargin = taken.size();
    if (p.first <= r.edge) withinEdge = taken.size();
    if (p.first <= nearWithin) withinNear = taken.size();
  }
  if (!ended) {
    taken.erase(taken.begin() + std::ptrdiff_t(withinMargin), taken.end());
  } else {
    beyond.insert(beyond.end(), taken.begin() + std::ptrdiff_t(withinEdge), taken.end());
    taken.erase(taken.begin() + std::ptrdiff_t(withinEdge), taken.end());
  }
  if (near != nullptr) *near = std::min(withinNear, taken.size()) - first;
}

// Whether a ray (see Look) met black with white paper between it and the pen or the ink the ray
// met first.
bool InkAcrossWhite(const footprint_rays::Ray& met, double pen) {
  bool ink = false, white = false;
  for (const RayPixel& p : met) {
    if (p.black && white) return true;
    white = white || (!p.black && (ink || p.last > pen));
    ink = ink || p.black;
  }
  return false;
}

// How wide the white paper is that a ray (see Look) crossed, beyond the pen or the ink it met
// first, before it met black again (from where it first met the white to where it first met the
// black); kFarthest where it met no black across white.
double WhiteAcross(const footprint_rays::Ray& met, double pen) {
  bool ink = false;
  double white = -1;
  for (const RayPixel& p : met) {
    if (p.black && white >= 0) return p.first - white;
    if (!p.black && white < 0 && (ink || p.last > pen)) white = p.first;
    ink = ink || p.black;
  }
  return kFarthest;
}

// How far out a ray (see Look) met the stroke's ink connected to its pen's, or -1 where it met
// none.
double InkExtent(const footprint_rays::Ray& met, double pen) {
  double extent = -1;
  for (const RayPixel& p : met) {
    if (p.black && (extent >= 0 || p.first <= pen)) extent = p.last;
    if (!p.black && extent >= 0) break;
  }
  return extent;
}

// Draws the pixels into the footprint, but for those `far` from the stroke (see kStandsFor),
// which join `beyond`. The rays of neighbouring samples take mostly the same pixels: one already
// drawn is only read.
template <typename Far>
bool PutPixels(TPicture* footprint, const std::vector<PixelXY>& pixels, Far far,
               std::vector<std::pair<std::int64_t, std::int64_t>>& beyond) {
  const std::int64_t columns = footprint->columns, rows = footprint->rows;
  for (const PixelXY& pixel : pixels) {
    const auto [x, y] = pixel;
    if (x < 0 || y < 0 || x >= columns || y >= rows) {
      // Off the picture: never drawn, and only what lies far is kept.
      if (far(pixel)) beyond.emplace_back(x, y);
      continue;
    }
    TileSlot* slot = &footprint->rowDirectory[y / kTileSide][x / kTileSide];
    const std::uint32_t word = std::uint32_t(y % kTileSide);
    const std::uint32_t mask = PixelMaskTable[std::size_t(x % kTileSide)];
    if ((SlotRowWord(*slot, word) & mask) != 0) continue;
    if (far(pixel)) {
      beyond.emplace_back(x, y);
      continue;
    }
    if (ChangeSlotWord(footprint, slot, word, mask, true) == 0) return false;
  }
  return true;
}

// Draws the marked pixels the footprint lacks a word at a time, as PutPixels draws them one by
// one: but for those `far` from the stroke, which join `beyond` (with `nearAll` none is far).
// Pixels off the picture are left out: PutPixels draws none there, and no entity's body lies
// over those it keeps.
template <typename Far>
bool PutMarks(TPicture* footprint, const footprint_rays::PixelMarks& marks, Far far,
              std::vector<std::pair<std::int64_t, std::int64_t>>& beyond, bool nearAll = false) {
  const std::int64_t columns = footprint->columns, rows = footprint->rows;
  bool done = true;
  marks.ForEachWord([&](std::int64_t y, std::int64_t tile, std::uint32_t word) {
    if (!done || y < 0 || y >= rows || tile < 0 || tile * kTileSide >= columns) return;
    // The last tile's columns beyond the picture.
    const std::uint32_t within = (tile + 1) * kTileSide <= columns
                                     ? ~0u
                                     : ~FromColumnMaskTable[std::size_t(columns % kTileSide)];
    TileSlot* slot = &footprint->rowDirectory[y / kTileSide][tile];
    const std::uint32_t wordInTile = std::uint32_t(y % kTileSide);
    std::uint32_t fresh = word & within & ~SlotRowWord(*slot, wordInTile), drawn = 0;
    if (nearAll) std::swap(fresh, drawn);
    for (; fresh != 0; fresh &= fresh - 1) {
      const int bit = std::countr_zero(fresh);
      const std::int64_t x = tile * kTileSide + footprint_rays::PixelMarks::ColumnOfBit(bit);
      if (far(PixelXY{x, y}))
        beyond.emplace_back(x, y);
      else
        drawn |= 1u << bit;
    }
    if (drawn != 0 && ChangeSlotWord(footprint, slot, wordInTile, drawn, true) == 0) done = false;
  });
  return done;
}

// Keeps the band's pixels beyond the edge for the end of the conversion, when the entities'
// bodies over them are known (see TakeEdgesUnderBodies); those the footprint holds already are
// passed over.
void KeepBeyond(const TPicture* footprint, const std::vector<PixelXY>& pixels,
                std::vector<std::pair<std::int64_t, std::int64_t>>& beyond) {
  for (const PixelXY& pixel : pixels) {
    if (!Black(footprint, pixel)) beyond.emplace_back(pixel.x, pixel.y);
  }
}

// Where the ink under the sample lies across the line: the middle of the black run that holds
// the centre-line's pixel, or else comes nearest it within the pen, as far as it lies within the
// pen and a pixel, that reach taken to the next look out (pixels, to the right of the direction of
// travel). False where the pen meets no ink.
bool InkMiddle(const TPicture* selection, const Sample& s, double halfWidth, double& middle) {
  const double reach = std::ceil((halfWidth + 1) / kInkLookStep) * kInkLookStep;
  const auto run = InkAcrossNearestRun(selection, s.x, s.y, -s.uy, s.ux, reach,
                                       [&](const InkRun& r) { return r.Off() <= halfWidth; });
  if (run) middle = run->Middle();
  return run.has_value();
}

// Whether the centre-line (samples 0 to `last`) lies on one stroke from end to end: the median
// of the ink's middles across it over its first quarter and over its last differ by less than
// half the pen. A line joined from pieces of two strokes drifts from one to the other by their
// pens and the gap between them.
template <typename SampleAt>
bool OnOneStroke(const TPicture* selection, double halfWidth, SampleAt sample, int last) {
  auto median = [&](int from, int to, double& m) {
    std::vector<double> middles;
    for (int k = from; k <= to; ++k) {
      double middle = 0;
      if (InkMiddle(selection, sample(k), halfWidth, middle)) middles.push_back(middle);
    }
    if (middles.empty()) return false;
    std::nth_element(middles.begin(), middles.begin() + middles.size() / 2, middles.end());
    m = middles[middles.size() / 2];
    return true;
  };
  double first = 0, final = 0;
  return median(0, last / 4, first) && median(last - last / 4, last, final) &&
         std::fabs(final - first) < halfWidth;
}

// Whether the stretch of samples `from` to `to` (those of them that `passed`: on white with ink
// on both sides within `reach`) runs along the edge of the line's own stroke: on every such
// sample the ink on one side, the same side throughout, lies nearer than the other (the stroke's
// edge dented past the centre-line, or the stroke bending a little off a line that lies on it
// end to end), and the far ink lies beyond the pen and the half pixel of the samples' rounding.
// A line of a close pair drifting into the gap between the two strokes also has its own stroke's
// ink nearer on one side, but the neighbour's ink lies within its pen there, and the pen would
// take it: that stretch still runs between two strokes.
template <typename SampleAt>
bool AlongOwnEdge(const TPicture* selection, double halfWidth, double reach, SampleAt sample,
                  const std::vector<char>& passed, int from, int to) {
  int side = 0;
  for (int k = from; k <= to; ++k) {
    if (!passed[std::size_t(k)]) continue;
    double left = 0, right = 0;
    InkEachSide(selection, sample(k), reach, left, right);
    const int nearer = left < right ? -1 : left > right ? 1 : 0;
    if (nearer == 0 || (side != 0 && nearer != side) || std::max(left, right) <= halfWidth + 0.5)
      return false;
    side = nearer;
  }
  return side != 0;
}

// Whether the centre-line `length` pixels long (at(t) the sample t pixels along) runs between two
// strokes somewhere other than over a hole or a notch in its own stroke (see kHoleLongest).
// Recognition joins pieces of two close parallel strokes with ragged edges into lines that cross
// from one stroke to the other; such a line accounts for neither stroke, so its erasing would take
// strokes that no entity runs along. Only white at least `narrowest` pixels across counts.
template <typename At>
bool RunsBetweenTwoStrokes(TPicture* selection, double length, double halfWidth, At at,
                           double narrowest = 0) {
  const double reach = halfWidth + kBandReach;
  const int steps = std::max(1, int(std::ceil(length * 2)));
  const int window = std::min(steps, int(std::ceil(2 * kBetweenWindow)));
  const int span = int(std::ceil(2 * kBesideSpan));
  auto sample = [&](int i) { return at(length * i / steps); };
  // The samples in some window of more than kBetweenShare between strokes.
  std::vector<char> between(std::size_t(steps) + 1, 0), passed(std::size_t(steps) + 1, 0);
  int count = 0;
  bool any = false;
  for (int i = 0; i <= steps; ++i) {
    passed[std::size_t(i)] = BetweenAt(selection, sample(i), reach, narrowest);
    count += passed[std::size_t(i)];
    if (i > window) count -= passed[std::size_t(i - window - 1)];
    if (i >= window && count > kBetweenShare * (window + 1)) {
      std::fill(between.begin() + (i - window), between.begin() + i + 1, 1);
      any = true;
    }
  }
  if (!any) return false;
  int white = 0;
  for (int i = 0; i <= steps; ++i) white += between[std::size_t(i)] && passed[std::size_t(i)];
  footprint_rays::Ray met;
  // Whether a stroke runs close beside the samples `from` to `to` across white no wider than
  // `gap` (see kHoleLongest).
  auto closeBeside = [&](int from, int to, double gap) {
    from = std::max(0, from), to = std::min(steps, to);
    int beside = 0;
    for (int k = from; k <= to; ++k) {
      bool seen = false;
      for (const double side : {-1.0, 1.0}) {
        if (seen) break;
        Look(selection, sample(k), side, reach + gap + kBesideGap, 0.5, met);
        seen = WhiteAcross(met, halfWidth) <= gap + kBesideGap;
      }
      beside += seen;
    }
    return beside > kBetweenShare * (to - from + 1);
  };
  // The white across the widest gap the stretch of samples `from` to `to` lies over (see
  // BetweenAt), from the ink on one side to the other's.
  auto widestGap = [&](int from, int to) {
    double widest = 0;
    for (int k = from; k <= to; ++k) {
      if (!passed[std::size_t(k)]) continue;
      double left = 0, right = 0;
      InkEachSide(selection, sample(k), reach, left, right);
      widest = std::max(widest, left + right - 1);
    }
    return widest;
  };
  // Whether holes in the line's own stroke are rare along it (see kCrossingShare) with no stroke
  // close beside most of it across white no wider than `gap`, looked at once for each gap and
  // only where a stretch has a stroke close beside.
  const bool fewHoles = white * kCrossingShare * (2 * halfWidth + 1) <= steps;
  int oneStrokeEnds = -1;
  std::vector<std::pair<double, bool>> rareBeside;
  auto rare = [&](double gap) {
    if (!fewHoles) return false;
    if (oneStrokeEnds < 0) oneStrokeEnds = OnOneStroke(selection, halfWidth, sample, steps);
    if (oneStrokeEnds == 0) return false;
    for (const auto& [seenGap, isRare] : rareBeside)
      if (seenGap == gap) return isRare;
    rareBeside.emplace_back(gap, !closeBeside(0, steps, gap));
    return rareBeside.back().second;
  };
  // Whether the line lies on one stroke end to end, looked at once and only where a stretch that
  // is no notch runs along one stroke's edge.
  auto onOne = [&] {
    if (oneStrokeEnds < 0) oneStrokeEnds = OnOneStroke(selection, halfWidth, sample, steps);
    return oneStrokeEnds == 1;
  };
  for (int i = 0; i <= steps;) {
    if (!between[std::size_t(i)]) {
      ++i;
      continue;
    }
    int j = i;
    while (j < steps && between[std::size_t(j) + 1]) ++j;
    // The window widens the stretch beyond the white it found.
    bool notch = (j - i + 1 - window) <= 2 * kHoleLongest;
    if (notch) {
      const double gap = widestGap(i, j);
      notch = (!closeBeside(i - span, i - 1, gap) && !closeBeside(j + 1, j + span, gap)) ||
              rare(gap);
    }
    if (!notch && !(AlongOwnEdge(selection, halfWidth, reach, sample, passed, i, j) && onOne()))
      return true;
    i = j + 1;
  }
  return false;
}

// The stroke's ink about a centre-line `length` pixels long (at(t) the sample t pixels along):
// rays across the line every half pixel along it and, at each end, rays running on along it from
// every half pixel across the pen, its round end (see RayInk). Each side of the line keeps to the
// ink connected to its pen's where, over a stretch of kBetweenWindow pixels, more than
// kBetweenShare of the rays meet ink across white paper within the margin (and the half pixel
// the samples' rounding may step over): a stroke runs close beside there, and what lies
// across the white gap, or runs on over a bridge of edge pixels into it, is that stroke's.
// Elsewhere such ink is a ragged edge pixel beyond a notch, or a speck. Ink of the band beyond
// the edge joins `beyond` (see kEdgeReach), as does a pixel whose centre lies farther than
// kStandsFor beyond the pen (within(x, y, limit) answers whether a point lies within `limit` of
// the centre-line). `straight`: every sample has the same direction. With `drawRepeats` every
// ray is walked point by point and a ray taking what the ray before it took draws it again.
template <typename At, typename Within>
bool StrokeInk(TPicture* selection, TPicture* footprint,
               std::vector<std::pair<std::int64_t, std::int64_t>>& beyond, bool drawRepeats,
               double length, double halfWidth, bool straight, At at, Within within) {
  const auto far = [&](const PixelXY& p) {
    return !within(double(p.x), double(p.y), halfWidth + kStandsFor);
  };
  const int steps = std::max(1, int(std::ceil(length * 2)));
  const int half = int(kBetweenWindow);  // samples either side of one, half a pixel apart
  const RayReach across{halfWidth, halfWidth + 1, halfWidth + kBandReach, 0.5,
                        halfWidth + kEdgeReach};
  // Beside a close stroke ink running on beyond the margin may be that stroke's, across a bridge
  // of edge pixels: the band ends at the margin.
  const RayReach closeBy{halfWidth, halfWidth + 1, halfWidth + 1};
  // The pixels the last half + 1 samples' rays met: a sample's rays are read for their ink once
  // the rays half samples on have told whether a stroke runs close beside.
  const std::size_t slots = std::size_t(half) + 1;
  std::vector<footprint_rays::Ray> rays(2 * slots);
  std::vector<PixelXY> ink, outside, taken, takenOutside;
  footprint_rays::Ray met;
  // How many of each side's rays met ink across white before each sample, for the windows'
  // counts: known up to a sample once its rays are read.
  std::vector<int> besideBefore(2 * (std::size_t(steps) + 2), 0);
  auto closeBeside = [&](int k, int i) {
    const int from = std::max(0, i - half), to = std::min(steps, i + half);
    const int count = besideBefore[2 * std::size_t(to + 1) + std::size_t(k)] -
                      besideBefore[2 * std::size_t(from) + std::size_t(k)];
    return count > kBetweenShare * (to - from + 1);
  };
  // Each side's ink and band beyond the edge as its last ray took them. The next sample half a
  // pixel on often rounds to the same pixels: those are drawn or kept already (whether a pixel is
  // far is its own, and the footprint only gains pixels), so only a ray taking other pixels
  // draws them.
  std::vector<PixelXY> lastInk[2], lastOutside[2];
  // Along a level or an upright line a sample's rays are those of the sample before it where
  // both run along the same column or row (see footprint_rays::SharedRays): with the same
  // stroke close beside or not, they take what the rays before them took, and are passed over.
  // At any other slope the rays of samples whose fractions of a pixel lie alike among the
  // rounding's steps are moved copies of each other (see footprint_rays::TranslatedRays): a
  // line long enough to come back to its cells walks each cell's rays once.
  std::optional<footprint_rays::SharedRays> shared;
  std::optional<footprint_rays::TranslatedRays> translated;
  const Sample start = at(0);
  if (straight && !drawRepeats && (start.ux == 0 || start.uy == 0))
    shared.emplace(start, across.reach, 0.5, start.uy == 0);
  else if (straight && !drawRepeats && steps >= kWindowSamples)
    translated.emplace(start, across.reach, 0.5);
  footprint_rays::TranslatedRays::Place lastPlace{};
  std::vector<char> repeats(slots, 0);
  bool lastNear[2] = {false, false};
  // What the rays of the last two stretches of kWindowSamples samples took, and kept beyond the
  // edge, marked as they come and drawn (or kept) a word at a time once every ray of the stretch
  // is read: which ray offers a pixel first is no matter, as the footprint only gains pixels
  // and whether a pixel is far is its own. With `drawRepeats` each ray's are drawn at once.
  // Pixels the rays first met within nearWithin are not far (see kPixelOffPoint): they are
  // drawn without asking.
  footprint_rays::PixelMarks nearMarks[2], inkMarks[2], outsideMarks[2];
  const double nearWithin = halfWidth + kStandsFor - kPixelOffPoint - kPositionSlack;
  const auto everyPixel = [](const PixelXY&) { return true; };
  auto drawMarks = [&](int stretch) {
    const std::size_t marks = std::size_t(stretch % 2);
    return PutMarks(footprint, nearMarks[marks], far, beyond, true) &&
           PutMarks(footprint, inkMarks[marks], far, beyond) &&
           PutMarks(footprint, outsideMarks[marks], everyPixel, beyond);
  };
  auto put = [&](int i) {
    for (const int k : {0, 1}) {
      const std::size_t slot = 2 * (std::size_t(i) % slots) + std::size_t(k);
      const bool near = closeBeside(k, i);
      const bool repeat = repeats[std::size_t(i) % slots] && near == lastNear[k];
      lastNear[k] = near;
      if (repeat) continue;
      ink.clear();
      outside.clear();
      // Beside a close stroke the band ends at the margin, short of the edge, and leaves nothing
      // beyond it.
      std::size_t nearCount = 0;
      RayInk(rays[slot], near ? closeBy : across, near, ink, outside, nearWithin, &nearCount);
      const std::size_t marks = std::size_t(i / kWindowSamples % 2);
      if (drawRepeats) {
        if (!PutPixels(footprint, ink, far, beyond)) return false;
        KeepBeyond(footprint, outside, beyond);
        continue;
      }
      if (ink != lastInk[k]) {
        for (std::size_t j = 0; j < ink.size(); ++j)
          (j < nearCount ? nearMarks : inkMarks)[marks].Mark(ink[j]);
        std::swap(ink, lastInk[k]);
      }
      if (outside != lastOutside[k]) {
        for (const PixelXY& pixel : outside) outsideMarks[marks].Mark(pixel);
        std::swap(outside, lastOutside[k]);
      }
    }
    return true;
  };
  // The selection's pixels about the next kWindowSamples samples, copied once for their rays.
  footprint_rays::InkWindow window;
  const auto inWindow = [&window](PixelXY pixel) { return window.Black(pixel); };
  std::vector<Sample> stretch;
  std::int64_t lastAlong = 0;
  for (int i = 0; i <= steps; ++i) {
    if (i % kWindowSamples == 0) {
      stretch.clear();
      footprint_rays::RaysBox reach(across.reach);
      for (int j = i; j <= std::min(steps, i + kWindowSamples - 1); ++j) {
        stretch.push_back(at(length * j / steps));
        reach.Add(stretch.back());
      }
      const footprint_rays::PixelBox box = reach.Box();
      window.Read(selection, box.left, box.top, box.right, box.bottom);
      // The stretch two before has been read to its last ray.
      const int read = i / kWindowSamples;
      if (read >= 2 && !drawMarks(read - 2)) return false;
      nearMarks[read % 2].Reset(box);
      inkMarks[read % 2].Reset(box);
      outsideMarks[read % 2].Reset(box);
    }
    const Sample& s = stretch[std::size_t(i % kWindowSamples)];
    // Ink across white beyond the margin and the half pixel the samples' rounding may step
    // over is no ink the footprint would take: the look ends at white paper there.
    const std::size_t slot = 2 * (std::size_t(i) % slots);
    const double whiteEnds = across.margin + 0.5;
    if (shared) {
      const std::int64_t along = shared->Along(s);
      repeats[std::size_t(i) % slots] = i > 0 && along == lastAlong;
      lastAlong = along;
      shared->Look(inWindow, s, whiteEnds, rays[slot], rays[slot + 1]);
    } else if (translated) {
      // A sample in the cell and on the pixel of the one before it meets its very pixels.
      const footprint_rays::TranslatedRays::Place place = translated->PlaceOf(s);
      repeats[std::size_t(i) % slots] =
          i > 0 && place.cell != footprint_rays::TranslatedRays::kNoCell && place == lastPlace;
      lastPlace = place;
      translated->Look(inWindow, s, place, whiteEnds, rays[slot], rays[slot + 1]);
    } else {
      footprint_rays::LookBothSides(inWindow, s, across.reach, 0.5, whiteEnds, rays[slot],
                                    rays[slot + 1]);
    }
    for (const std::size_t k : {0u, 1u}) {
      // A ray passed over met ink across white as the ray before it did, or not.
      const std::size_t counted = 2 * std::size_t(i) + k;
      besideBefore[counted + 2] =
          besideBefore[counted] +
          (repeats[std::size_t(i) % slots] ? besideBefore[counted] - besideBefore[counted - 2]
                             : int(InkAcrossWhite(rays[slot + k], halfWidth)));
    }
    if (i >= half && !put(i - half)) return false;
  }
  for (int i = std::max(0, steps - half + 1); i <= steps; ++i) {
    if (!put(i)) return false;
  }
  for (int read = std::max(0, steps / kWindowSamples - 1); read <= steps / kWindowSamples;
       ++read) {
    if (!drawMarks(read)) return false;
  }
  for (const int i : {0, steps}) {
    const Sample s = at(length * i / steps);
    const bool connected = closeBeside(0, i) || closeBeside(1, i);
    // Rays along the line, outwards: across a sample whose direction is turned a right angle.
    // Beside a close stroke they start only on the stroke's own ink across the end.
    const double outwards = i == 0 ? -1 : 1;
    double from = -halfWidth - 1, to = halfWidth + 1;
    if (connected) {
      Look(selection, s, -1, closeBy.reach, 0.5, met);
      from = -std::max(0.0, InkExtent(met, halfWidth));
      Look(selection, s, 1, closeBy.reach, 0.5, met);
      to = std::max(0.0, InkExtent(met, halfWidth));
    }
    const auto startAt = [&s](double d) {
      return Sample{s.x - d * s.uy, s.y + d * s.ux, s.uy, -s.ux};
    };
    // The round end's rays, each no longer than the band's reach, read one window about them.
    footprint_rays::RaysBox reach(across.reach);
    for (double d = from; d <= to; d += 0.5) reach.Add(startAt(d));
    const footprint_rays::PixelBox box = reach.Box();
    window.Read(selection, box.left, box.top, box.right, box.bottom);
    for (double d = from; d <= to; d += 0.5) {
      const RayReach end = EndReach(across, d);
      footprint_rays::Look(inWindow, startAt(d), outwards, end.reach, end.step, met, kFarthest);
      RayInk(met, end, connected, taken, takenOutside);
    }
  }
  if (!PutPixels(footprint, taken, far, beyond)) return false;
  KeepBeyond(footprint, takenOutside, beyond);
  return true;
}

// The black runs across the sample (pixels up to `halfWidth + 1` either side) that come within
// kFollowOff of the centre-line (any, unless `near`) and touch a pixel of `previous` (any, when
// `previous` is empty). After a hole of `hole` pixels along the line the runs touch a pixel of
// `previous` moved on across the hole.
std::vector<std::pair<std::int64_t, std::int64_t>> FollowedRuns(
    TPicture* selection, const Sample& s, double halfWidth,
    const std::vector<std::pair<std::int64_t, std::int64_t>>& previous, bool near = true,
    double hole = 0) {
  struct Across {
    std::int64_t x, y;
    bool black, near;
  };
  std::vector<Across> across;
  const int reach = int(std::ceil(2 * (halfWidth + 1)));  // half pixels
  for (int k = -reach; k <= reach; ++k) {
    const double d = 0.5 * k;
    const auto pixel = PixelAcross(s, d);
    const auto [px, py] = pixel;
    const std::int64_t x = std::int64_t(px), y = std::int64_t(py);
    const bool within = !near || std::fabs(d) <= kFollowOff;
    if (!across.empty() && across.back().x == x && across.back().y == y) {
      across.back().near = across.back().near || within;
      continue;
    }
    across.push_back({x, y, Black(selection, pixel), within});
  }
  // Touching: one of the eight neighbours, or, across a hole, within the half pixel the moved
  // pixel's rounding adds to a neighbour's distance.
  auto touches = [&](const Across& p) {
    return std::any_of(previous.begin(), previous.end(), [&](const auto& q) {
      if (hole <= 0) return std::abs(p.x - q.first) <= 1 && std::abs(p.y - q.second) <= 1;
      return std::hypot(double(p.x - q.first) - hole * s.ux,
                        double(p.y - q.second) - hole * s.uy) <= kHoleTouch;
    });
  };
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  for (std::size_t i = 0; i < across.size();) {
    std::size_t j = i;
    bool close = false, touching = previous.empty();
    for (; j < across.size() && across[j].black; ++j) {
      close = close || across[j].near;
      touching = touching || touches(across[j]);
    }
    if (close && touching) {
      for (std::size_t k = i; k < j; ++k) runs.emplace_back(across[k].x, across[k].y);
    }
    i = std::max(j, i + 1);
  }
  return runs;
}

// How many pixels a stroke breaks for between two runs across it: the steps from the nearest
// pixel of one to the nearest of the other, less one, each step to any of a pixel's eight
// neighbours. A break of two pixels spans three steps whichever way the stroke runs, up to three
// diagonals' length along a line at a slant.
std::int64_t BreakPixels(const std::vector<std::pair<std::int64_t, std::int64_t>>& before,
                         const std::vector<std::pair<std::int64_t, std::int64_t>>& after) {
  std::int64_t steps = std::numeric_limits<std::int64_t>::max();
  for (const auto& [bx, by] : before) {
    for (const auto& [ax, ay] : after)
      steps = std::min(steps, std::max(std::abs(ax - bx), std::abs(ay - by)));
  }
  return steps - 1;
}

double ToSegment(double x, double y, double x0, double y0, double x1, double y1);

// How far a crest's middle may lie past the line's end at `t` (`outwards` along the line, -1 or
// 1), pixels: recognition ends a wave's side up to kTipShort pens short of it, and the crest's
// ink runs on along the line from there to its middle and half a pen and a ragged pixel farther.
// 0 where the ink ends within the half pen and the pixel (a line ending on its stroke's end).
template <typename At>
double CrestPastEnd(TPicture* selection, At at, double t, double outwards, double halfWidth) {
  const double within = halfWidth + 1, most = kTipShort * 2 * halfWidth;
  double d = 0.5;
  while (d <= within + most && Black(selection, PixelAcross(at(t + outwards * d), 0))) d += 0.5;
  return std::clamp(d - 0.5 - within, 0.0, most);
}

// Whether a thin stroke follows the centre-line `length` pixels long (at(t) the sample t pixels
// along, also beyond its ends) over its body (see kFollowOff, kFollowHole): then its pixels, and
// those of the stroke running on from the body to the ends and beyond them, are `pixels`.
// Recognition may end the line up to its pen short of the stroke's end or beyond it, and where
// the line is a wave's side, the stroke bends off it into the crest (see kFollowEnds). Of the
// stroke, along the body and beyond it, only what lies within what the line stands for (its pen
// and kStandsFor) is the line's: the runs across reach a rounding past the pen's margin, and
// recognition ends a wave's sides some pixels short of a crest's tip, the tip's ink farther off
// being no ink the line stands for.
template <typename At>
bool FollowsOneStroke(TPicture* selection, double length, double halfWidth, At at,
                      std::vector<std::pair<std::int64_t, std::int64_t>>& pixels) {
  const int steps = std::max(1, int(std::ceil(length * 2)));
  const double step = length / steps;
  // The bends at the start and at the end, each measured from the crest's middle (see
  // CrestPastEnd).
  const double head = std::min(
      kFollowEnds * 2 * halfWidth + CrestPastEnd(selection, at, 0, -1, halfWidth), length / 4);
  const double tail = std::min(
      kFollowEnds * 2 * halfWidth + CrestPastEnd(selection, at, length, 1, halfWidth), length / 4);
  // How far along the line the stroke may run on beyond a break of kFollowHole pixels: one pixel
  // step more, each as long along the line as the step across the rows or columns it runs along.
  const Sample way = at(0);
  const double breakReach = (kFollowHole + 1) / std::max(std::fabs(way.ux), std::fabs(way.uy));
  const Sample from = at(0), to = at(length);
  const auto stands = [&](const std::pair<std::int64_t, std::int64_t>& pixel) {
    return ToSegment(double(pixel.first), double(pixel.second), from.x, from.y, to.x, to.y) <=
           halfWidth + kStandsFor;
  };
  std::vector<std::pair<std::int64_t, std::int64_t>> runs, first;
  int firstAt = -1, lastAt = -1;
  for (int i = 0; i <= steps; ++i) {
    const double t = step * i;
    if (t < head || t > length - tail) continue;
    const double hole = lastAt < 0 ? 0 : step * (i - lastAt - 1);
    auto next = FollowedRuns(selection, at(t), halfWidth, runs, true, hole);
    if (next.empty()) {
      // Recognition may end the line up to its pen short of the stroke's end.
      const double from = lastAt < 0 ? std::max(head, halfWidth) : step * lastAt;
      // White with ink on both sides within the pen and the half pixel of the samples' rounding
      // is the gap between two strokes the line crosses, no hole in its own.
      const bool gap = lastAt >= 0 && BetweenAt(selection, at(t), halfWidth + 0.5);
      if ((!gap && t - from <= (lastAt < 0 ? kFollowHole : breakReach)) ||
          (lastAt < 0 && t <= halfWidth))
        continue;
      return false;
    }
    if (hole > 0 && BreakPixels(runs, next) > kFollowHole) return false;
    runs = std::move(next);
    if (firstAt < 0) first = runs, firstAt = i;
    lastAt = i;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(pixels), stands);
  }
  if (firstAt < 0 || step * (steps - lastAt) > std::max(tail, halfWidth) + kFollowHole)
    return false;
  // From the body outwards: the stroke's ink touching the last run taken, however far it bends
  // off the centre-line within the pen and a pixel, up to where no ink touches.
  const int beyond = int(std::ceil(2 * (halfWidth + 1)));
  for (const bool start : {true, false}) {
    auto end = start ? first : runs;
    const int from = start ? firstAt : lastAt;
    for (int k = 1; !end.empty(); ++k) {
      const int i = start ? from - k : from + k;
      if (start ? i < -beyond : i > steps + beyond) break;
      // Beyond the ends, as along the body, only a stroke close to the centre-line runs on.
      const bool outside = i < 0 || i > steps;
      end = FollowedRuns(selection, at(step * i), halfWidth, end, outside);
      std::copy_if(end.begin(), end.end(), std::back_inserter(pixels), stands);
    }
  }
  return true;
}

// Whether ink runs on from the tip (x, y) of a wedge whose sides leave it along (ax, ay) and
// (bx, by), of pens up to `halfWidth`: over the pixels from a pixel and a half beyond the tip's
// pen to kTipShort pens and three and a half pixels beyond it, outwards. A wave's crest ends
// within that: recognition ends its sides up to kTipShort pens short of the crest's middle, and
// the crest's ink reaches half a pen and a ragged pixel past that. Where ink runs on farther, the
// tip lies inside a stroke.
bool InkRunsOnPastTip(TPicture* selection, double x, double y, double ax, double ay, double bx,
                      double by, double halfWidth) {
  const double ox = -(ax + bx), oy = -(ay + by), out = std::hypot(ox, oy);
  if (!(out > 0)) return false;
  const double farthest = halfWidth + kTipShort * 2 * halfWidth + 3.5;
  for (double d = halfWidth + 1.5; d <= farthest; d += 0.5) {
    const Sample s{x + ox / out * d, y + oy / out * d, 0, 0};
    if (!Black(selection, PixelAcross(s, 0))) return false;
  }
  return true;
}

std::int64_t Cell(double x, double y) {
  return std::int64_t(std::floor(y / kArmCell)) * std::int64_t(kFarthest) +
         std::int64_t(std::floor(x / kArmCell));
}

// The distance from (x, y) to the segment from (x0, y0) to (x1, y1).
double ToSegment(double x, double y, double x0, double y0, double x1, double y1) {
  const geoLine segment{x0, y0, x1, y1};
  const geoPoint point{x, y};
  geoPoint nearest;
  return std::sqrt(geoNearestPointOnSegment(&segment, &point, &nearest));
}

// Whether a point lies within a distance of a segment as ToSegment measures it, for the many
// pixels about a line. ToSegment finds the foot through the segment's slope; wherever the
// segment is level, upright or neither nearly (slopes from kFlattest to its inverse) the plain
// projection here agrees with it to far less than kHair on a drawing's positions, so only a
// point within kHair of the distance asked, or a segment nearly level or upright, is measured by
// ToSegment itself: the answer is ToSegment's throughout.
class SegmentWithin {
 public:
  SegmentWithin(double x0, double y0, double x1, double y1)
      : x0_(x0), y0_(y0), x1_(x1), y1_(y1), dx_(x1 - x0), dy_(y1 - y0),
        lengthSquared_(dx_ * dx_ + dy_ * dy_),
        plain_(lengthSquared_ > 0 &&
               (dx_ == 0 || dy_ == 0 ||
                (std::fabs(dy_) >= kFlattest * std::fabs(dx_) && std::fabs(dx_) >= kFlattest * std::fabs(dy_)))) {}

  bool operator()(double x, double y, double limit) const {
    if (plain_) {
      const double t = std::clamp(((x - x0_) * dx_ + (y - y0_) * dy_) / lengthSquared_, 0.0, 1.0);
      const double ox = x - (x0_ + t * dx_), oy = y - (y0_ + t * dy_);
      const double squared = ox * ox + oy * oy;
      const double inner = std::max(0.0, limit - kHair), outer = limit + kHair;
      if (squared < inner * inner) return true;
      if (squared > outer * outer) return false;
    }
    return ToSegment(x, y, x0_, y0_, x1_, y1_) <= limit;
  }

 private:
  static constexpr double kHair = 1.0 / 256;
  static constexpr double kFlattest = 1e-4;
  double x0_, y0_, x1_, y1_, dx_, dy_, lengthSquared_;
  bool plain_;
};

// A solid's three corners, pixels.
struct SolidCorners {
  double x[3], y[3];
};

// The corners of a solid (data as the entity callbacks get it); false when one lies too far off.
bool CornersOf(const std::int32_t* w, SolidCorners& c) {
  for (int i = 0; i < 3; ++i) {
    c.x[i] = w[2 * i] / kExtended;
    c.y[i] = w[2 * i + 1] / kExtended;
    if (!Near(c.x[i]) || !Near(c.y[i])) return false;
  }
  return true;
}

// The pixels of the row whose centres lie within the triangle grown by `reach` (0: the triangle
// itself). A pixel's centre stands on its whole coordinates, as recognition places a solid's
// corners on the ink's edges between them: the same rule on every side, so that the body reaches
// as far past the right and bottom edges as past the left and top ones.
bool SolidRow(TPicture* p, const SolidCorners& c, double reach, double row) {
  double left = kFarthest, right = -kFarthest;
  WidenByPolygon(c.x, c.y, 3, row, left, right);
  for (int i = 0; reach > 0 && i < 3; ++i) {
    const int j = (i + 1) % 3;
    WidenBySegmentReach(c.x[i], c.y[i], c.x[j], c.y[j], reach, row, left, right);
  }
  return PutRowBetween(p, row, left, right) != 0;
}

// The triangle's pixels grown by `reach`, row by row.
bool Triangle(TPicture* p, const std::int32_t* w, double reach) {
  SolidCorners c;
  if (!CornersOf(w, c)) return true;
  const double top = std::max(0.0, std::ceil(std::min({c.y[0], c.y[1], c.y[2]}) - reach));
  const double bottom =
      std::min(double(p->rows) - 1, std::floor(std::max({c.y[0], c.y[1], c.y[2]}) + reach));
  for (double row = top; row <= bottom; ++row) {
    if (!SolidRow(p, c, reach, row)) return false;
  }
  return true;
}

}  // namespace

ConversionFootprint::ConversionFootprint(TPicture* selection)
    : picture_(selection != nullptr ? rastAllocRegisterImage(selection) : nullptr),
      solids_(selection != nullptr ? rastAllocRegisterImage(selection) : nullptr),
      bodies_(selection != nullptr ? rastAllocRegisterImage(selection) : nullptr),
      selection_(selection) {}

ConversionFootprint::~ConversionFootprint() {
  if (recording == this) recording = nullptr;
  if (picture_ != nullptr) rastFreeImage(picture_);
  if (solids_ != nullptr) rastFreeImage(solids_);
  if (bodies_ != nullptr) rastFreeImage(bodies_);
}

ReditEntityCallback ConversionFootprint::Record(ReditEntityCallback callback) {
  callback_ = callback;
  recording = this;
  return RecordingCallback;
}

int ConversionFootprint::Forward(int kind, void* data) const {
  return callback_ != nullptr ? callback_(kind, data) : 1;
}

namespace {

// An arc as the footprint reads it: its circle, where it starts and how far it turns
// (counter-clockwise with y up) and its ends as the drawing writes them, on its ring at those
// angles; `stroke` false for an arc of no radius or with an end given far off its circle, which
// is no stroke and takes nothing.
struct ArcRead {
  double cx = 0, cy = 0, r = 0, sx = 0, sy = 0, ex = 0, ey = 0, a0 = 0, sweep = 0;
  bool placed = false;  // every position within kFarthest
  bool stroke = false;
  Sample At(double t) const {
    const double a = a0 + t / r;
    return Sample{cx + r * std::cos(a), cy - r * std::sin(a), -std::sin(a), -std::cos(a)};
  }
  // How far (x, y) lies from the arc: its ring within the sweep, else its nearer end.
  double Off(double x, double y) const {
    const double from = std::fmod(geoUpAngleFromZero({cx, cy}, {x, y}) - a0 + 4 * std::numbers::pi,
                                  2 * std::numbers::pi);
    if (from <= sweep) return std::fabs(std::hypot(x - cx, y - cy) - r);
    return std::min(std::hypot(x - sx, y - sy), std::hypot(x - ex, y - ey));
  }
};

ArcRead ReadArc(const std::int32_t* w) {
  ArcRead a;
  a.cx = w[0] / kExtended, a.cy = w[1] / kExtended, a.r = w[2] / kExtended;
  a.sx = w[3] / kExtended, a.sy = w[4] / kExtended;
  a.ex = w[5] / kExtended, a.ey = w[6] / kExtended;
  if (!Near(a.cx) || !Near(a.cy) || !Near(a.r) || !Near(a.sx) || !Near(a.sy) || !Near(a.ex) ||
      !Near(a.ey))
    return a;
  a.placed = true;
  a.a0 = geoUpAngleFromZero({a.cx, a.cy}, {a.sx, a.sy});
  a.sweep = std::fmod(geoUpAngleFromZero({a.cx, a.cy}, {a.ex, a.ey}) - a.a0 + 4 * std::numbers::pi,
                      2 * std::numbers::pi);
  a.stroke = a.r > 0 && std::fabs(std::hypot(a.sx - a.cx, a.sy - a.cy) - a.r) <= std::max(1.0, a.r / 2) &&
             std::fabs(std::hypot(a.ex - a.cx, a.ey - a.cy) - a.r) <= std::max(1.0, a.r / 2);
  const double a1 = a.a0 + a.sweep;
  a.sx = a.cx + a.r * std::cos(a.a0), a.sy = a.cy - a.r * std::sin(a.a0);
  a.ex = a.cx + a.r * std::cos(a1), a.ey = a.cy - a.r * std::sin(a1);
  return a;
}

// Blackens the arc's body (see BodyReach); 0 when drawing failed.
int ArcBody(TPicture* picture, const ArcRead& arc, std::int32_t pen) {
  return PutArcReach(picture,
                     {arc.cx, arc.cy, arc.r, arc.a0, arc.sweep, arc.sx, arc.sy, arc.ex, arc.ey},
                     BodyReach(pen));
}

// Whether an arc of pen `pen` (1/1024 px) accounts for neither of two strokes: it turns tightly
// from one into the other beside it, or its centre-line runs between them.
bool ArcLeavesItsStroke(TPicture* selection, const ArcRead& arc, std::int32_t pen) {
  if (!(arc.sweep > 0)) return false;
  const double r = arc.r, halfWidth = HalfWidth(pen), length = r * arc.sweep;
  const auto arcAt = [&arc](double t) { return arc.At(t); };
  // An arc hardly wider in radius than its pen is a blob of ink: its pen's whole round.
  const bool blob = !(r > halfWidth + 1);
  // Along a tight bend, white narrower than the pen is the counter the bend's own ink closes
  // round (a bold letter's bowl, its stems a pixel or two apart), no gap between strokes.
  const double counter = Tight(r, halfWidth) ? 2 * halfWidth : 0;
  return TurnsAcrossStrokes(selection, r, length, halfWidth, arcAt) ||
         (blob ? RunsBetweenStrokes(selection, length, halfWidth, arcAt)
               : RunsBetweenTwoStrokes(selection, length, halfWidth, arcAt, counter));
}

// Whether the line runs between two strokes and, with `oneStrokeTakes`, no one thin stroke
// follows it either.
bool BetweenTwoStrokes(const TPicture* selection, const std::int32_t* w, bool oneStrokeTakes) {
  // The tests below only read the picture.
  TPicture* picture = const_cast<TPicture*>(selection);
  const double x0 = w[0] / kExtended, y0 = w[1] / kExtended;
  const double x1 = w[2] / kExtended, y1 = w[3] / kExtended;
  const double length = std::hypot(x1 - x0, y1 - y0);
  if (picture == nullptr || !Near(x0) || !Near(y0) || !Near(x1) || !Near(y1) || !(length > 0))
    return false;
  const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
  const auto lineAt = [&](double t) { return Sample{x0 + ux * t, y0 + uy * t, ux, uy}; };
  if (!RunsBetweenTwoStrokes(picture, length, HalfWidth(w[4]), lineAt)) return false;
  std::vector<std::pair<std::int64_t, std::int64_t>> followed;
  return !oneStrokeTakes || !FollowsOneStroke(picture, length, HalfWidth(w[4]), lineAt, followed);
}

}  // namespace

bool LineTakesNoStroke(const TPicture* selection, const std::int32_t* w) {
  return BetweenTwoStrokes(selection, w, true);
}

bool LineRunsBetweenTwoStrokes(const TPicture* selection, const std::int32_t* w) {
  return BetweenTwoStrokes(selection, w, false);
}

bool ArcTakesNoStroke(const TPicture* selection, const std::int32_t* w) {
  // The tests only read the picture.
  const ArcRead arc = ReadArc(w);
  return selection == nullptr || !arc.stroke ||
         ArcLeavesItsStroke(const_cast<TPicture*>(selection), arc, w[7]);
}

int DrawEntityBody(TPicture* bodies, TPicture* solids, int kind, const void* data) {
  if (bodies == nullptr || solids == nullptr) return 0;
  const auto* w = static_cast<const std::int32_t*>(data);
  switch (kind & 15) {
    case 1:
      return SegmentBody(bodies, w[0] / kExtended, w[1] / kExtended, w[2] / kExtended,
                         w[3] / kExtended, w[4]) ? 1 : 0;
    case 2: {
      const ArcRead arc = ReadArc(w);
      return arc.placed ? ArcBody(bodies, arc, w[7]) : 1;
    }
    case 3: {
      const double cx = w[0] / kExtended, cy = w[1] / kExtended, r = w[2] / kExtended;
      if (!Near(cx) || !Near(cy) || !Near(r)) return 1;
      return PutCircleReach(bodies, cx, cy, r, BodyReach(w[3]));
    }
    case 4:
      return Triangle(solids, w, 0) && Triangle(bodies, w, kSolidReach) ? 1 : 0;
    case 5: {
      const auto* d = static_cast<const double*>(data);
      const int count = int(d[1]);
      if (count == 1) RoundEnd(bodies, d[2], d[3], DrawnWidth(d[0]));
      for (int i = 0; i + 1 < count; ++i) {
        if (!Segment(bodies, d[2 + 2 * i], d[3 + 2 * i], d[4 + 2 * i], d[5 + 2 * i],
                     DrawnWidth(d[0])))
          return 0;
      }
      return 1;
    }
    default:
      return 1;
  }
}

void ConversionFootprint::Draw(int kind, const void* data) {
  if (!ok()) return;
  if (DrawEntityBody(bodies_, solids_, kind, data) == 0) {
    failed_ = true;
    return;
  }
  bool drawn = true;
  switch (kind & 15) {
    case 1: {
      const auto* w = static_cast<const std::int32_t*>(data);
      const double x0 = w[0] / kExtended, y0 = w[1] / kExtended;
      const double x1 = w[2] / kExtended, y1 = w[3] / kExtended;
      const double length = std::hypot(x1 - x0, y1 - y0);
      const bool along = Near(x0) && Near(y0) && Near(x1) && Near(y1) && length > 0;
      const double ux = along ? (x1 - x0) / length : 0, uy = along ? (y1 - y0) / length : 0;
      const auto lineAt = [&](double t) { return Sample{x0 + ux * t, y0 + uy * t, ux, uy}; };
      if (!along) {
        drawn = Segment(picture_, x0, y0, x1, y1, DrawnWidth(w[4]));
        break;
      }
      if (RunsBetweenTwoStrokes(selection_, length, HalfWidth(w[4]), lineAt)) {
        Arm arm{x0, y0, x1, y1, HalfWidth(w[4]), false, {}};
        if (FollowsOneStroke(selection_, length, HalfWidth(w[4]), lineAt, arm.waiting)) {
          drawn = RecordArm(std::move(arm));
        } else {
          arm.written = true;
          arm.waiting.clear();
          strays_.push_back(std::move(arm));
        }
        break;
      }
      if (BridgesGap(selection_, length, HalfWidth(w[4]), lineAt) ||
          StraysOffInk(selection_, length, lineAt))
        break;
      drawn = StrokeInk(selection_, picture_, beyond_, drawRepeatedRays_, length, HalfWidth(w[4]),
                        true, lineAt, SegmentWithin(x0, y0, x1, y1));
      // Where recognition puts a side of a wave's crest on its stroke, that side is the other
      // arm of the wedge for a side whose stroke strays off its line (see TakeArmsMeetingSides).
      if (drawn) sides_.push_back(Arm{x0, y0, x1, y1, HalfWidth(w[4]), true, {}});
      break;
    }
    case 2: {
      const auto* w = static_cast<const std::int32_t*>(data);
      const ArcRead arc = ReadArc(w);
      const double r = arc.r, sweep = arc.sweep;
      const auto arcAt = [&arc](double t) { return arc.At(t); };
      const auto withinArc = [&arc](double x, double y, double limit) { return arc.Off(x, y) <= limit; };
      if (!arc.stroke || ArcLeavesItsStroke(selection_, arc, w[7])) break;
      const bool blob = !(r > HalfWidth(w[7]) + 1);
      if (!blob && sweep > 0) {
        drawn = StrokeInk(selection_, picture_, beyond_, drawRepeatedRays_, r * sweep,
                          HalfWidth(w[7]), false, arcAt, withinArc);
        break;
      }
      // A blob's whole round is its body.
      drawn = ArcBody(picture_, arc, w[7]) != 0;
      if (drawn && sweep > 0)
        drawn = StrokeInk(selection_, picture_, beyond_, drawRepeatedRays_, r * sweep,
                          HalfWidth(w[7]), false, arcAt, withinArc);
      break;
    }
    case 3: {
      const auto* w = static_cast<const std::int32_t*>(data);
      const double cx = w[0] / kExtended, cy = w[1] / kExtended, r = w[2] / kExtended;
      const auto circleAt = [&](double t) {
        const double a = t / r;
        return Sample{cx + r * std::cos(a), cy - r * std::sin(a), -std::sin(a), -std::cos(a)};
      };
      if (Near(cx) && Near(cy) && Near(r) && r > 0 &&
          (RunsBetweenStrokes(selection_, 2 * std::numbers::pi * r, HalfWidth(w[3]), circleAt) ||
           TurnsAcrossStrokes(selection_, r, 2 * std::numbers::pi * r, HalfWidth(w[3]),
                              circleAt)))
        break;
      // Its body, as for filled shapes kept whole: the drawing layer's ring, on a whole radius
      // and width, would reach up to half a pixel past what the circle stands for.
      if (Near(cx) && Near(cy) && Near(r))
        drawn = PutCircleReach(picture_, cx, cy, r, BodyReach(w[3])) != 0;
      break;
    }
    case 4:
      drawn = Triangle(picture_, static_cast<const std::int32_t*>(data), kSolidReach);
      break;
    case 5: {
      const auto* d = static_cast<const double*>(data);
      const int count = int(d[1]);
      const std::int32_t width = DrawnWidth(d[0]);
      if (count == 1) RoundEnd(picture_, d[2], d[3], width);
      for (int i = 0; drawn && i + 1 < count; ++i)
        drawn = Segment(picture_, d[2 + 2 * i], d[3 + 2 * i], d[4 + 2 * i], d[5 + 2 * i], width);
      break;
    }
    default:
      break;
  }
  if (!drawn) failed_ = true;
}

// Whether `a` and `b` are the two sides of a wedge whose tip is an end of `a` (see kWedgeTip).
bool ConversionFootprint::Wedge(const Arm& a, const Arm& b) const {
  const double length = std::hypot(a.x1 - a.x0, a.y1 - a.y0);
  const double other = std::hypot(b.x1 - b.x0, b.y1 - b.y0);
  if (length < kWedgeSide * other) return false;
  for (const bool first : {true, false}) {
    const double x = first ? a.x0 : a.x1, y = first ? a.y0 : a.y1;
    // Along `a` from the tip: how far each end of `b` lies.
    const double ux = ((first ? a.x1 : a.x0) - x) / length;
    const double uy = ((first ? a.y1 : a.y0) - y) / length;
    const double ahead0 = (b.x0 - x) * ux + (b.y0 - y) * uy;
    const double ahead1 = (b.x1 - x) * ux + (b.y1 - y) * uy;
    // A side ending short of the crest, alongside the half of `a` nearer the tip, is measured
    // by the line it runs on; one starting farther on is no side of this crest.
    const double near = std::min(ahead0, ahead1);
    const bool shortOfTip = near >= 0 && near <= (1 - kWedgeSide) * length && other > 0;
    const double off =
        shortOfTip ? std::fabs((x - b.x0) * (b.y1 - b.y0) - (y - b.y0) * (b.x1 - b.x0)) / other
                   : ToSegment(x, y, b.x0, b.y0, b.x1, b.y1);
    if (!(off <= std::max(kTurnEnds, a.halfWidth + b.halfWidth))) continue;
    if (!(std::max(ahead0, ahead1) >= kWedgeSide * length &&
          -std::min(ahead0, ahead1) <= kWedgeTip * other))
      continue;
    if (!a.written && !b.written) return true;
    const bool farEnd0 = std::hypot(b.x0 - x, b.y0 - y) > std::hypot(b.x1 - x, b.y1 - y);
    const double bx = (farEnd0 ? b.x0 : b.x1) - x, by = (farEnd0 ? b.y0 : b.y1) - y;
    const double bl = std::hypot(bx, by);
    if (bl > 0 && !InkRunsOnPastTip(selection_, x, y, ux, uy, bx / bl, by / bl,
                                    std::max(a.halfWidth, b.halfWidth)))
      return true;
  }
  return false;
}

// Whether the far end of `other` (the end farther off the arm's line) lies off the arm's line by
// more than their two pens together. Recognition also writes a crest's side from a point a pixel
// or two off the crest's tip, across the narrow white of the wedge, to the next tip: such a line
// follows no one stroke and takes nothing, but it is the other side of the wedge for the arm on
// the crest's other side. A wave's two sides part at their far ends by a whole period (two
// strokes and the white beside each); two lines recognition joined across a close pair of
// strokes part by the pair's width at most (a pen and a gap narrower than a pen), or lie over
// each other. So such a line makes a wedge with an arm only where it parts from the arm so far
// (and, as a line on its stroke does, only where no ink runs on past the tip).
bool ConversionFootprint::PartsBeyondPens(const Arm& arm, const Arm& other) {
  const double length = std::hypot(arm.x1 - arm.x0, arm.y1 - arm.y0);
  if (!(length > 0)) return false;
  const double ux = (arm.x1 - arm.x0) / length, uy = (arm.y1 - arm.y0) / length;
  const auto off = [&](double x, double y) {
    return std::fabs((x - arm.x0) * uy - (y - arm.y0) * ux);
  };
  return std::max(off(other.x0, other.y0), off(other.x1, other.y1)) >
         2 * (arm.halfWidth + other.halfWidth);
}

// The cells about the arm's centre-line: those of points half a cell apart along it, and the
// cells around each.
std::vector<std::int64_t> ConversionFootprint::Cells(const Arm& arm) {
  const double length = std::hypot(arm.x1 - arm.x0, arm.y1 - arm.y0);
  const int steps = std::max(1, int(std::ceil(2 * length / kArmCell)));
  std::vector<std::int64_t> cells;
  for (int i = 0; i <= steps; ++i) {
    const double x = arm.x0 + (arm.x1 - arm.x0) * i / steps;
    const double y = arm.y0 + (arm.y1 - arm.y0) * i / steps;
    for (const double dy : {-kArmCell, 0.0, kArmCell}) {
      for (const double dx : {-kArmCell, 0.0, kArmCell}) cells.push_back(Cell(x + dx, y + dy));
    }
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

// Whether `a` and `b`, nearly parallel, are the two sides of a wedge.
bool ConversionFootprint::Pair(const Arm& a, const Arm& b) const {
  const double ax = a.x1 - a.x0, ay = a.y1 - a.y0, bx = b.x1 - b.x0, by = b.y1 - b.y0;
  const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
  if (!(std::fabs(ax * bx + ay * by) > std::cos(kTurnAngle) * lengths)) return false;
  return Wedge(a, b) || Wedge(b, a);
}

bool ConversionFootprint::TakeWaiting(const Arm& arm) const {
  for (const auto& [x, y] : arm.waiting) {
    if (PutClippedSpan(picture_, y, x, x, 1) == 0) return false;
  }
  return true;
}

bool ConversionFootprint::RecordArm(Arm arm) {
  const std::size_t index = arms_.size();
  arms_.push_back(std::move(arm));
  // The arms met in its cells, each once.
  std::vector<std::size_t> met;
  for (const std::int64_t cell : Cells(arms_[index])) {
    const auto found = armCells_.find(cell);
    if (found != armCells_.end()) met.insert(met.end(), found->second.begin(), found->second.end());
    armCells_[cell].push_back(index);
  }
  std::sort(met.begin(), met.end());
  met.erase(std::unique(met.begin(), met.end()), met.end());
  auto take = [&](Arm& a) {
    const bool done = TakeWaiting(a);
    a.waiting.clear();
    return done;
  };
  bool done = true;
  for (const std::size_t j : met) {
    if (!Pair(arms_[index], arms_[j])) continue;
    done = take(arms_[index]) && take(arms_[j]) && done;
  }
  return done;
}

// Written lines are many and arms still waiting at the end few: the arms are looked up along
// each line, once all are drawn, rather than every line recorded by its cells as it comes.
bool ConversionFootprint::TakeArmsMeetingSides() const {
  std::unordered_map<std::int64_t, std::vector<std::size_t>> waiting;
  for (std::size_t i = 0; i < arms_.size(); ++i) {
    if (arms_[i].waiting.empty()) continue;
    for (const std::int64_t cell : Cells(arms_[i])) waiting[cell].push_back(i);
  }
  if (waiting.empty()) return true;
  std::vector<bool> taken(arms_.size(), false);
  const auto meet = [&](const Arm& side, bool stray) {
    const double length = std::hypot(side.x1 - side.x0, side.y1 - side.y0);
    const int steps = std::max(1, int(std::ceil(2 * length / kArmCell)));
    for (int i = 0; i <= steps; ++i) {
      const auto found = waiting.find(Cell(side.x0 + (side.x1 - side.x0) * i / steps,
                                           side.y0 + (side.y1 - side.y0) * i / steps));
      if (found == waiting.end()) continue;
      for (const std::size_t j : found->second) {
        if (taken[j] || (stray && !PartsBeyondPens(arms_[j], side)) || !Pair(arms_[j], side))
          continue;
        taken[j] = true;
        if (!TakeWaiting(arms_[j])) return false;
      }
    }
    return true;
  };
  for (const Arm& side : sides_) {
    if (!meet(side, false)) return false;
  }
  for (const Arm& stray : strays_) {
    if (!meet(stray, true)) return false;
  }
  return true;
}

// Every entity is drawn by now: the band's ink beyond the edge that some entity's body lies over
// joins the footprint.
bool ConversionFootprint::TakeEdgesUnderBodies() const {
  for (const auto& [x, y] : beyond_) {
    if (Black(bodies_, {x, y}) && !Black(picture_, {x, y}) &&
        PutClippedSpan(picture_, y, x, x, 1) == 0)
      return false;
  }
  return true;
}

int ConversionFootprint::ReturnUnaccounted(TPicture* selection, TPicture* work) const {
  if (!ok() || !TakeArmsMeetingSides() || !TakeEdgesUnderBodies()) return 0;
  if (TakeOrLeaveFilledShapesWhole(selection, picture_, solids_, bodies_, DrawingMeasuresOf(selection)) == 0)
    return 0;
  return ReturnSelectedOutside(selection, work, picture_);
}

int ConversionFootprint::ReturnUnaccountedStrokes(TPicture* selection, TPicture* work) const {
  if (!ok() || !TakeEdgesUnderBodies()) return 0;
  return ReturnSelectedOutside(selection, work, picture_);
}
