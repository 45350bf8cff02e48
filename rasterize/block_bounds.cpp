/*
 * Estimates how far a block's contents reach and works out which cells of a block array can touch
 * the image, so that the others need not be drawn. MeasureBlock goes through the block's members,
 * nested references included, and merges their generous bounds into one box. ArrayCellWindow turns
 * that box and the array steps into pixels, and columns then solves the range of visible cells row
 * by row. Where no bound can be given the result is unbounded and all cells stay in, so estimates
 * must err on the large side.
 */
#include "rasterize/block_bounds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/table_lists.h"
#include "rasterize/dashed_segments.h"
#include "rasterize/entity_geometry_groups.h"
#include "rasterize/entity_kinds.h"
#include "rasterize/entity_walk.h"
#include "rasterize/walk_state.h"

// A turn below 1e-8 counts as none, giving exact steps along the axes without rounding from cos
// and sin.
void ArrayStepTurn(double rotation, double& c, double& s) {
  c = 1;
  s = 0;
  if (std::fabs(rotation) >= 1e-8) {
    c = std::cos(rotation);
    s = std::sin(rotation);
  }
}

// The first point sets all four sides, so the values held before it do not matter.
void BlockBound::add(double x, double y) {
  if (empty) {
    xmin = xmax = x;
    ymin = ymax = y;
    empty = false;
    return;
  }
  xmin = std::min(xmin, x);
  xmax = std::max(xmax, x);
  ymin = std::min(ymin, y);
  ymax = std::max(ymax, y);
}

// An empty bound has no place to grow from and stays empty.
void BlockBound::grow(double margin) {
  if (empty) return;
  xmin -= margin;
  ymin -= margin;
  xmax += margin;
  ymax += margin;
}

// Once unbounded, a bound stays so whatever is merged later. An empty one adds no points, and two
// opposite corners are enough for the rest.
void BlockBound::merge(const BlockBound& other) {
  bounded = bounded && other.bounded;
  if (other.empty) return;
  add(other.xmin, other.ymin);
  add(other.xmax, other.ymax);
}

