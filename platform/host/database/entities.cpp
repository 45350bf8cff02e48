/*
 * Holds the geometry of the basic drawing entities: their checked setters, their extents and their
 * exchange as lists of DXF groups. For each kind entityFieldsOut writes the fields and
 * entityFieldsIn reads the same codes back. Reading gathers and checks the values in locals and
 * assigns the members last, so a refused list leaves the fields as they were. Angles are in
 * radians throughout. References to styles and blocks travel by name and are looked up again in
 * the database when the groups are read.
 */
#include "platform/host/database/entities.h"

#include <cmath>

#include "platform/host/database/database.h"
#include "platform/host/database/object_fields.h"
#include "platform/host/database/spline_fit.h"
#include "platform/host/database/symbol_tables.h"

namespace {

ZcGePoint3d PointOf(const DxfGroup& g) { return {g.point[0], g.point[1], g.point[2]}; }
DxfGroup PointGroup(int code, const ZcGePoint3d& p) { return DxfPoint(code, p.x, p.y, p.z); }
bool Finite(double v) { return std::isfinite(v); }
bool Finite(const ZcGePoint3d& p) { return Finite(p.x) && Finite(p.y) && Finite(p.z); }

// Every point and real of the definition must be a finite number.
bool AllFinite(const DxfGroupList& groups) {
  // Strings, integers and references are passed over. Callers run this before their own range
  // tests, which then need not think of infinities.
  for (const DxfGroup& g : groups) {
    if (g.kind() == ResbufValueKind::kReal && !Finite(g.real)) return false;
    if (g.kind() == ResbufValueKind::kPoint && !Finite(PointOf(g))) return false;
  }
  return true;
}

// Adds the two ends of the arc and those of the four outermost points of its circle that the arc
// passes through. The arc runs counter-clockwise from `start` to `end`, flat at the centre's z.
void AddArcExtents(ZcDbExtents& extents, const ZcGePoint3d& c, double r, double start, double end) {
  const double kTwoPi = 6.283185307179586;
  auto at = [&](double a) { return ZcGePoint3d(c.x + r * std::cos(a), c.y + r * std::sin(a), c.z); };
  extents.addPoint(at(start));
  extents.addPoint(at(end));
  // The double fmod brings a negative difference into 0 to a full turn. From 350 to 10 degrees the
  // difference is -340, and the sweep becomes 20.
  double sweep = std::fmod(std::fmod(end - start, kTwoPi) + kTwoPi, kTwoPi);
  for (int k = 0; k < 4; ++k) {
    double a = k * kTwoPi / 4;
    // How far the quarter point lies past the start, measured like the sweep. In the arc from 350
    // to 10 degrees the point at 0 lies 10 past the start and counts; the one at 90 lies 100 past
    // it and does not.
    double offset = std::fmod(std::fmod(a - start, kTwoPi) + kTwoPi, kTwoPi);
    if (offset <= sweep) extents.addPoint(at(a));
  }
}

}  // namespace

// Line

Zcad::ErrorStatus ZcDbLine::setStartPoint(const ZcGePoint3d& p) { return SetField(this, start_, p); }
Zcad::ErrorStatus ZcDbLine::setEndPoint(const ZcGePoint3d& p) { return SetField(this, end_, p); }

Zcad::ErrorStatus ZcDbLine::getGeomExtents(ZcDbExtents& extents) const {
  // The caller's box is replaced, not enlarged; the other getGeomExtents methods here do the same.
  extents = ZcDbExtents();
  extents.addPoint(start_);
  extents.addPoint(end_);
  return Zcad::eOk;
}

void ZcDbLine::entityFieldsOut(DxfGroupList& groups) const {
  groups.push_back(PointGroup(10, start_));
  groups.push_back(PointGroup(11, end_));
}

Zcad::ErrorStatus ZcDbLine::entityFieldsIn(const DxfGroupList& groups) {
  const DxfGroup* start = FindDxfGroup(groups, 10);
  const DxfGroup* end = FindDxfGroup(groups, 11);
  // Both ends are required, as there is no sensible default for either.
  if (!start || !end || !AllFinite(groups)) return Zcad::eInvalidInput;
  start_ = PointOf(*start);
  end_ = PointOf(*end);
  return Zcad::eOk;
}

// Point

Zcad::ErrorStatus ZcDbPoint::setPosition(const ZcGePoint3d& p) { return SetField(this, position_, p); }

Zcad::ErrorStatus ZcDbPoint::getGeomExtents(ZcDbExtents& extents) const {
  extents = ZcDbExtents();
  extents.addPoint(position_);
  return Zcad::eOk;
}

void ZcDbPoint::entityFieldsOut(DxfGroupList& groups) const {
  groups.push_back(PointGroup(10, position_));
}

