/*
 * Interprets the byte code of SHX shapes and turns it into segments, arcs and circles.
 * DrawShxShape starts a run that reads one command after another, moves the pen in the shape's own
 * units times the current scale, and sends pen-down strokes through a 2x2 matrix and a base point
 * to the current set of drawers. A subshape command starts a nested run with its own position
 * stack and a copy of the pen, while the scale and the count of subshape runs are shared with the
 * caller. When a run ends, the strokes gathered in TextSegmentCollector are flushed or dropped.
 */
#include "rasterize/shape_interpreter.h"

#include <cmath>

#include "frame/command_output.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "rasterize/entity_geometry_curves.h"
#include "rasterize/raster_strokes.h"
#include "rasterize/segment_collector.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kStackDepth = 5;
// The outermost shape has depth 0, so a subshape call made at depth 16 is refused. This bounds the
// recursion of a shape that calls itself.
constexpr int kSubshapeDepth = 16;
// Subshapes run per shape at most: a font calling many subshapes at every level of nesting would
// otherwise take forever.
constexpr int kSubshapeRuns = 4096;

int BurnSegment(const geoPoint& p1, const geoPoint& p2, double w, const TransformChain* chain) {
  return DrawRasterSegment(p1, p2, w, chain, 0);
}
int BurnArc(ArcRecord& arc, double w, const TransformChain* chain) { return DrawPatternArc(arc, nullptr, w, chain); }
int BurnCircle(ArcRecord& circle, double w, const TransformChain* chain) {
  return DrawPatternCircle(circle, nullptr, w, chain);
}

const ShxStrokeDrawers RasterDrawers = {BurnSegment, BurnArc, BurnCircle};
// The drawer set in use is shared by all runs; SetShxStrokeDrawers swaps it, and it must not
// become null because strokes call through it unchecked.
const ShxStrokeDrawers* Drawers = &RasterDrawers;

// Unit steps of the sixteen vector directions.
constexpr double kDirections[16][2] = {{1, 0},  {1, 0.5},  {1, 1},  {0.5, 1},   {0, 1},   {-0.5, 1},
                                       {-1, 1}, {-1, 0.5}, {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1},
                                       {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5}};

double Radians(double degrees) { return degrees * kPi / 180; }

// Brings an angle into one positive turn. fmod keeps the sign of its argument, so -90 degrees
// stays negative and needs the added turn to become 270.
double Normalised(double angle) {
  angle = std::fmod(angle, 2 * kPi);
  return angle < 0 ? angle + 2 * kPi : angle;
}

// Treats the point as a row vector: m[0], m[1] is where the x axis goes and m[2], m[3] where the y
// axis goes. There is no translation, so callers add the base point themselves.
void Apply(const double m[4], double x, double y, double& outX, double& outY) {
  outX = x * m[0] + y * m[2];
  outY = x * m[1] + y * m[3];
}

// One run of a definition: the bytes, where the reading stands, and what the shape was given.
class ShapeRun {
 public:
  // The base and matrix are copied, but pen, scale and subshapeRuns are references, so changes
  // made by the run reach the caller. A definition without bytes gets length 0 and ends at the
  // first read.
  ShapeRun(ShxFont* font, ShxShape definition, const double base[2], const double m[4], ShxPen& pen, double& scale,
           double rotation, int vertical, const TransformChain* chain, double w, int depth, int& subshapeRuns)
      : font_(font),
        bytes_(definition.bytes),
        length_(definition.bytes ? definition.length : 0),
        pen_(pen),
        scale_(scale),
        rotation_(rotation),
        vertical_(vertical),
        chain_(chain),
        w_(w),
        depth_(depth),
        subshapeRuns_(subshapeRuns) {
    base_[0] = base[0];
    base_[1] = base[1];
    for (int i = 0; i < 4; ++i) m_[i] = m[i];
  }

  int Run();

 private:
  // kEnd flushes the gathered strokes, kFail discards them, and kFailKeepCollector returns the
  // failure without touching the collector's mode or points.
  enum class Step { kNext, kEnd, kFail, kFailKeepCollector };

  // False means the definition is used up. Commands cut off in the middle of their operands answer
  // kEnd, so what was drawn before them still counts.
  bool Byte(std::uint8_t& value) {
    if (at_ >= length_) return false;
    value = bytes_[at_++];
    return true;
  }
  bool Signed(double& value) {
    std::uint8_t raw;
    if (!Byte(raw)) return false;
    value = static_cast<std::int8_t>(raw);
    return true;
  }