namespace {

// Differs from an empty bound: empty means nothing was found to draw, unbounded means the reach is
// not known.
BlockBound Unbounded() {
  BlockBound bound;
  bound.bounded = false;
  return bound;
}

struct ListRelease {
  void operator()(resbuf* list) const { zcutRelRb(list); }
};
using List = std::unique_ptr<resbuf, ListRelease>;

// The points of every group 10..18 of the list.
void AddListPoints(const resbuf* list, BlockBound& bound) {
  for (const resbuf* rb = list; rb; rb = rb->rbnext)
    if (rb->restype >= 10 && rb->restype <= 18) bound.add(rb->resval.rpoint[0], rb->resval.rpoint[1]);
}

double Diagonal(const BlockBound& bound) {
  return bound.empty ? 0 : std::hypot(bound.xmax - bound.xmin, bound.ymax - bound.ymin);
}

// The entity's own extents as the host measures them.
bool HostExtents(const zds_name entity, BlockBound& bound) {
  ZcDbObjectId id;
  if (zcdbGetObjectId(id, entity) != Zcad::eOk) return false;
  ZcDbEntity* object = nullptr;
  if (zcdbOpenObject(object, id, ZcDb::kForRead) != Zcad::eOk || object == nullptr) return false;
  ZcDbExtents extents;
  const bool measured = object->getGeomExtents(extents) == Zcad::eOk && !extents.isEmpty();
  if (measured) {
    bound.add(extents.minPoint.x, extents.minPoint.y);
    bound.add(extents.maxPoint.x, extents.maxPoint.y);
  }
  object->close();
  return measured;
}

// A polyline: its vertices, grown by its widest width and by how far a bulge can carry an arc
// from its chord (never more than the chord times the bulge, or the chord).
bool PolylineBound(const zds_name entity, BlockBound& bound) {
  ZcDbObjectId id;
  if (zcdbGetObjectId(id, entity) != Zcad::eOk) return false;
  ZcDbObject* object = nullptr;
  if (zcdbOpenObject(object, id, ZcDb::kForRead) != Zcad::eOk || object == nullptr) return false;
  const std::vector<ZcDbPolylineVertex>* vertices = nullptr;
  double width = 0;
  if (ZcDbPolyline* light = AsLwPolyline(object)) {
    vertices = &light->vertices();
    width = std::fabs(light->constantWidth());
  } else if (ZcDb2dPolyline* old = AsPolyline2d(object)) {
    vertices = &old->vertices();
    width = std::max(std::fabs(old->defaultStartWidth()), std::fabs(old->defaultEndWidth()));
  }
  // Starting at 1 makes the margin at least the whole diagonal, and no chord between vertices is
  // longer than that. Vertices (0,0) and (30,40) with bulge 0.5 and width 2 give 50 * 1 + 2 = 52.
  double bulge = 1;
  if (vertices != nullptr) {
    for (const ZcDbPolylineVertex& v : *vertices) {
      bound.add(v.point.x, v.point.y);
      width = std::max({width, std::fabs(v.startWidth), std::fabs(v.endWidth)});
      bulge = std::max(bulge, std::fabs(v.bulge));
    }
  }
  // The vertices belong to the open object; after the close the pointer is just compared with
  // null.
  object->close();
  if (vertices == nullptr || bound.empty) return false;
  bound.grow(Diagonal(bound) * bulge + width);
  return true;
}

// Texts, attributes and multi-line texts: far more than their characters can cover at their
// height (two heights per character, slanting and justification included).
bool TextBound(const resbuf* list, BlockBound& bound) {
  const double height = GroupReal(list, 40, 0);
  // Written as a negated comparison so that a height that is not a number fails too.
  if (!(height > 0) || !std::isfinite(height)) return false;
  std::size_t characters = 0;
  for (const resbuf* rb = list; rb; rb = rb->rbnext)
    if ((rb->restype == 1 || rb->restype == 3) && rb->resval.rstring) characters += std::wcslen(rb->resval.rstring);
  const double widthFactor = std::max(1.0, std::fabs(GroupReal(list, 41, 1)));
  AddListPoints(list, bound);
  if (bound.empty) return false;
  // Ten characters of height 2.5 at width factor 1 give 2.5 * (2 * 12 + 12) = 90 on each side. A
  // factor below 1 was raised to 1 and does not shrink the margin.
  bound.grow(height * (2 * widthFactor * double(characters + 2) + 12));
  return true;
}

// Measures blocks recursively and remembers the results for its own lifetime.
class Measurer {
 public:
  // The inherited line type is part of the key because it can decide whether a member's pattern
  // holds shapes or text, and with that whether the block is bounded.
  BlockBound block(const std::wstring& name, const std::wstring& inheritedLinetype) {
    const auto key = std::make_pair(name, inheritedLinetype);
    if (auto known = measured_.find(key); known != measured_.end()) return known->second;
    // A block that holds itself, or nesting beyond what the walk draws, has no bound.
    if (depth_ >= kMaxBlockNesting) return Unbounded();
    zds_name member = {0, 0};
    if (!FirstMember(name, member)) return BlockBound();
    ++depth_;
    // Stands in while the members are measured: a block that meets itself under the same key finds
    // this entry and becomes unbounded instead of recursing on.
    measured_[key] = Unbounded();
    BlockBound bound;
    // Stops at the first unbounded member, since nothing after it can bound the block again.
    for (bool more = true; more && bound.bounded;) {
      bool end = false;
      bound.merge(this->member(member, inheritedLinetype, end));
      if (end) break;
      zds_name next = {0, 0};
      more = zcdbEntNext(member, next) == RTNORM;
      member[0] = next[0];
      member[1] = next[1];
    }
    --depth_;
    measured_[key] = bound;
    return bound;
  }

 private:
  static bool FirstMember(const std::wstring& name, zds_name first) {
    List record(zcdbTblSearch(PromptText(prompt::kBlockTable), name.c_str(), 0));
    for (const resbuf* rb = record.get(); rb; rb = rb->rbnext) {
      // Group -2 of a block's table record names its first entity.
      if (rb->restype == -2) {
        first[0] = rb->resval.rlname[0];
        first[1] = rb->resval.rlname[1];
        return true;
      }
    }
    return false;
  }

  static std::wstring LayerLinetype(const resbuf* list) {
    const std::wstring layer = GroupText(list, 8);
    if (layer.empty()) return L"";
    List record(zcdbTblSearch(PromptText(prompt::kLayerTable), layer.c_str(), 0));
    return GroupText(record.get(), 6);
  }