Zcad::ErrorStatus ZcDbPoint::entityFieldsIn(const DxfGroupList& groups) {
  const DxfGroup* position = FindDxfGroup(groups, 10);
  // The position is all a point has, so a list without it is refused.
  if (!position || !AllFinite(groups)) return Zcad::eInvalidInput;
  position_ = PointOf(*position);
  return Zcad::eOk;
}

// Circle

Zcad::ErrorStatus ZcDbCircle::setCenter(const ZcGePoint3d& p) { return SetField(this, center_, p); }
Zcad::ErrorStatus ZcDbCircle::setRadius(double r) {
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // as well; Finite then refuses infinity.
  if (!(r > 0) || !Finite(r)) return Zcad::eInvalidInput;
  return SetField(this, radius_, r);
}

Zcad::ErrorStatus ZcDbCircle::getGeomExtents(ZcDbExtents& extents) const {
  extents = ZcDbExtents();
  // Two opposite corners are enough for the box: centre (5, 5) and radius 2 give (3, 3) to (7, 7).
  extents.addPoint({center_.x - radius_, center_.y - radius_, center_.z});
  extents.addPoint({center_.x + radius_, center_.y + radius_, center_.z});
  return Zcad::eOk;
}

void ZcDbCircle::entityFieldsOut(DxfGroupList& groups) const {
  groups.push_back(PointGroup(10, center_));
  groups.push_back(DxfReal(40, radius_));
}

Zcad::ErrorStatus ZcDbCircle::entityFieldsIn(const DxfGroupList& groups) {
  const DxfGroup* center = FindDxfGroup(groups, 10);
  const DxfGroup* radius = FindDxfGroup(groups, 40);
  // AllFinite has to pass before the radius is tested, as an infinite radius is greater than 0
  // too.
  if (!center || !radius || !AllFinite(groups) || !(radius->real > 0)) return Zcad::eInvalidInput;
  center_ = PointOf(*center);
  radius_ = radius->real;
  return Zcad::eOk;
}

// Arc

Zcad::ErrorStatus ZcDbArc::setCenter(const ZcGePoint3d& p) { return SetField(this, center_, p); }
Zcad::ErrorStatus ZcDbArc::setRadius(double r) {
  if (!(r > 0) || !Finite(r)) return Zcad::eInvalidInput;
  return SetField(this, radius_, r);
}
// The angles are stored as given, without being brought into one turn; AddArcExtents does that
// when it measures.
Zcad::ErrorStatus ZcDbArc::setStartAngle(double a) { return SetField(this, start_, a); }
Zcad::ErrorStatus ZcDbArc::setEndAngle(double a) { return SetField(this, end_, a); }

Zcad::ErrorStatus ZcDbArc::getGeomExtents(ZcDbExtents& extents) const {
  extents = ZcDbExtents();
  // The whole circle would give too large a box for most arcs, so the sweep is measured.
  AddArcExtents(extents, center_, radius_, start_, end_);
  return Zcad::eOk;
}

void ZcDbArc::entityFieldsOut(DxfGroupList& groups) const {
  groups.push_back(PointGroup(10, center_));
  groups.push_back(DxfReal(40, radius_));
  groups.push_back(DxfReal(50, start_));
  groups.push_back(DxfReal(51, end_));
}

Zcad::ErrorStatus ZcDbArc::entityFieldsIn(const DxfGroupList& groups) {
  const DxfGroup* center = FindDxfGroup(groups, 10);
  const DxfGroup* radius = FindDxfGroup(groups, 40);
  const DxfGroup* start = FindDxfGroup(groups, 50);
  const DxfGroup* end = FindDxfGroup(groups, 51);
  // All four values are required, the angles too: without them the arc could not be told from a
  // circle.
  if (!center || !radius || !start || !end || !AllFinite(groups) || !(radius->real > 0))
    return Zcad::eInvalidInput;
  center_ = PointOf(*center);
  radius_ = radius->real;
  start_ = start->real;
  end_ = end->real;
  return Zcad::eOk;
}

// Solid

Zcad::ErrorStatus ZcDbSolid::setPointAt(int i, const ZcGePoint3d& p) {
  // The index selects one of four corners, and the check keeps it within the array.
  if (i < 0 || i > 3) return Zcad::eInvalidInput;
  return SetField(this, points_[i], p);
}

Zcad::ErrorStatus ZcDbSolid::getGeomExtents(ZcDbExtents& extents) const {
  extents = ZcDbExtents();
  for (const ZcGePoint3d& p : points_) extents.addPoint(p);
  return Zcad::eOk;
}

void ZcDbSolid::entityFieldsOut(DxfGroupList& groups) const {
  // The corners take the codes 10 to 13 in the order of the array, which entityFieldsIn relies on.
  for (int i = 0; i < 4; ++i) groups.push_back(PointGroup(10 + i, points_[i]));
}