  Step Command(std::uint8_t code, bool execute);
  Step Move(double dx, double dy, bool execute);
  Step OctantArc(bool execute);
  Step FractionalArc(bool execute);
  Step ShapeArc(double start, double end, double radius, bool clockwise);
  Step BulgeArc(double dx, double dy, double bulge, bool execute);
  Step Subshape(bool execute);
  // The pen advances whether or not it is down; only the drawing depends on penDown_. After a
  // failed stroke the current position stays at the start of that stroke.
  Step Stroke() {
    if (penDown_ && DrawMatrixSegment(pen_, m_, base_, w_, chain_) == 2) return Step::kFail;
    pen_.currentX = pen_.nextX;
    pen_.currentY = pen_.nextY;
    return Step::kNext;
  }

  ShxFont* font_;
  const std::uint8_t* bytes_;
  std::size_t length_;
  std::size_t at_ = 0;
  double base_[2];
  double m_[4];
  ShxPen& pen_;
  double& scale_;
  double rotation_;
  int vertical_;
  const TransformChain* chain_;
  double w_;
  int depth_;
  int& subshapeRuns_;
  bool penDown_ = true;
  // Set by code 14 and used up by the command that follows it.
  bool skip_ = false;
  int stackCount_ = 0;
  double stack_[kStackDepth][2] = {};
};

int ShapeRun::Run() {
  Step step = Step::kNext;
  while (step == Step::kNext) {
    std::uint8_t code;
    // The definition's end serves as its end code.
    if (!Byte(code) || code == 0) {
      step = Step::kEnd;
      break;
    }
    // The command after code 14 takes effect only in vertical text. It is still passed to Command
    // when skipped, because its operands have to be read over.
    const bool execute = !skip_ || vertical_ != 0;
    skip_ = false;
    step = Command(code, execute);
  }
  if (step == Step::kFailKeepCollector) {
    ReleaseShapeBuffer(font_);
    return 2;
  }
  // Only a normal end sends the gathered outline to the engine. The collector is then switched off
  // and emptied, whatever the answer was.
  const int answer = step == Step::kEnd ? FlushSegmentCollector(TextSegmentCollector) : 2;
  TextSegmentCollector.mode = 0;
  TextSegmentCollector.points.clear();
  ReleaseShapeBuffer(font_);
  return answer;
}

// Operands are read before execute is tested, so a skipped command still leaves at_ on the next
// command byte. Returning early without reading them would make operands run as commands.
ShapeRun::Step ShapeRun::Command(std::uint8_t code, bool execute) {
  std::uint8_t factor;
  double dx, dy, bulge;
  switch (code) {
    case 1:
      if (execute) penDown_ = true;
      return Step::kNext;
    case 2:
      if (execute) penDown_ = false;
      return Step::kNext;
    case 3:
    case 4:
      if (!Byte(factor)) return Step::kEnd;
      if (!execute) return Step::kNext;
      if (code == 4) {
        // scale_ belongs to the caller, so a factor set here stays in force after the shape ends
        // unless the shape undoes it with code 3.
        scale_ *= factor;
        return Step::kNext;
      }
      if (factor == 0) return Step::kFail;
      scale_ /= factor;
      return Step::kNext;
    case 5:
      if (!execute) return Step::kNext;
      if (stackCount_ == kStackDepth) {
        ShowMessage(PromptText(prompt::kTooManySavedPositions));
        return Step::kFail;
      }
      // The position is saved without the matrix or scale, and code 6 returns to it without
      // drawing. The stack belongs to this run, so a subshape cannot pop its caller's positions.
      stack_[stackCount_][0] = pen_.currentX;
      stack_[stackCount_][1] = pen_.currentY;
      ++stackCount_;
      return Step::kNext;
    case 6:
      if (!execute) return Step::kNext;
      if (stackCount_ == 0) {
        ShowMessage(PromptText(prompt::kNoSavedPosition));
        return Step::kFail;
      }
      --stackCount_;
      pen_.currentX = stack_[stackCount_][0];
      pen_.currentY = stack_[stackCount_][1];
      return Step::kNext;
    case 7:
      return Subshape(execute);
    case 8:
      if (!Signed(dx) || !Signed(dy)) return Step::kEnd;
      return Move(dx, dy, execute);
    case 9:
      for (;;) {
        if (!Signed(dx) || !Signed(dy)) return Step::kEnd;
        // A (0, 0) pair closes the list, and a skipped list is read up to that pair too.
        if (dx == 0 && dy == 0) return Step::kNext;
        const Step step = Move(dx, dy, execute);
        if (step != Step::kNext) return step;
      }
    case 10:
      return OctantArc(execute);
    case 11:
      return FractionalArc(execute);
    case 12:
      if (!Signed(dx) || !Signed(dy) || !Signed(bulge)) return Step::kEnd;
      return BulgeArc(dx, dy, bulge, execute);
    case 13:
      for (;;) {
        if (!Signed(dx) || !Signed(dy)) return Step::kEnd;
        // The closing pair carries no bulge byte, so the test has to come before the third read.
        if (dx == 0 && dy == 0) return Step::kNext;
        if (!Signed(bulge)) return Step::kEnd;
        const Step step = BulgeArc(dx, dy, bulge, execute);
        if (step != Step::kNext) return step;
      }
    case 14:
      if (execute) skip_ = true;
      return Step::kNext;
    default: {
      // The high four bits are the length and the low four the direction: 0x23 gives length 2 in
      // direction 3, a move of (1, 2) before scaling.
      const int length = code >> 4;
      const double* direction = kDirections[code & 15];
      return Move(length * direction[0], length * direction[1], execute);
    }
  }
}