  // A nested reference: its block's bound through its placement at its array's corner cells.
  BlockBound reference(const resbuf* list, const std::wstring& linetype) {
    const BlockBound inside = block(GroupText(list, 2), linetype);
    // Either answer holds for the reference as well, whatever its placement.
    if (!inside.bounded || inside.empty) return inside;
    const geoPoint insertion = GroupPoint(list, 10, geoPoint{0, 0});
    const double rotation = GroupReal(list, 50, 0);
    double c = 1, s = 0;
    ArrayStepTurn(rotation, c, s);
    const int columns = std::max(1, GroupInt(list, 70, 1)), rows = std::max(1, GroupInt(list, 71, 1));
    // The distance to the last cell, not the array's full size: 5 columns spaced 30 apart give
    // 120.
    const double across = (columns - 1) * GroupReal(list, 44, 0), down = (rows - 1) * GroupReal(list, 45, 0);
    double base[2] = {0, 0};
    {
      List record(zcdbTblSearch(PromptText(prompt::kBlockTable), GroupText(list, 2).c_str(), 0));
      const geoPoint point = GroupPoint(record.get(), 10, geoPoint{0, 0});
      base[0] = point.x;
      base[1] = point.y;
    }
    BlockBound bound;
    // The corner cells suffice, as the cells between them are shifted evenly and lie within the
    // same box. The array steps are turned with the reference, so dx and dy pass through c and s
    // before they join the insertion point.
    for (double dx : {0.0, across})
      for (double dy : {0.0, down}) {
        TransformChain node{GroupReal(list, 41, 1), GroupReal(list, 42, 1), rotation,
                            insertion.x + dx * c - dy * s, insertion.y + dx * s + dy * c, base[0], base[1], nullptr};
        for (double x : {inside.xmin, inside.xmax})
          for (double y : {inside.ymin, inside.ymax}) {
            double point[2] = {x, y};
            TransformChainMapPoint(point, &node);
            bound.add(point[0], point[1]);
          }
      }
    return bound;
  }

  BlockBound member(const zds_name entity, const std::wstring& inheritedLinetype, bool& end) {
    List list(zcdbEntGet(entity));
    const resbuf* groups = list.get();
    const std::wstring type = GroupText(groups, RTDXF0);
    const int kind = EntityKindOf(type);
    if (kind == kBlockEnd) {
      end = true;
      return BlockBound();
    }
    // What the walk passes over or cannot draw adds nothing.
    if (kind < 0 || kind == kSequenceEnd || kind == kUncounted || ClassifyBlockEntity(entity) == 4) return BlockBound();
    const std::wstring linetype = GroupText(groups, 6);
    LinetypePattern pattern;
    ReadLinetypePattern(inheritedLinetype, LayerLinetype(groups), linetype, 1.0, pattern);
    // Shapes or text in the pattern can reach beyond the geometry measured below.
    if (pattern.hasShapesOrText) return Unbounded();
    BlockBound bound;
    switch (kind) {
      case kBlockReference: {
        // The reference's own line type is what its BYBLOCK members inherit.
        return reference(groups, linetype);
      }
      case kDimension: {
        const std::wstring name = GroupText(groups, 2);
        if (name.empty()) return bound;
        // The dimension's block is taken without a placement of its own, and the dimension's
        // points are added to it.
        bound = block(name, inheritedLinetype);
        AddListPoints(groups, bound);
        return bound;
      }
      case kText:
      case kAttributeDefinition:
      case kAttribute:
      case kMultilineText:
        return TextBound(groups, bound) ? bound : Unbounded();
      case kOldPolyline:
      case kLightPolyline:
        return PolylineBound(entity, bound) ? bound : Unbounded();
      case kEllipse: {
        const geoPoint centre = GroupPoint(groups, 10, geoPoint{0, 0});
        const geoPoint axis = GroupPoint(groups, 11, geoPoint{0, 0});
        // A full circle on the longer axis covers any tilt or partial arc: an axis of (3,4) with
        // ratio 0.5 gives radius 5.
        const double radius = std::hypot(axis.x, axis.y) * std::max(1.0, std::fabs(GroupReal(groups, 40, 1)));
        bound.add(centre.x - radius, centre.y - radius);
        bound.add(centre.x + radius, centre.y + radius);
        return bound;
      }
      case kLine:
      case kArc:
      case kCircle:
      case kSolid:
      case kTrace:
      case kPoint:
        return HostExtents(entity, bound) ? bound : Unbounded();
      case kSpline:
      case kHatch:
        // The control polygon holds a spline, the boundary a hatch; a curve through fit points
        // or an arc edge may bulge beyond them, never by more than their spread.
        if (!HostExtents(entity, bound)) AddListPoints(groups, bound);
        if (bound.empty) return Unbounded();
        bound.grow(Diagonal(bound));
        return bound;
      default:
        // A kind without a rule here keeps the whole array in, which costs time but loses nothing.
        return Unbounded();
    }
  }