Zcad::ErrorStatus ZcDbSolid::entityFieldsIn(const DxfGroupList& groups) {
  // Gathered apart from the members, since a missing corner may be found after others have been
  // read.
  ZcGePoint3d points[4];
  for (int i = 0; i < 3; ++i) {
    const DxfGroup* g = FindDxfGroup(groups, 10 + i);
    if (!g) return Zcad::eInvalidInput;
    points[i] = PointOf(*g);
  }
  const DxfGroup* fourth = FindDxfGroup(groups, 13);
  // A solid given by three corners is a triangle: the fourth corner falls on the third.
  points[3] = fourth ? PointOf(*fourth) : points[2];
  if (!AllFinite(groups)) return Zcad::eInvalidInput;
  for (int i = 0; i < 4; ++i) points_[i] = points[i];
  return Zcad::eOk;
}

// Text

Zcad::ErrorStatus ZcDbText::setPosition(const ZcGePoint3d& p) { return SetField(this, position_, p); }
Zcad::ErrorStatus ZcDbText::setAlignmentPoint(const ZcGePoint3d& p) { return SetField(this, alignment_, p); }
Zcad::ErrorStatus ZcDbText::setHeight(double h) {
  if (!(h > 0) || !Finite(h)) return Zcad::eInvalidInput;
  return SetField(this, height_, h);
}
Zcad::ErrorStatus ZcDbText::setRotation(double a) { return SetField(this, rotation_, a); }
Zcad::ErrorStatus ZcDbText::setWidthFactor(double w) {
  if (!(w > 0) || !Finite(w)) return Zcad::eInvalidInput;
  return SetField(this, widthFactor_, w);
}
Zcad::ErrorStatus ZcDbText::setOblique(double a) {
  // Either direction of slant is allowed up to the limit. NaN fails the comparison and is refused
  // with the rest.
  if (!(std::fabs(a) <= kLargestTextOblique)) return Zcad::eInvalidInput;
  return SetField(this, oblique_, a);
}
Zcad::ErrorStatus ZcDbText::setTextString(const ZCHAR* text) {
  // A null pointer counts as an empty text.
  return SetField(this, text_, std::wstring(text ? text : L""));
}
Zcad::ErrorStatus ZcDbText::setTextStyle(ZcDbObjectId style) {
  // The id is tested before its stub is used. The cast also gives null when the stub holds no
  // object, so such an id is refused like one of another type.
  if (!style.isValid() || !dynamic_cast<ZcDbTextStyleTableRecord*>(style.stub()->object.get()))
    return Zcad::eWrongObjectType;
  return SetField(this, style_, style);
}
Zcad::ErrorStatus ZcDbText::setHorizontalMode(int mode) {
  if (mode < 0 || mode > 5) return Zcad::eInvalidInput;
  return SetField(this, horizontalMode_, mode);
}
Zcad::ErrorStatus ZcDbText::setVerticalMode(int mode) {
  if (mode < 0 || mode > 3) return Zcad::eInvalidInput;
  return SetField(this, verticalMode_, mode);
}
Zcad::ErrorStatus ZcDbText::setGenerationFlags(int flags) {
  // Bits 2 and 4 are the ones allowed, so 0, 2, 4 and 6 pass while 1 or 8 is refused.
  if (flags & ~6) return Zcad::eInvalidInput;
  return SetField(this, generation_, flags);
}

void ZcDbText::setDatabaseDefaults(ZcDbDatabase* database) {
  ZcDbEntity::setDatabaseDefaults(database);
  // A style chosen earlier is kept; the database's current one fills in only where there is none.
  if (database && style_.isNull()) style_ = database->textstyle();
}

Zcad::ErrorStatus ZcDbText::getGeomExtents(ZcDbExtents& extents) const {
  // Without the font's glyphs, a box of the text's height and nominal character width.
  extents = ZcDbExtents();
  // A text of 4 characters with height 2.5 and width factor 1 counts as 10 long.
  double length = height_ * widthFactor_ * double(text_.size());
  double c = std::cos(rotation_), s = std::sin(rotation_);
  extents.addPoint(position_);
  extents.addPoint({position_.x + length * c, position_.y + length * s, position_.z});
  // The text's upward direction is its baseline turned by a quarter, (-sin, cos), so this corner
  // lies one height above the position and the next one closes the rotated rectangle.
  extents.addPoint({position_.x - height_ * s, position_.y + height_ * c, position_.z});
  extents.addPoint({position_.x + length * c - height_ * s, position_.y + length * s + height_ * c,
                    position_.z});
  return Zcad::eOk;
}

void ZcDbText::entityFieldsOut(DxfGroupList& groups) const {
  groups.push_back(PointGroup(10, position_));
  groups.push_back(DxfReal(40, height_));
  groups.push_back(DxfText(1, text_));
  groups.push_back(DxfReal(50, rotation_));
  groups.push_back(DxfReal(41, widthFactor_));
  groups.push_back(DxfReal(51, oblique_));
  // The style goes out by its name, not its id, so that the groups can be read where ids differ.
  groups.push_back(DxfText(7, SymbolName(style_)));
  groups.push_back(DxfInt(71, generation_));
  groups.push_back(DxfInt(72, horizontalMode_));
  groups.push_back(PointGroup(11, alignment_));
  groups.push_back(DxfInt(73, verticalMode_));
}