ShapeRun::Step ShapeRun::Move(double dx, double dy, bool execute) {
  if (!execute) return Step::kNext;
  pen_.nextX = pen_.currentX + dx * scale_;
  pen_.nextY = pen_.currentY + dy * scale_;
  return Stroke();
}

// The octant byte: clockwise when negative, its magnitude the start octant (high four bits) and
// the octant count (low four bits).
struct Octants {
  bool clockwise;
  int start;
  int count;
};
// 0x12 gives start 1, count 2, counterclockwise. 0xEE is -18, whose magnitude is again 0x12, so it
// gives the same octants clockwise.
Octants ReadOctants(std::uint8_t raw) {
  const int value = static_cast<std::int8_t>(raw);
  const int magnitude = value < 0 ? -value : value;
  return Octants{value < 0, (magnitude >> 4) & 15, magnitude & 15};
}

// An octant is 45 degrees: 0x12 runs from 45 to 135 degrees and 0xEE from 45 to -45. A count of 0
// makes both angles equal, which ShapeArc draws as a full circle.
ShapeRun::Step ShapeRun::OctantArc(bool execute) {
  std::uint8_t radius, octants;
  if (!Byte(radius) || !Byte(octants)) return Step::kEnd;
  if (!execute) return Step::kNext;
  const Octants o = ReadOctants(octants);
  const double start = o.start * 45.0;
  const double end = o.clockwise ? start - o.count * 45.0 : start + o.count * 45.0;
  return ShapeArc(Radians(start), Radians(end), radius * scale_, o.clockwise);
}

ShapeRun::Step ShapeRun::FractionalArc(bool execute) {
  std::uint8_t startOffset, endOffset, high, low, octants;
  if (!Byte(startOffset) || !Byte(endOffset) || !Byte(high) || !Byte(low) || !Byte(octants)) return Step::kEnd;
  if (!execute) return Step::kNext;
  const Octants o = ReadOctants(octants);
  const int sign = o.clockwise ? -1 : 1;
  const double start = o.start * 45.0 + sign * startOffset * 45.0 / 256;
  const double end = (o.start + sign * o.count) * 45.0 + sign * endOffset * 45.0 / 256;
  return ShapeArc(Radians(start), Radians(end), (high * 256.0 + low) * scale_, o.clockwise);
}

