/*
 * Reads and changes a multi-line text through its list of DXF groups; ZcDbMText adds no fields of
 * its own. The first group 101 cuts the list in two, and codes such as 71, 72, 73 and 44 mean one
 * thing before it and another after it, so a lookup has to pick its part. Setters check their
 * argument, then edit a copy of the list in changeGroups, which hands it to setGroups. lines()
 * breaks the contents anew on each call, and the sizes, extents, explode and the attachment move
 * build on its result.
 */
#include "platform/host/database/mtext.h"

#include <algorithm>
#include <cmath>

#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/symbol_tables.h"

namespace {

// The groups before the embedded object (group 101) describe the text; the embedded object
// after it holds the columns.
constexpr int kEmbeddedObject = 101;
// Baseline distance at factor 1, as a multiple of the text height: height 3 gives 5. LaidHeight
// and explode must share it, or exploded lines leave the box.
constexpr double kLineSpacing = 5.0 / 3.0;

DxfGroupList::iterator HeadEnd(DxfGroupList& groups) {
  return std::find_if(groups.begin(), groups.end(), [](const DxfGroup& g) { return g.code == kEmbeddedObject; });
}

DxfGroupList::const_iterator HeadEnd(const DxfGroupList& groups) {
  return std::find_if(groups.begin(), groups.end(), [](const DxfGroup& g) { return g.code == kEmbeddedObject; });
}

const DxfGroup* HeadGroup(const DxfGroupList& groups, int code) {
  const auto end = HeadEnd(groups);
  const auto found = std::find_if(groups.begin(), end, [code](const DxfGroup& g) { return g.code == code; });
  return found == end ? nullptr : &*found;
}

// The search starts at group 101, so a head group of the same code is not seen: code 71 finds the
// column type here and the attachment in HeadGroup.
const DxfGroup* ColumnGroup(const DxfGroupList& groups, int code) {
  auto it = HeadEnd(groups);
  if (it == groups.end()) return nullptr;
  const auto found = std::find_if(it, groups.end(), [code](const DxfGroup& g) { return g.code == code; });
  return found == groups.end() ? nullptr : &*found;
}

double HeadReal(const DxfGroupList& groups, int code, double fallback) {
  const DxfGroup* g = HeadGroup(groups, code);
  return g ? g->real : fallback;
}

std::int64_t HeadInt(const DxfGroupList& groups, int code, std::int64_t fallback) {
  const DxfGroup* g = HeadGroup(groups, code);
  return g ? g->integer : fallback;
}

ZcGeVector3d HeadVector(const DxfGroupList& groups, int code, const ZcGeVector3d& fallback) {
  const DxfGroup* g = HeadGroup(groups, code);
  return g ? ZcGeVector3d(g->point[0], g->point[1], g->point[2]) : fallback;
}

DxfGroup PointOf(int code, const ZcGePoint3d& p) { return DxfPoint(code, p.x, p.y, p.z); }
DxfGroup VectorOf(int code, const ZcGeVector3d& v) { return DxfPoint(code, v.x, v.y, v.z); }

// A new group goes in just before group 101; appended at the end it would fall among the columns,
// where HeadGroup does not look.
void SetInHead(DxfGroupList& groups, const DxfGroup& group) {
  auto end = HeadEnd(groups);
  auto found = std::find_if(groups.begin(), end, [&group](const DxfGroup& g) { return g.code == group.code; });
  if (found != end) *found = group;
  else groups.insert(end, group);
}

// The embedded object that holds the columns, made when missing.
DxfGroupList::iterator ColumnSection(DxfGroupList& groups) {
  auto it = HeadEnd(groups);
  if (it != groups.end()) return it;
  // Kept as an index because the appends below may invalidate iterators.
  const std::size_t at = groups.size();
  groups.push_back(DxfText(kEmbeddedObject, L"Embedded Object"));
  groups.push_back(DxfInt(70, 1));
  for (int code : {71, 72, 73, 74}) groups.push_back(DxfInt(code, 0));
  for (int code : {44, 45}) groups.push_back(DxfReal(code, 0));
  return groups.begin() + std::ptrdiff_t(at);
}

void SetInColumns(DxfGroupList& groups, const DxfGroup& group) {
  auto section = ColumnSection(groups);
  auto found = std::find_if(section, groups.end(), [&group](const DxfGroup& g) { return g.code == group.code; });
  if (found != groups.end()) *found = group;
  else groups.push_back(group);
}

// Starts at group 101, so the head's group 44, a line spacing factor and not a length, is left
// alone.
void ScaleColumnSizes(DxfGroupList& groups, double factor) {
  auto it = HeadEnd(groups);
  for (; it != groups.end(); ++it)
    if (it->code == 44 || it->code == 45 || it->code == 46) it->real *= factor;
}

double Widest(const std::vector<ZcDbMText::Line>& lines) {
  double widest = 0;
  for (const ZcDbMText::Line& line : lines) widest = std::max(widest, line.width);
  return widest;
}

// From the first line's top (one text height above its baseline) to the last baseline.
double LaidHeight(std::size_t count, double height, double factor) {
  // Three lines of height 3 at factor 1 give 3 + 2 * 5 = 13. The test for zero keeps the unsigned
  // count - 1 from wrapping round.
  return count == 0 ? 0 : height + double(count - 1) * kLineSpacing * height * factor;
}

bool Finite(const ZcGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// A new text is empty, one unit high and unbroken. Direction, normal and style have no groups yet,
// so their getters give the x axis, the z axis and a null id.
ZcDbMText::ZcDbMText() : ZcDbGroupEntity(L"MTEXT") {
  setGroups({DxfText(100, L"AcDbMText"), DxfPoint(10, 0, 0, 0), DxfReal(40, 1), DxfReal(41, 0), DxfInt(71, kTopLeft),
             DxfInt(72, kLtoR), DxfText(1, L""), DxfInt(73, kAtLeast), DxfReal(44, 1)});
}

Zcad::ErrorStatus ZcDbMText::entityFieldsIn(const DxfGroupList& groups) {
  for (const DxfGroup& g : groups) {
    // Stopping at group 101 matters: the columns reuse code 71 for their type, and its 0 for no
    // columns would fail the attachment's range of 1 to 9.
    if (g.code == 0 || g.code == kEmbeddedObject) break;
    if (g.code == 71 && (g.integer < 1 || g.integer > 9)) return Zcad::eInvalidInput;
  }
  return ZcDbGroupEntity::entityFieldsIn(groups);
}

// The change works on a copy that reaches the entity only through setGroups. Setters of several
// groups make one call, so no half-changed list is handed over.
Zcad::ErrorStatus ZcDbMText::changeGroups(const std::function<void(DxfGroupList&)>& change) {
  DxfGroupList groups = this->groups();
  change(groups);
  return setGroups(groups);
}

Zcad::ErrorStatus ZcDbMText::setGroup(const DxfGroup& group) {
  return changeGroups([&group](DxfGroupList& groups) { SetInHead(groups, group); });
}

std::wstring ZcDbMText::contents() const {
  std::wstring text, last;
  const DxfGroupList& all = groups();
  // Groups 3 are joined in list order and group 1 goes last wherever it stands, as it holds the
  // tail. Of several groups 1 the last counts.
  for (auto it = all.begin(); it != HeadEnd(all); ++it) {
    if (it->code == 3) text += it->text;
    if (it->code == 1) last = it->text;
  }
  return text + last;
}

Zcad::ErrorStatus ZcDbMText::setContents(const ZCHAR* text) {
  if (!text) return Zcad::eInvalidInput;
  const std::wstring contents = text;
  return changeGroups([&contents](DxfGroupList& groups) {
    auto end = HeadEnd(groups);
    auto first = std::find_if(groups.begin(), end, [](const DxfGroup& g) { return g.code == 1 || g.code == 3; });
    std::ptrdiff_t at = first - groups.begin();
    groups.erase(std::remove_if(groups.begin(), HeadEnd(groups), [](const DxfGroup& g) { return g.code == 1 || g.code == 3; }),
                 HeadEnd(groups));
    if (at > HeadEnd(groups) - groups.begin()) at = HeadEnd(groups) - groups.begin();
    // Drawing files hold at most 250 characters a group: the leading chunks go into groups 3.
    DxfGroupList chunks;
    std::size_t start = 0;
    // 600 characters become groups 3 of 250 and 250 and a group 1 of 100. Exactly 250 fit in group
    // 1 alone, and an empty text still gets one.
    for (; contents.size() - start > 250; start += 250) chunks.push_back(DxfText(3, contents.substr(start, 250)));
    chunks.push_back(DxfText(1, contents.substr(start)));
    groups.insert(groups.begin() + at, chunks.begin(), chunks.end());
  });
}

std::wstring ZcDbMText::text() const {
  std::wstring plain;
  const std::vector<std::wstring> paragraphs = MTextParagraphs(contents());
  for (std::size_t i = 0; i < paragraphs.size(); ++i) plain += (i ? L"\n" : L"") + paragraphs[i];
  return plain;
}

ZcGePoint3d ZcDbMText::location() const {
  const DxfGroup* g = HeadGroup(groups(), 10);
  return g ? ZcGePoint3d(g->point[0], g->point[1], g->point[2]) : ZcGePoint3d();
}

Zcad::ErrorStatus ZcDbMText::setLocation(const ZcGePoint3d& p) {
  if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) return Zcad::eInvalidInput;
  return setGroup(PointOf(10, p));
}

ZcDbMText::AttachmentPoint ZcDbMText::attachment() const {
  const std::int64_t a = HeadInt(groups(), 71, kTopLeft);
  // A value out of range reads as top left, so the column (a - 1) % 3 and the row (a - 1) / 3 that
  // callers derive stay within 0 to 2.
  return a >= 1 && a <= 9 ? AttachmentPoint(a) : kTopLeft;
}

Zcad::ErrorStatus ZcDbMText::setAttachment(AttachmentPoint a) {
  if (a < kTopLeft || a > kBottomRight) return Zcad::eInvalidInput;
  return setGroup(DxfInt(71, a));
}

Zcad::ErrorStatus ZcDbMText::setAttachmentMovingLocation(AttachmentPoint a) {
  if (a < kTopLeft || a > kBottomRight) return Zcad::eInvalidInput;
  // The box that the attachment points name keeps its place: the MTEXT's own width (or the
  // widest line without one) by the laid-out height.
  const std::vector<Line> laid = lines();
  const double boxWidth = width() > 0 ? width() : Widest(laid);
  const double boxHeight = LaidHeight(laid.size(), textHeight(), lineSpacingFactor());
  const int oldColumn = (attachment() - 1) % 3, oldRow = (attachment() - 1) / 3;
  const int newColumn = (a - 1) % 3, newRow = (a - 1) / 3;
  const ZcGeVector3d x = direction().normal(), y = normal().normal().crossProduct(x).normal();
  // Each column or row is half a box away from the next. From top left to bottom right of a box 10
  // by 4, the location moves 10 along x and 4 against y.
  const ZcGePoint3d moved = location() + x * ((newColumn - oldColumn) * boxWidth / 2) +
                            y * (-(newRow - oldRow) * boxHeight / 2);
  return changeGroups([&](DxfGroupList& groups) {
    SetInHead(groups, DxfInt(71, a));
    SetInHead(groups, PointOf(10, moved));
  });
}

double ZcDbMText::textHeight() const { return HeadReal(groups(), 40, 1); }

Zcad::ErrorStatus ZcDbMText::setTextHeight(double h) {
  // Written as !(h > 0) so that NaN, for which h > 0 is false, is refused as well; the width and
  // column size setters use the same form.
  if (!(h > 0) || !std::isfinite(h)) return Zcad::eInvalidInput;
  return setGroup(DxfReal(40, h));
}

double ZcDbMText::width() const { return HeadReal(groups(), 41, 0); }

Zcad::ErrorStatus ZcDbMText::setWidth(double w) {
  if (!(w >= 0) || !std::isfinite(w)) return Zcad::eInvalidInput;
  return setGroup(DxfReal(41, w));
}

ZcGeVector3d ZcDbMText::direction() const {
  const ZcGeVector3d d = HeadVector(groups(), 11, ZcGeVector3d());
  // A group 11 with any length beats the angle in group 50, which counts only when 11 is missing
  // or null.
  if (d.length() > 0) return d.normal();
  const double a = HeadReal(groups(), 50, 0);
  return {std::cos(a), std::sin(a), 0};
}

double ZcDbMText::rotation() const {
  const ZcGeVector3d d = direction();
  return std::atan2(d.y, d.x);
}

Zcad::ErrorStatus ZcDbMText::setRotation(double angle) {
  if (!std::isfinite(angle)) return Zcad::eInvalidInput;
  // Goes through setDirection because an angle in group 50 alone would lose to a group 11 already
  // there.
  return setDirection({std::cos(angle), std::sin(angle), 0});
}

Zcad::ErrorStatus ZcDbMText::setDirection(const ZcGeVector3d& v) {
  if (!Finite(v) || !(v.length() > 0)) return Zcad::eInvalidInput;
  const ZcGeVector3d d = v.normal();
  return changeGroups([&d](DxfGroupList& groups) {
    SetInHead(groups, VectorOf(11, d));
    SetInHead(groups, DxfReal(50, std::atan2(d.y, d.x)));
  });
}

ZcGeVector3d ZcDbMText::normal() const {
  const ZcGeVector3d n = HeadVector(groups(), 210, ZcGeVector3d(0, 0, 1));
  return n.length() > 0 ? n.normal() : ZcGeVector3d(0, 0, 1);
}

Zcad::ErrorStatus ZcDbMText::setNormal(const ZcGeVector3d& v) {
  if (!Finite(v) || !(v.length() > 0)) return Zcad::eInvalidInput;
  return setGroup(VectorOf(210, v.normal()));
}

ZcDbObjectId ZcDbMText::textStyle() const {
  const DxfGroup* g = HeadGroup(groups(), 7);
  ZcDbDatabase* db = namesDatabase();
  if (!g || !db) return ZcDbObjectId();
  // Group 7 holds the style's name, not its id, so each call looks it up again in the database's
  // text style table.
  return LookUpSymbol(db, db->textStyleTableId(), g->text);
}

Zcad::ErrorStatus ZcDbMText::setTextStyle(ZcDbObjectId style) {
  if (!style.isValid()) return Zcad::eNullObjectId;
  if (!dynamic_cast<ZcDbTextStyleTableRecord*>(style.stub()->object.get())) return Zcad::eWrongObjectType;
  return setGroup(DxfText(7, SymbolName(style)));
}

ZcDbMText::FlowDirection ZcDbMText::flowDirection() const {
  const std::int64_t f = HeadInt(groups(), 72, kLtoR);
  return f >= kLtoR && f <= kByStyle ? FlowDirection(f) : kLtoR;
}

Zcad::ErrorStatus ZcDbMText::setFlowDirection(FlowDirection f) {
  if (f < kLtoR || f > kByStyle) return Zcad::eInvalidInput;
  return setGroup(DxfInt(72, f));
}

ZcDbMText::LineSpacingStyle ZcDbMText::lineSpacingStyle() const {
  return HeadInt(groups(), 73, kAtLeast) == kExactly ? kExactly : kAtLeast;
}

Zcad::ErrorStatus ZcDbMText::setLineSpacingStyle(LineSpacingStyle style) {
  if (style != kAtLeast && style != kExactly) return Zcad::eInvalidInput;
  return setGroup(DxfInt(73, style));
}

double ZcDbMText::lineSpacingFactor() const {
  const double f = HeadReal(groups(), 44, 1);
  // A value out of range is not moved to the nearest limit: 5 reads as 1, not 4.
  return f >= 0.25 && f <= 4 ? f : 1;
}

Zcad::ErrorStatus ZcDbMText::setLineSpacingFactor(double factor) {
  if (!(factor >= 0.25 && factor <= 4)) return Zcad::eInvalidInput;
  return setGroup(DxfReal(44, factor));
}

bool ZcDbMText::showBorders() const { return (HeadInt(groups(), 90, 0) & 16) != 0; }

Zcad::ErrorStatus ZcDbMText::setShowBorders(bool show) {
  const std::int64_t flags = HeadInt(groups(), 90, 0);
  return setGroup(DxfInt(90, show ? (flags | 16) : (flags & ~std::int64_t(16))));
}

ZcDbMText::ColumnType ZcDbMText::columnType() const {
  const DxfGroup* g = ColumnGroup(groups(), 71);
  return g && g->integer >= 0 && g->integer <= 2 ? ColumnType(g->integer) : kNoColumns;
}

Zcad::ErrorStatus ZcDbMText::setColumnType(ColumnType type) {
  if (type < kNoColumns || type > kDynamicColumns) return Zcad::eInvalidInput;
  return changeGroups([type](DxfGroupList& groups) { SetInColumns(groups, DxfInt(71, type)); });
}

int ZcDbMText::columnCount() const {
  const DxfGroup* g = ColumnGroup(groups(), 72);
  return g && g->integer > 0 ? int(g->integer) : 0;
}

Zcad::ErrorStatus ZcDbMText::setColumnCount(int count) {
  if (count < 0) return Zcad::eInvalidInput;
  return changeGroups([count](DxfGroupList& groups) { SetInColumns(groups, DxfInt(72, count)); });
}

Zcad::ErrorStatus ZcDbMText::getColumnHeight(int index, double& height) const {
  if (index < 0) return Zcad::eInvalidInput;
  const DxfGroupList& all = groups();
  int seen = 0;
  // Heights carry no index of their own: the position among the groups 46 after group 101, counted
  // from 0, is the column. On failure height is left untouched.
  for (auto it = HeadEnd(all); it != all.end(); ++it) {
    if (it->code != 46) continue;
    if (seen++ == index) {
      height = it->real;
      return Zcad::eOk;
    }
  }
  return Zcad::eInvalidInput;
}

Zcad::ErrorStatus ZcDbMText::setColumnHeight(int index, double height) {
  if (index < 0 || index > 1000 || !(height >= 0) || !std::isfinite(height)) return Zcad::eInvalidInput;
  return changeGroups([index, height](DxfGroupList& groups) {
    // Called for its effect: without the section the heights would be appended to the head.
    ColumnSection(groups);
    int seen = 0;
    for (auto it = HeadEnd(groups); it != groups.end(); ++it) {
      if (it->code != 46) continue;
      if (seen++ == index) {
        it->real = height;
        return;
      }
    }
    // With two heights stored and index 4, zeros fill places 2 and 3 before the height lands at 4.
    // The count in group 72 is not changed. The limit on index bounds this padding.
    for (; seen < index; ++seen) groups.push_back(DxfReal(46, 0));
    groups.push_back(DxfReal(46, height));
  });
}

double ZcDbMText::columnGutterWidth() const {
  const DxfGroup* g = ColumnGroup(groups(), 45);
  return g ? g->real : 0;
}

Zcad::ErrorStatus ZcDbMText::setColumnGutterWidth(double w) {
  if (!(w >= 0) || !std::isfinite(w)) return Zcad::eInvalidInput;
  return changeGroups([w](DxfGroupList& groups) { SetInColumns(groups, DxfReal(45, w)); });
}

double ZcDbMText::columnWidth() const {
  const DxfGroup* g = ColumnGroup(groups(), 44);
  return g ? g->real : 0;
}

Zcad::ErrorStatus ZcDbMText::setColumnWidth(double w) {
  if (!(w >= 0) || !std::isfinite(w)) return Zcad::eInvalidInput;
  return changeGroups([w](DxfGroupList& groups) { SetInColumns(groups, DxfReal(44, w)); });
}

bool ZcDbMText::columnAutoHeight() const {
  const DxfGroup* g = ColumnGroup(groups(), 73);
  return g && g->integer != 0;
}

Zcad::ErrorStatus ZcDbMText::setColumnAutoHeight(bool automatic) {
  return changeGroups([automatic](DxfGroupList& groups) { SetInColumns(groups, DxfInt(73, automatic ? 1 : 0)); });
}

bool ZcDbMText::columnFlowReversed() const {
  const DxfGroup* g = ColumnGroup(groups(), 74);
  return g && g->integer != 0;
}

Zcad::ErrorStatus ZcDbMText::setColumnFlowReversed(bool reversed) {
  return changeGroups([reversed](DxfGroupList& groups) { SetInColumns(groups, DxfInt(74, reversed ? 1 : 0)); });
}

std::vector<ZcDbMText::Line> ZcDbMText::lines() const {
  const double h = textHeight(), limit = width();
  const ZcDbObjectId style = textStyle();
  std::vector<Line> laid;
  for (const std::wstring& paragraph : MTextParagraphs(contents())) {
    // A width of 0 or less, or NaN, turns breaking off: each paragraph is one line.
    if (!(limit > 0)) {
      laid.push_back({paragraph, MeasureTextLine(paragraph, h, style)});
      continue;
    }
    // Words go on the line while it fits; a word wider than the width stands on a line alone.
    std::wstring current;
    std::size_t start = 0;
    bool first = true;
    // The <= lets an empty paragraph through once, so it still yields an empty line and takes up
    // height.
    while (start <= paragraph.size()) {
      std::size_t end = paragraph.find(L' ', start);
      if (end == std::wstring::npos) end = paragraph.size();
      const std::wstring word = paragraph.substr(start, end - start);
      // The flag is kept apart from current.empty() so that a paragraph's leading blanks, which
      // make empty words, are put back.
      const std::wstring candidate = first ? word : current + L" " + word;
      // With a limit of 10 and characters 1 wide, "aaaa bbbb cccc" grows to "aaaa bbbb" (9); "
      // cccc" would make 14, so "cccc" starts the next line and the blank between is dropped. The
      // test for an empty current avoids closing an empty line before a word that is too wide.
      if (!first && !current.empty() && MeasureTextLine(candidate, h, style) > limit) {
        laid.push_back({current, MeasureTextLine(current, h, style)});
        current = word;
      } else {
        current = candidate;
      }
      first = false;
      start = end + 1;
    }
    laid.push_back({current, MeasureTextLine(current, h, style)});
  }
  return laid;
}

double ZcDbMText::actualWidth() const { return Widest(lines()); }

double ZcDbMText::actualHeight() const { return LaidHeight(lines().size(), textHeight(), lineSpacingFactor()); }

Zcad::ErrorStatus ZcDbMText::getGeomExtents(ZcDbExtents& extents) const {
  const std::vector<Line> laid = lines();
  const double w = Widest(laid), h = LaidHeight(laid.size(), textHeight(), lineSpacingFactor());
  const int column = (attachment() - 1) % 3, row = (attachment() - 1) / 3;
  // Measured from the location: a box 10 by 4 attached at middle centre spans -5 to 5 and -2 to 2;
  // at bottom right, -10 to 0 and 0 to 4.
  const double left = -column * w / 2, top = row * h / 2;
  const ZcGeVector3d x = direction(), y = normal().crossProduct(x).normal();
  const ZcGePoint3d origin = location();
  extents = ZcDbExtents();
  for (double u : {left, left + w})
    for (double v : {top - h, top}) extents.addPoint(origin + x * u + y * v);
  return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbMText::transformBy(const ZcGeMatrix3d& m) {
  const ZcGeVector3d x = direction(), n = normal(), y = n.crossProduct(x).normal();
  ZcGeVector3d tx = x, ty = y, tn = n;
  tx.transformBy(m);
  ty.transformBy(m);
  tn.transformBy(m);
  // A map of the drawing plane that keeps z apart (a negative uniform scale among them) turns a
  // flat text within its plane: only the plane's own orientation decides about mirroring.
  const bool flat = std::fabs(n.z) == 1 && m.entry[0][2] == 0 && m.entry[1][2] == 0 && m.entry[2][0] == 0 &&
                    m.entry[2][1] == 0;
  // Scaling by -2 maps x to (-2, 0, 0), y to (0, -2, 0) and z to (0, 0, -2). The mapped x and y
  // still have their cross product along +z, against the mapped normal, so the test below would
  // refuse; with the old normal it passes as a half turn at twice the size.
  if (flat) tn = n;
  const double sx = tx.length(), sy = ty.length();
  // Both tolerances are relative to the scale, so they hold for tiny and huge factors alike. A
  // cross product against the normal means a mirrored text.
  if (!(sx > 0) || !std::isfinite(sx) || std::fabs(sx - sy) > 1e-9 * sx ||
      std::fabs(tx.dotProduct(ty)) > 1e-9 * sx * sy || tx.crossProduct(ty).dotProduct(tn) <= 0)
    return Zcad::eInvalidInput;
  const ZcGePoint3d moved = m.transform(location());
  const ZcGeVector3d newDirection = tx.normal(), newNormal = flat ? n : tx.crossProduct(ty).normal();
  return changeGroups([&](DxfGroupList& groups) {
    SetInHead(groups, PointOf(10, moved));
    SetInHead(groups, VectorOf(11, newDirection));
    SetInHead(groups, DxfReal(50, std::atan2(newDirection.y, newDirection.x)));
    SetInHead(groups, VectorOf(210, newNormal));
    // A missing height counts as 1 and is written out scaled. A width of 0 stays 0, so the text
    // stays unbroken.
    SetInHead(groups, DxfReal(40, HeadReal(groups, 40, 1) * sx));
    SetInHead(groups, DxfReal(41, HeadReal(groups, 41, 0) * sx));
    ScaleColumnSizes(groups, sx);
  });
}

Zcad::ErrorStatus ZcDbMText::explode(std::vector<std::unique_ptr<ZcDbText>>& parts) const {
  const std::vector<Line> laid = lines();
  const double h = textHeight(), spacing = kLineSpacing * h * lineSpacingFactor();
  const double total = LaidHeight(laid.size(), h, lineSpacingFactor());
  const int column = (attachment() - 1) % 3, row = (attachment() - 1) / 3;
  const double top = row * total / 2;
  const ZcGeVector3d x = direction(), y = normal().crossProduct(x).normal();
  const ZcDbObjectId style = textStyle();
  double widthFactor = 1;
  if (style.isValid())
    if (auto* record = dynamic_cast<ZcDbTextStyleTableRecord*>(style.stub()->object.get())) widthFactor = record->xScale();
  std::vector<std::unique_ptr<ZcDbText>> made;
  for (std::size_t i = 0; i < laid.size(); ++i) {
    // Blank lines make no entity, but i still counts them, so the lines below keep their place.
    if (laid[i].text.find_first_not_of(L' ') == std::wstring::npos) continue;
    auto text = std::make_unique<ZcDbText>();
    const double u = -column * laid[i].width / 2, v = top - h - double(i) * spacing;
    Zcad::ErrorStatus status = text->setTextString(laid[i].text.c_str());
    if (status == Zcad::eOk) status = text->setPosition(location() + x * u + y * v);
    if (status == Zcad::eOk) status = text->setHeight(h);
    if (status == Zcad::eOk) status = text->setRotation(rotation());
    if (status == Zcad::eOk) status = text->setWidthFactor(widthFactor);
    if (status == Zcad::eOk && style.isValid()) status = text->setTextStyle(style);
    if (status == Zcad::eOk && layerId().isValid()) status = text->setLayer(layerId(), true, true);
    if (status == Zcad::eOk && linetypeId().isValid()) status = text->setLinetype(linetypeId());
    if (status == Zcad::eOk) status = text->setColorIndex(colorIndex());
    if (status == Zcad::eOk) status = text->setLinetypeScale(linetypeScale());
    if (status != Zcad::eOk) return status;
    made.push_back(std::move(text));
  }
  // Handed over only once every line has succeeded: a failure returns earlier and leaves parts as
  // it was.
  for (auto& part : made) parts.push_back(std::move(part));
  return Zcad::eOk;
}

void ZcDbMText::setDatabaseDefaults(ZcDbDatabase* database) {
  ZcDbEntity::setDatabaseDefaults(database);
  // The test is on the group, not on textStyle(), so a style name that the database does not know
  // is kept too.
  if (database && !HeadGroup(groups(), 7) && database->textstyle().isValid()) setTextStyle(database->textstyle());
}