// The position and the string are required. A missing height keeps the present one, while a
// missing rotation, width factor, oblique angle, flag or mode goes back to its default and not to
// the present value.
Zcad::ErrorStatus ZcDbText::entityFieldsIn(const DxfGroupList& groups) {
  const DxfGroup* position = FindDxfGroup(groups, 10);
  const DxfGroup* height = FindDxfGroup(groups, 40);
  const DxfGroup* text = FindDxfGroup(groups, 1);
  if (!position || !text || !AllFinite(groups)) return Zcad::eInvalidInput;
  ZcDbDatabase* db = namesDatabase();
  // Starts from the present style, which stays when the groups name none.
  ZcDbObjectId style = style_;
  if (const DxfGroup* g = FindDxfGroup(groups, 7); g && !g->text.empty()) {
    style = LookUpSymbol(db, db ? db->textStyleTableId() : ZcDbObjectId(), g->text);
    // A name that is given but unknown is an error; no other style is put in its place.
    if (style.isNull()) return Zcad::eKeyNotFound;
  } else if (style.isNull() && db) {
    // With neither a name nor a present style, the database's current style is taken, or
    // "Standard" where it has none.
    style = db->textstyle().isNull() ? LookUpSymbol(db, db->textStyleTableId(), L"Standard")
                                     : db->textstyle();
  }
  double h = height ? height->real : height_;
  double width = DxfRealOr(groups, 41, 1.0);
  // Held in 64 bits until the range test is done. Converted to int first, 4294967297 would
  // typically turn into 1 and pass.
  std::int64_t horizontal = DxfIntOr(groups, 72, 0), vertical = DxfIntOr(groups, 73, 0), generation = DxfIntOr(groups, 71, 0);
  if (!(h > 0) || !(width > 0) || horizontal < 0 || horizontal > 5 || vertical < 0 ||
      vertical > 3 || (generation & ~6) || !(std::fabs(DxfRealOr(groups, 51, 0)) <= kLargestTextOblique))
    return Zcad::eInvalidInput;
  position_ = PointOf(*position);
  const DxfGroup* alignment = FindDxfGroup(groups, 11);
  // Without a point of its own the text is aligned at its position.
  alignment_ = alignment ? PointOf(*alignment) : position_;
  height_ = h;
  text_ = text->text;
  rotation_ = DxfRealOr(groups, 50, 0);
  widthFactor_ = width;
  oblique_ = DxfRealOr(groups, 51, 0);
  style_ = style;
  horizontalMode_ = int(horizontal);
  verticalMode_ = int(vertical);
  generation_ = int(generation);
  return Zcad::eOk;
}

// Light polyline