// The pen already stands on the arc at the start angle, so the centre is found by stepping back
// one radius. From (0, 0) with radius 5, going from 0 to 90 degrees, the centre is (-5, 0) and the
// pen ends at (-5, 5).
ShapeRun::Step ShapeRun::ShapeArc(double start, double end, double radius, bool clockwise) {
  const double centreX = pen_.currentX - radius * std::cos(start);
  const double centreY = pen_.currentY - radius * std::sin(start);
  pen_.nextX = centreX + radius * std::cos(end);
  pen_.nextY = centreY + radius * std::sin(end);
  if (penDown_) {
    ArcRecord arc{};
    Apply(m_, centreX, centreY, arc.centreX, arc.centreY);
    arc.centreX += base_[0];
    arc.centreY += base_[1];
    arc.radiusX = radius;
    arc.radiusY = radius;
    // A clockwise arc is recorded with its ends swapped, while the pen still finishes at the real
    // end.
    arc.startAngle = (clockwise ? end : start) + rotation_;
    arc.endAngle = (clockwise ? start : end) + rotation_;
    const int answer =
        arc.startAngle == arc.endAngle ? Drawers->circle(arc, w_, chain_) : Drawers->arc(arc, w_, chain_);
    if (answer == 2) return Step::kFail;
  }
  pen_.currentX = pen_.nextX;
  pen_.currentY = pen_.nextY;
  return Step::kNext;
}

ShapeRun::Step ShapeRun::BulgeArc(double dx, double dy, double bulge, bool execute) {
  if (!execute) return Step::kNext;
  pen_.nextX = pen_.currentX + dx * scale_;
  pen_.nextY = pen_.currentY + dy * scale_;
  // A straight stroke has to leave here, as the radius below divides by the bulge.
  if (bulge == 0) return Stroke();
  double fromX, fromY, toX, toY;
  Apply(m_, pen_.currentX, pen_.currentY, fromX, fromY);
  Apply(m_, pen_.nextX, pen_.nextY, toX, toY);
  const double d = std::hypot(toX - fromX, toY - fromY);
  const double theta = std::atan2(toY - fromY, toX - fromX);
  // b is the tangent of a quarter of the arc's angle. With bulge 127, b is 1, half is 90 degrees
  // and the radius is d / 2, a semicircle over the chord.
  const double b = std::fabs(bulge) / 127;
  const double radius = d / (4 * b) + b * d / 4;
  const double half = 2 * std::atan(b);
  // The chord was measured after the matrix, so theta already includes the text's rotation and
  // rotation_ is not added. A negative bulge starts from the far end, so the recorded arc still
  // runs counterclockwise.
  const double start = Normalised(bulge > 0 ? theta - kPi / 2 - half : theta + kPi / 2 - half);
  const double onX = bulge > 0 ? fromX : toX;
  const double onY = bulge > 0 ? fromY : toY;
  if (penDown_) {
    ArcRecord arc{};
    arc.centreX = onX - radius * std::cos(start) + base_[0];
    arc.centreY = onY - radius * std::sin(start) + base_[1];
    arc.radiusX = radius;
    arc.radiusY = radius;
    arc.startAngle = start;
    arc.endAngle = Normalised(start + 2 * half);
    if (Drawers->arc(arc, w_, chain_) == 2) return Step::kFail;
  }
  pen_.currentX = pen_.nextX;
  pen_.currentY = pen_.nextY;
  return Step::kNext;
}