  std::map<std::pair<std::wstring, std::wstring>, BlockBound> measured_;
  int depth_ = 0;
};

// Integer range of t with a * t <= b.
void Limit(double a, double b, double& low, double& high) {
  if (a > 0) {
    high = std::min(high, std::floor(b / a));
  } else if (a < 0) {
    low = std::max(low, std::ceil(b / a));
  } else if (b < 0) {
    low = 1;
    high = 0;
  }
}

}  // namespace

// A new Measurer per call, so remembered bounds do not outlive changes to the drawing.
BlockBound MeasureBlock(const std::wstring& name, const std::wstring& inheritedLinetype) {
  Measurer measurer;
  return measurer.block(name, inheritedLinetype);
}

ArrayCellWindow::ArrayCellWindow(const BlockBound& bound, const TransformChain& cell, const double columnStep[2],
                                 const double rowStep[2], int columns, int rows, double margin)
    : all_(!bound.bounded || bound.empty), columns_(columns), rows_(rows) {
  // An empty bound comes of contents the walk cannot draw: every cell goes to the walk, which
  // reports them.
  if (all_) return;
  // Maps a block point into pixels as if the cell were shifted by (dx, dy), working on a copy so
  // that the caller's chain stays as it is.
  auto pixel = [&cell](double x, double y, double dx, double dy) {
    TransformChain placed = cell;
    placed.translateX += dx;
    placed.translateY += dy;
    double point[2] = {x, y};
    TransformChainMapPoint(point, &placed);
    WcsToPixel(point);
    return std::pair<double, double>{point[0], point[1]};
  };
  bool first = true;
  // All four corners are needed, because a turned cell may have its pixel extremes at any of them.
  for (double x : {bound.xmin, bound.xmax})
    for (double y : {bound.ymin, bound.ymax}) {
      const auto [px, py] = pixel(x, y, 0, 0);
      box_[0] = first ? px : std::min(box_[0], px);
      box_[1] = first ? py : std::min(box_[1], py);
      box_[2] = first ? px : std::max(box_[2], px);
      box_[3] = first ? py : std::max(box_[3], py);
      first = false;
    }
  // The step between neighbouring cells is the same for any point of the block, so one corner is
  // enough to get it in pixels.
  const auto origin = pixel(bound.xmin, bound.ymin, 0, 0);
  const auto right = pixel(bound.xmin, bound.ymin, columnStep[0], columnStep[1]);
  const auto down = pixel(bound.xmin, bound.ymin, rowStep[0], rowStep[1]);
  u_[0] = right.first - origin.first;
  u_[1] = right.second - origin.second;
  v_[0] = down.first - origin.first;
  v_[1] = down.second - origin.second;
  limits_[0] = -margin;
  limits_[1] = -margin;
  limits_[2] = CurrentImageRecord->pixelWidth + margin;
  limits_[3] = CurrentImageRecord->pixelHeight + margin;
  // A value that is not finite would spoil the comparisons in columns, so all cells are kept
  // instead.
  for (double value : {box_[0], box_[1], box_[2], box_[3], u_[0], u_[1], v_[0], v_[1]})
    if (!std::isfinite(value)) all_ = true;
}

// Gives the columns of a row whose pixel box meets the widened image, or false if there are none.
// With width 1000, margin 0, a box from 10 to 20 and a step of 100 across, the first limit gives c
// <= 9.9 and the second c >= -0.2, so columns 0 to 9 remain.
bool ArrayCellWindow::columns(int row, int& first, int& last) const {
  first = 0;
  last = columns_ - 1;
  if (all_) return true;
  // Held as doubles because a quotient can exceed the range of int; a range that is not empty lies
  // within 0 and columns_ - 1, so the casts below fit.
  double low = 0, high = columns_ - 1;
  for (int axis = 0; axis < 2; ++axis) {
    const double shift = row * v_[axis];
    // box low + c u + shift <= limit high, and box high + c u + shift >= limit low.
    Limit(u_[axis], limits_[2 + axis] - box_[axis] - shift, low, high);
    Limit(-u_[axis], box_[2 + axis] + shift - limits_[axis], low, high);
  }
  if (low > high) return false;
  first = int(low);
  last = int(high);
  return true;
}

// Summed in 64 bits, since columns times rows can exceed an int. The work grows with the rows, not
// with the cells.
std::int64_t ArrayCellWindow::count() const {
  std::int64_t total = 0;
  for (int row = 0; row < rows_; ++row) {
    int first = 0, last = 0;
    if (columns(row, first, last)) total += last - first + 1;
  }
  return total;
}