Zcad::ErrorStatus ZcDbPolyline::addVertexAt(unsigned index, const ZcGePoint2d& p, double bulge,
                                            double startWidth, double endWidth) {
  // An index equal to the number of vertices is allowed and appends.
  if (index > vertices_.size()) return Zcad::eInvalidInput;
  // The vertices are changed directly and not through SetField, so the write check has to stand
  // here, before the change.
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  vertices_.insert(vertices_.begin() + index, ZcDbPolylineVertex{p, bulge, startWidth, endWidth});
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbPolyline::getPointAt(unsigned index, ZcGePoint2d& p) const {
  if (index >= vertices_.size()) return Zcad::eInvalidInput;
  p = vertices_[index].point;
  return Zcad::eOk;
}

double ZcDbPolyline::bulgeAt(unsigned index) const {
  // An index past the end answers 0, the bulge of a straight segment, and not an error.
  return index < vertices_.size() ? vertices_[index].bulge : 0.0;
}

Zcad::ErrorStatus ZcDbPolyline::setClosed(bool closed) { return SetField(this, closed_, closed); }
Zcad::ErrorStatus ZcDbPolyline::setElevation(double z) { return SetField(this, elevation_, z); }
Zcad::ErrorStatus ZcDbPolyline::setConstantWidth(double w) {
  // Zero is a valid width; negative numbers and NaN are refused.
  if (!(w >= 0)) return Zcad::eInvalidInput;
  return SetField(this, constantWidth_, w);
}

Zcad::ErrorStatus ZcDbPolyline::getGeomExtents(ZcDbExtents& extents) const {
  extents = ZcDbExtents();
  // Vertices are plane points and take their z from the polyline's elevation. Without vertices the
  // box stays empty, and the caller gets eNotApplicable instead.
  for (const auto& v : vertices_) extents.addPoint({v.point.x, v.point.y, elevation_});
  return extents.isEmpty() ? Zcad::eNotApplicable : Zcad::eOk;
}

void ZcDbPolyline::entityFieldsOut(DxfGroupList& groups) const {
  groups.push_back(DxfInt(90, std::int64_t(vertices_.size())));
  groups.push_back(DxfInt(70, closed_ ? 1 : 0));
  groups.push_back(DxfReal(43, constantWidth_));
  groups.push_back(DxfReal(38, elevation_));
  // The widths and the bulge must follow their vertex's group 10, because reading ties them to the
  // last point seen.
  for (const auto& v : vertices_) {
    groups.push_back(DxfPoint(10, v.point.x, v.point.y, 0));
    groups.push_back(DxfReal(40, v.startWidth));
    groups.push_back(DxfReal(41, v.endWidth));
    groups.push_back(DxfReal(42, v.bulge));
  }
}

// Walks the list in order instead of looking codes up, since the codes 10, 40, 41 and 42 repeat
// for each vertex.
Zcad::ErrorStatus ZcDbPolyline::entityFieldsIn(const DxfGroupList& groups) {
  if (!AllFinite(groups)) return Zcad::eInvalidInput;
  std::vector<ZcDbPolylineVertex> vertices;
  bool closed = false;
  double elevation = 0, width = 0;
  for (const DxfGroup& g : groups) {
    switch (g.code) {
      // Only bit 1, closed, is taken from the flags, and entityFieldsOut writes no other.
      case 70: closed = (g.integer & 1) != 0; break;
      case 38: elevation = g.real; break;
      case 43:
        if (!(g.real >= 0)) return Zcad::eInvalidInput;
        width = g.real;
        break;
      // A new vertex starts with widths and bulge 0, so groups left out for it mean zero and not
      // the previous vertex's values.
      case 10: vertices.push_back(ZcDbPolylineVertex{{g.point[0], g.point[1]}, 0, 0, 0}); break;
      case 40: case 41: case 42:
        // A width or bulge before the first point has no vertex to belong to.
        if (vertices.empty()) return Zcad::eBadDxfSequence;
        (g.code == 40 ? vertices.back().startWidth
                      : g.code == 41 ? vertices.back().endWidth : vertices.back().bulge) = g.real;
        break;
      default: break;
    }
  }
  // The count may be missing, but one that is given must match: a 90 of 4 with three points is
  // refused.
  if (const DxfGroup* count = FindDxfGroup(groups, 90); count && count->integer != std::int64_t(vertices.size()))
    return Zcad::eInvalidInput;
  vertices_ = std::move(vertices);
  closed_ = closed;
  elevation_ = elevation;
  constantWidth_ = width;
  return Zcad::eOk;
}

// Old-style 2D polyline

Zcad::ErrorStatus ZcDb2dPolyline::appendVertex(const ZcDbPolylineVertex& vertex) {
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  vertices_.push_back(vertex);
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDb2dPolyline::setClosed(bool closed) {
  // Changes bit 1 alone and leaves the other flags of the polyline as they are.
  return SetField(this, flags_, closed ? (flags_ | 1) : (flags_ & ~1));
}
Zcad::ErrorStatus ZcDb2dPolyline::setElevation(double z) { return SetField(this, elevation_, z); }
Zcad::ErrorStatus ZcDb2dPolyline::setDefaultWidths(double start, double end) {
  // Both widths are checked before either is stored, so a refused call does not leave one of them
  // changed.
  if (!(start >= 0) || !(end >= 0)) return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  startWidth_ = start;
  endWidth_ = end;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDb2dPolyline::getGeomExtents(ZcDbExtents& extents) const {
  extents = ZcDbExtents();
  for (const auto& v : vertices_) extents.addPoint({v.point.x, v.point.y, elevation_});
  return extents.isEmpty() ? Zcad::eNotApplicable : Zcad::eOk;
}

// Reads the groups of a single vertex, without the group 0 before them. The point's z is not
// taken, as the whole polyline has one elevation; missing widths and a missing bulge are 0.
Zcad::ErrorStatus ZcDb2dPolyline::vertexFromGroups(const DxfGroupList& groups, ZcDbPolylineVertex& v) {
  const DxfGroup* point = FindDxfGroup(groups, 10);
  if (!point || !AllFinite(groups)) return Zcad::eInvalidInput;
  v = ZcDbPolylineVertex{{point->point[0], point->point[1]}, 0, 0, 0};
  if (const DxfGroup* g = FindDxfGroup(groups, 40)) v.startWidth = g->real;
  if (const DxfGroup* g = FindDxfGroup(groups, 41)) v.endWidth = g->real;
  if (const DxfGroup* g = FindDxfGroup(groups, 42)) v.bulge = g->real;
  return Zcad::eOk;
}

// The counterpart of vertexFromGroups: the shared elevation is written as the z of the vertex.
void ZcDb2dPolyline::vertexToGroups(const ZcDbPolylineVertex& v, double elevation, DxfGroupList& groups) {
  groups.push_back(DxfPoint(10, v.point.x, v.point.y, elevation));
  groups.push_back(DxfReal(40, v.startWidth));
  groups.push_back(DxfReal(41, v.endWidth));
  groups.push_back(DxfReal(42, v.bulge));
}

// Writes a flat list: the polyline's own groups, then for each vertex a group 0 "VERTEX" followed
// by its groups. No closing SEQEND is added, and entityFieldsIn accepts none.
void ZcDb2dPolyline::entityFieldsOut(DxfGroupList& groups) const {
  groups.push_back(DxfInt(66, 1));
  groups.push_back(DxfPoint(10, 0, 0, elevation_));
  groups.push_back(DxfInt(70, flags_));
  groups.push_back(DxfReal(40, startWidth_));
  groups.push_back(DxfReal(41, endWidth_));
  for (const auto& v : vertices_) {
    groups.push_back(DxfText(0, L"VERTEX"));
    vertexToGroups(v, elevation_, groups);
  }
}

Zcad::ErrorStatus ZcDb2dPolyline::entityFieldsIn(const DxfGroupList& groups) {
  if (!AllFinite(groups)) return Zcad::eInvalidInput;
  // The header reaches to the first group 0 that is not at the very start, since a 0 there names
  // the polyline itself. For 0, 66, 10, 70, 0 "VERTEX" the header ends at index 4.
  std::size_t headerEnd = 0;
  while (headerEnd < groups.size() && !(groups[headerEnd].code == 0 && headerEnd > 0)) ++headerEnd;
  DxfGroupList header(groups.begin(), groups.begin() + long(headerEnd));
  int flags = 0;
  double elevation = 0, start = 0, end = 0;
  // Only the header is searched: the codes 10, 40 and 41 occur again in the vertices with their
  // own values.
  for (const DxfGroup& g : header) {
    if (g.code == 70) flags = int(g.integer & 0x7FFF);
    if (g.code == 38) elevation = g.real;
    // The elevation may come as a 38 or as the z of the header's point; if both are there, the
    // later one counts.
    if (g.code == 10) elevation = g.point[2];
    if (g.code == 40) start = g.real;
    if (g.code == 41) end = g.real;
  }
  if (!(start >= 0) || !(end >= 0)) return Zcad::eInvalidInput;
  // A list with no vertex groups changes the header's values and leaves the present vertices in
  // place.
  bool haveVertices = headerEnd < groups.size();
  std::vector<ZcDbPolylineVertex> vertices;
  for (std::size_t i = headerEnd; i < groups.size();) {
    // Any other record among the vertices is refused, and so the loop can rely on standing at a
    // "VERTEX" each time round.
    if (groups[i].code != 0 || groups[i].text != L"VERTEX") return Zcad::eBadDxfSequence;
    // Runs to the next group 0 or the end; the groups between are this vertex's.
    std::size_t next = i + 1;
    while (next < groups.size() && groups[next].code != 0) ++next;
    ZcDbPolylineVertex v;
    if (Zcad::ErrorStatus status =
            vertexFromGroups(DxfGroupList(groups.begin() + long(i) + 1, groups.begin() + long(next)), v);
        status != Zcad::eOk)
      return status;
    // Collected apart from the members, so a faulty vertex late in the list does not leave half a
    // polyline.
    vertices.push_back(v);
    i = next;
  }
  flags_ = flags;
  elevation_ = elevation;
  startWidth_ = start;
  endWidth_ = end;
  if (haveVertices) vertices_ = std::move(vertices);
  return Zcad::eOk;
}

// Spline

ZcDbSpline::ZcDbSpline(const ZcGePoint3dArray& fitPoints, int order, double fitTolerance)
    : degree_(order - 1), fitTolerance_(fitTolerance), fitPoints_(fitPoints.begin(), fitPoints.end()) {
  // The order is one more than the degree, so order 4 makes a cubic, the degree for which
  // fitNurbsData can build control points from the fit points.
  fitNurbsData();
}

void ZcDbSpline::fitNurbsData() {
  // Control points that were given, and not made here, stay as they are. Those made from earlier
  // fit points are made anew.
  if (!controlPoints_.empty() && !nurbsFromFit_) return;
  controlPoints_.clear();
  knots_.clear();
  // Only the open cubic through the points is made; a closed one keeps no NURBS data.
  nurbsFromFit_ = degree_ == 3 && (flags_ & 3) == 0 && InterpolateFitPoints(fitPoints_, controlPoints_, knots_);
  if (nurbsFromFit_) {
    // The curve through the points carries no weights, so old ones and the rational flag 4 must
    // go; left behind, they would not match the new control points.
    weights_.clear();
    flags_ &= ~4;
  }
}

Zcad::ErrorStatus ZcDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                           const std::vector<ZcGePoint3d>& controlPoints,
                                           const std::vector<double>& knots,
                                           const std::vector<double>& weights) {
  // The sizes depend on one another: there are as many knots as control points plus degree plus 1.
  // A cubic with 4 control points needs 8 knots.
  if (degree < 1 || degree > 25 || controlPoints.size() < std::size_t(degree) + 1 ||
      knots.size() != controlPoints.size() + std::size_t(degree) + 1 ||
      (rational && weights.size() != controlPoints.size()))
    return Zcad::eInvalidInput;
  // Knots may repeat but not decrease. The negated comparison refuses NaN as well.
  for (std::size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i] >= knots[i - 1])) return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  degree_ = degree;
  // Bits 1, 2 and 4 are set from the arguments, and of the old flags only 8 is kept. Closed and
  // rational gives 5, or 13 where 8 was set.
  flags_ = (flags_ & 8) | (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0);
  controlPoints_ = controlPoints;
  knots_ = knots;
  weights_ = rational ? weights : std::vector<double>();
  // Marks the data as given, so that fitNurbsData leaves it alone and entityFieldsOut writes it.
  nurbsFromFit_ = false;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSpline::setFitData(const std::vector<ZcGePoint3d>& fitPoints, int degree,
                                         double fitTolerance) {
  // Two points are the least a curve can pass through; the tolerance may be 0 but not negative or
  // NaN.
  if (fitPoints.size() < 2 || degree < 1 || degree > 25 || !(fitTolerance >= 0))
    return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  fitPoints_ = fitPoints;
  degree_ = degree;
  fitTolerance_ = fitTolerance;
  // Comes after the new points and degree are stored, as it works from the members.
  fitNurbsData();
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbSpline::getGeomExtents(ZcDbExtents& extents) const {
  // The control polygon (or the fit points) holds the curve.
  extents = ZcDbExtents();
  for (const auto& p : controlPoints_) extents.addPoint(p);
  for (const auto& p : fitPoints_) extents.addPoint(p);
  return extents.isEmpty() ? Zcad::eNotApplicable : Zcad::eOk;
}

void ZcDbSpline::entityFieldsOut(DxfGroupList& groups) const {
  // NURBS data made from the fit points is made again when the groups are read.
  const std::vector<double> none;
  const std::vector<ZcGePoint3d> noPoints;
  // Chosen once here, so that the counts in 72 and 73 agree with what is written: both are 0 when
  // the data was made from the fit points.
  const std::vector<double>& knots = nurbsFromFit_ ? none : knots_;
  const std::vector<ZcGePoint3d>& control = nurbsFromFit_ ? noPoints : controlPoints_;
  groups.push_back(DxfInt(70, flags_));
  groups.push_back(DxfInt(71, degree_));
  groups.push_back(DxfInt(72, std::int64_t(knots.size())));
  groups.push_back(DxfInt(73, std::int64_t(control.size())));
  groups.push_back(DxfInt(74, std::int64_t(fitPoints_.size())));
  groups.push_back(DxfReal(44, fitTolerance_));
  for (double k : knots) groups.push_back(DxfReal(40, k));
  // Needs no such choice, because fitNurbsData has already emptied the weights of a curve it made.
  for (double w : weights_) groups.push_back(DxfReal(41, w));
  for (const auto& p : control) groups.push_back(PointGroup(10, p));
  for (const auto& p : fitPoints_) groups.push_back(PointGroup(11, p));
}

Zcad::ErrorStatus ZcDbSpline::entityFieldsIn(const DxfGroupList& groups) {
  if (!AllFinite(groups)) return Zcad::eInvalidInput;
  // The flags and the degree a spline takes when the list has no 70 or 71.
  int flags = 8, degree = 3;
  double tolerance = 0;
  std::vector<double> knots, weights;
  std::vector<ZcGePoint3d> control, fit;
  // The repeated codes fill their lists in file order. The counts in 72, 73 and 74 are not
  // consulted; the sizes of the lists are tested instead.
  for (const DxfGroup& g : groups) {
    switch (g.code) {
      case 70: flags = int(g.integer & 0x7FF); break;
      case 71: degree = int(g.integer); break;
      case 44: tolerance = g.real; break;
      case 40: knots.push_back(g.real); break;
      case 41: weights.push_back(g.real); break;
      case 10: control.push_back(PointOf(g)); break;
      case 11: fit.push_back(PointOf(g)); break;
      default: break;
    }
  }
  if (degree < 1 || degree > 25 || !(tolerance >= 0)) return Zcad::eInvalidInput;
  // A spline needs something to be drawn from: control points, or at least two fit points.
  if (control.empty() && fit.size() < 2) return Zcad::eInvalidInput;
  // The same size rule as in setNurbsData, applied only when there are control points.
  if (!control.empty() && (control.size() < std::size_t(degree) + 1 ||
                           knots.size() != control.size() + std::size_t(degree) + 1))
    return Zcad::eInvalidInput;
  // Weights may be left out altogether, but a partial set is refused.
  if (!weights.empty() && weights.size() != control.size()) return Zcad::eInvalidInput;
  for (std::size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i] >= knots[i - 1])) return Zcad::eInvalidInput;
  flags_ = flags;
  degree_ = degree;
  fitTolerance_ = tolerance;
  knots_ = std::move(knots);
  weights_ = std::move(weights);
  controlPoints_ = std::move(control);
  fitPoints_ = std::move(fit);
  // Must be reset before the call below. If it were still true from earlier data, the control
  // points just read would be thrown away and made from the fit points.
  nurbsFromFit_ = false;
  fitNurbsData();
  return Zcad::eOk;
}