// The number takes two bytes in a kShxUniFont font, so 1 and 2 mean 258. Otherwise it is one
// nonzero byte, or a zero followed by a two-byte number, an origin and a box size.
ShapeRun::Step ShapeRun::Subshape(bool execute) {
  std::uint8_t first, high, low, width = 0, height = 0;
  double originX = 0, originY = 0;
  bool extended = false;
  std::int32_t number;
  if (!Byte(first)) return Step::kEnd;
  if (font_ != nullptr && font_->kind == kShxUniFont) {
    if (!Byte(low)) return Step::kEnd;
    number = first * 256 + low;
  } else if (first != 0) {
    number = first;
  } else {
    if (!Byte(high) || !Byte(low) || !Signed(originX) || !Signed(originY) || !Byte(width) || !Byte(height)) {
      return Step::kEnd;
    }
    number = high * 256 + low;
    extended = true;
  }
  if (!execute) return Step::kNext;
  // The run counter is shared by the whole nest and is never lowered, so it limits total work
  // where the depth limits only nesting.
  if (depth_ >= kSubshapeDepth || ++subshapeRuns_ > kSubshapeRuns) return Step::kFail;
  const ShxShape definition = GetShxShape(font_, number, nullptr);
  if (definition.bytes == nullptr) return Step::kFailKeepCollector;
  double base[2] = {base_[0], base_[1]};
  double m[4] = {m_[0], m_[1], m_[2], m_[3]};
  ShxPen pen = pen_;
  if (extended) {
    double shiftX, shiftY;
    // The origin is an offset from the current pen position. Moving the base there lets the
    // subshape start with a fresh pen.
    Apply(m_, pen_.currentX + originX * scale_, pen_.currentY + originY * scale_, shiftX, shiftY);
    base[0] += shiftX;
    base[1] += shiftY;
    // A font without a character box keeps the subshape's own size.
    const double fontWidth = font_->width != 0 ? font_->width : width;
    const double fontHeight = font_->above != 0 ? font_->above : height;
    const double box[4] = {fontWidth != 0 ? width / fontWidth : 1, 0, 0, fontHeight != 0 ? height / fontHeight : 1};
    // The box scaling is applied before the caller's matrix, along the shape's own axes: width 10
    // in a font of width 20 halves x.
    Matrix2Multiply(box, m_, m);
    pen = ShxPen{};
  }
  ShapeRun inner(font_, definition, base, m, pen, scale_, rotation_, vertical_, chain_, w_, depth_ + 1, subshapeRuns_);
  if (inner.Run() == 2) return Step::kFail;
  // After a number below 256 the caller goes on from the subshape's last position; after a larger
  // one its pen stays where it was before the call.
  if (number < 256) pen_ = pen;
  return Step::kNext;
}

}  // namespace

// With row vectors the result applies a first and then b. The product is built in a local array so
// that result may be the same array as a or b, which TextMatrix relies on.
void Matrix2Multiply(const double a[4], const double b[4], double result[4]) {
  const double product[4] = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
                             a[2] * b[1] + a[3] * b[3]};
  for (int i = 0; i < 4; ++i) result[i] = product[i];
}

// The order matters: width, slant, mirrors, then rotation, so that the mirrors act on the text's
// own axes. The slant follows the width factor and is not stretched by it; at 45 degrees (0, 1)
// goes to (1, 1). The height is left out because it reaches the strokes through the scale.
void TextMatrix(double m[4], const TextPlacement& placement) {
  m[0] = placement.widthFactor;
  m[1] = 0;
  m[2] = 0;
  m[3] = 1;
  const double shear[4] = {1, 0, std::tan(placement.obliqueAngle), 1};
  Matrix2Multiply(m, shear, m);
  if (placement.backward != 0) {
    const double mirror[4] = {-1, 0, 0, 1};
    Matrix2Multiply(m, mirror, m);
  }
  if (placement.upsideDown != 0) {
    const double mirror[4] = {1, 0, 0, -1};
    Matrix2Multiply(m, mirror, m);
  }
  const double c = std::cos(placement.rotation), s = std::sin(placement.rotation);
  const double turn[4] = {c, s, -s, c};
  Matrix2Multiply(m, turn, m);
}

// Draws from the pen's current to its next position without advancing it; that is left to the
// caller. The base is added after the matrix, so it is not scaled or turned.
int DrawMatrixSegment(const ShxPen& pen, const double m[4], const double base[2], double w,
                      const TransformChain* chain) {
  geoPoint from{}, to{};
  Apply(m, pen.currentX, pen.currentY, from.x, from.y);
  Apply(m, pen.nextX, pen.nextY, to.x, to.y);
  from.x += base[0];
  from.y += base[1];
  to.x += base[0];
  to.y += base[1];
  return Drawers->segment(from, to, w, chain);
}

// Each call starts a new subshape count. The pen and scale are left as the shape ended them, so a
// caller can carry them on to another shape.
int DrawShxShape(ShxFont* font, ShxShape definition, const double base[2], const double m[4], ShxPen& pen,
                 double& scale, double rotation, int vertical, const TransformChain* chain, double w) {
  int subshapeRuns = 0;
  ShapeRun run(font, definition, base, m, pen, scale, rotation, vertical, chain, w, 0, subshapeRuns);
  return run.Run();
}

// Returns the previous set so that a caller can put it back, and null selects the raster drawers.
// Only the pointer is kept, so the set must live as long as it is in use.
const ShxStrokeDrawers* SetShxStrokeDrawers(const ShxStrokeDrawers* drawers) {
  const ShxStrokeDrawers* before = Drawers;
  Drawers = drawers != nullptr ? drawers : &RasterDrawers;
  return before;
}