// Block reference

Zcad::ErrorStatus ZcDbBlockReference::setBlockTableRecord(ZcDbObjectId block) {
  // The id must lead to a block record; an invalid id, an empty stub or an object of another type
  // is refused.
  if (!block.isValid() || !dynamic_cast<ZcDbBlockTableRecord*>(block.stub()->object.get()))
    return Zcad::eWrongObjectType;
  return SetField(this, block_, block);
}
Zcad::ErrorStatus ZcDbBlockReference::setPosition(const ZcGePoint3d& p) { return SetField(this, position_, p); }
Zcad::ErrorStatus ZcDbBlockReference::setScaleFactors(const ZcGeVector3d& s) {
  // A factor of 0 would flatten the block, and such a scaling cannot be undone. Negative factors
  // are allowed and mirror it.
  if (s.x == 0 || s.y == 0 || s.z == 0) return Zcad::eInvalidInput;
  return SetField(this, scale_, s);
}
Zcad::ErrorStatus ZcDbBlockReference::setRotation(double a) { return SetField(this, rotation_, a); }
Zcad::ErrorStatus ZcDbBlockReference::setArray(int columns, int rows, double columnSpacing,
                                               double rowSpacing) {
  // A plain insertion is an array of 1 by 1, so neither count may be less. The spacings are not
  // restricted.
  if (columns < 1 || rows < 1) return Zcad::eInvalidInput;
  if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
  columns_ = columns;
  rows_ = rows;
  columnSpacing_ = columnSpacing;
  rowSpacing_ = rowSpacing;
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbBlockReference::setAttributesFollow(bool follow) {
  return SetField(this, attributesFollow_, follow);
}

Zcad::ErrorStatus ZcDbBlockReference::getGeomExtents(ZcDbExtents& extents) const {
  // Only the insertion point: the block's contents are measured by whoever walks them.
  extents = ZcDbExtents();
  extents.addPoint(position_);
  return Zcad::eOk;
}

void ZcDbBlockReference::entityFieldsOut(DxfGroupList& groups) const {
  // The block goes out by name, and reading looks that name up again.
  groups.push_back(DxfText(2, SymbolName(block_)));
  groups.push_back(PointGroup(10, position_));
  groups.push_back(DxfReal(41, scale_.x));
  groups.push_back(DxfReal(42, scale_.y));
  groups.push_back(DxfReal(43, scale_.z));
  groups.push_back(DxfReal(50, rotation_));
  groups.push_back(DxfInt(70, columns_));
  groups.push_back(DxfInt(71, rows_));
  groups.push_back(DxfReal(44, columnSpacing_));
  groups.push_back(DxfReal(45, rowSpacing_));
  // Written only when set; reading takes a missing 66 as no attributes.
  if (attributesFollow_) groups.push_back(DxfInt(66, 1));
}

Zcad::ErrorStatus ZcDbBlockReference::entityFieldsIn(const DxfGroupList& groups) {
  const DxfGroup* name = FindDxfGroup(groups, 2);
  const DxfGroup* position = FindDxfGroup(groups, 10);
  if (!name || !position || !AllFinite(groups)) return Zcad::eInvalidInput;
  ZcDbDatabase* db = namesDatabase();
  // The block has to be in the block table already, so definitions must be read before the
  // references to them. An unknown name gives eKeyNotFound.
  ZcDbObjectId block = LookUpSymbol(db, db ? db->blockTableId() : ZcDbObjectId(), name->text);
  if (block.isNull()) return Zcad::eKeyNotFound;
  // Factors left out count as 1, the block's own size.
  ZcGeVector3d scale{DxfRealOr(groups, 41, 1), DxfRealOr(groups, 42, 1), DxfRealOr(groups, 43, 1)};
  // Kept in 64 bits for the range test that follows, so the conversions to int further down lose
  // nothing.
  std::int64_t columns = DxfIntOr(groups, 70, 1), rows = DxfIntOr(groups, 71, 1);
  if (scale.x == 0 || scale.y == 0 || scale.z == 0 || columns < 1 || rows < 1 ||
      columns > 32767 || rows > 32767)
    return Zcad::eInvalidInput;
  block_ = block;
  position_ = PointOf(*position);
  scale_ = scale;
  rotation_ = DxfRealOr(groups, 50, 0);
  columns_ = int(columns);
  rows_ = int(rows);
  columnSpacing_ = DxfRealOr(groups, 44, 0);
  rowSpacing_ = DxfRealOr(groups, 45, 0);
  attributesFollow_ = DxfIntOr(groups, 66, 0) == 1;
  return Zcad::eOk;
}
