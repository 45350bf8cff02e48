/*
 * Gathers what is needed to burn one TEXT or MTEXT: its position, turned box and extents, in
 * drawing units and partly in pixels, and runs the host's text editor on it. Free functions work
 * out angles and boxes; CJtext holds the results and the entity id. For a new text, place comes
 * before createMText, which ends in readTextEntity; for an existing one readTextEntity comes
 * first, since it stores the id that editing, burning and erasing work on. An entity is closed
 * before the editor runs on it and opened again afterwards.
 */
#include "rasterize/raster_text_object.h"

#include <cmath>
#include <numbers>
#include <string>

#include "frame/command_output.h"
#include "frame/database_utilities.h"
#include "frame/error_reporter.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/system_variable_exchange.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/host_commands.h"
#include "platform/host/editor/input.h"
#include "rasterize/entity_walk.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kSnapStep = 0.08726646259971647;  // 5 degrees

// The point moved by the distance in the direction (the host's polar offset, z 0).
JovPoint Polar(const JovPoint& from, double angle, double distance) {
  const zds_point start = {from.x, from.y, 0};
  zds_point result = {0, 0, 0};
  zcutPolar(start, angle, distance, result);
  return {result[0], result[1]};
}

JovPoint Midpoint(const ZcDbExtents& e) {
  return {(e.minPoint.x + e.maxPoint.x) / 2, (e.minPoint.y + e.maxPoint.y) / 2};
}

// Corners B - N, A - N, A + N, B + N around the centre: A and B half the length along and
// against the direction, N half the height across it.
void TurnedBox(const JovPoint& centre, double angle, double length, double height, JovPoint box[4]) {
  // With centre (0,0), angle 0, length 10 and height 2, a is (5,0) and b is (-5,0), so the corners
  // come out as (-5,-1), (5,-1), (5,1), (-5,1): around the box, never across it.
  const JovPoint a = Polar(centre, angle, length / 2);
  const JovPoint b = Polar(centre, angle + kPi, length / 2);
  const double across = angle + kPi / 2;
  box[0] = Polar(b, across + kPi, height / 2);
  box[1] = Polar(a, across + kPi, height / 2);
  box[2] = Polar(a, across, height / 2);
  box[3] = Polar(b, across, height / 2);
}

// Marks the entity's text style as one without a TrueType typeface when it names none.
bool StyleHasNoTypeface(const ZcDbObjectId styleId) {
  ZcDbTextStyleTableRecord* style = nullptr;
  // A style that cannot be opened, or whose font cannot be read, answers false, the same as one
  // with a typeface.
  if (zcdbOpenObject(style, styleId, ZcDb::kForRead) != Zcad::eOk) return false;
  std::wstring typeface;
  bool bold = false, italic = false;
  int charset = 0, pitchAndFamily = 0;
  bool none = false;
  if (const Zcad::ErrorStatus status = style->font(typeface, bold, italic, charset, pitchAndFamily);
      status != Zcad::eOk) {
    zcutPrintf(L" font() retrival failed: %s\n", zcadErrorStatusText(status));
  } else {
    none = typeface.empty();
  }
  style->close();
  return none;
}

// The MTEXT attachment that places an MTEXT like the TEXT's justification.
int AttachmentForJustification(int horizontal, int vertical) {
  // The answer is column plus row offset: columns 1 to 3 from left to right, rows adding 0 at the
  // top, 3 in the middle and 6 at the bottom. Horizontal 2 with vertical 2 gives 3 + 3 = 6, middle
  // right. Horizontal 3, 4 and 5 ignore the vertical mode.
  if (horizontal == 3 || horizontal == 5) return 7;
  if (horizontal == 4) return 5;
  const int column = horizontal == 1 ? 2 : horizontal == 2 ? 3 : 1;
  if (vertical == 3) return column;
  if (vertical == 2) return column + 3;
  return column + 6;
}

// Copies the TEXT into the new MTEXT: drawing defaults, height, normal, rotation, style and layer,
// the string as contents, the attachment from the justification, and the location that makes
// both share their maximum corner.
void CopyTextToMText(const ZcDbText& text, ZcDbMText& mtext) {
  mtext.setDatabaseDefaults(WorkingDatabase());
  mtext.setTextHeight(text.height());
  mtext.setRotation(text.rotation());
  mtext.setTextStyle(text.textStyle());
  mtext.setLayer(text.layerId(), true, false);
  mtext.setContents(text.textStringConst());
  // Set before the extents are measured, because the attachment decides on which side of the
  // location the text lies.
  mtext.setAttachmentMovingLocation(static_cast<ZcDbMText::AttachmentPoint>(
      AttachmentForJustification(text.horizontalMode(), text.verticalMode())));
  ZcDbExtents textExtents;
  text.getGeomExtents(textExtents);
  // Measured at the origin, the MTEXT's maximum corner is its offset from the location. With the
  // TEXT's corner at (120,45) and an offset of (20,5), the location becomes (100,40).
  mtext.setLocation(ZcGePoint3d{0, 0, 0});
  ZcDbExtents own;
  mtext.getGeomExtents(own);
  mtext.setLocation(ZcGePoint3d{textExtents.maxPoint.x - own.maxPoint.x,
                                textExtents.maxPoint.y - own.maxPoint.y, 0});
  if (mtext.width() == 0) mtext.setWidth(std::fabs(textExtents.maxPoint.x - textExtents.minPoint.x));
}

}  // namespace

// Brings the angle into 0 to pi by whole turns up and half turns down, then mirrors the obtuse
// half: 200 degrees gives 20, and -30 goes through 330 and 150 to 30.
double FoldAngle(double angle) {
  if (angle == 0) return 0;
  while (angle < 0) angle += 2 * kPi;
  while (angle > kPi) angle -= kPi;
  return angle > kPi / 2 ? kPi - angle : angle;
}

double SnapTextAngle(double angle) {
  if (std::fabs(angle) < 1e-8) return 0;
  const double q = angle / kSnapStep;
  const double n = std::trunc(q);
  // The part of a step above n, in whole hundredths. For 11 degrees q is 2.2, which snaps down to
  // 10; for 14 it is 2.8, which goes up to 15; 12 gives 2.4 and stays 12.
  const double f = std::trunc(std::fabs((q - n) * 100));
  if (f < 29) return n * kSnapStep;
  if (f > 71) return (n + 1) * kSnapStep;
  return angle;
}

void TextBoxFromExtents(const ZcDbExtents& e, double angle, double height, JovPoint box[4]) {
  // The snapped angle only chooses the case; the turned box below keeps the text's real angle. A
  // text at 1 degree snaps to 0 and takes the plain rectangle.
  const double snapped = SnapTextAngle(FoldAngle(angle));
  if (snapped == 0 || snapped == kHalfPi) {
    box[0] = {e.minPoint.x, e.minPoint.y};
    box[1] = {e.maxPoint.x, e.minPoint.y};
    box[2] = {e.maxPoint.x, e.maxPoint.y};
    box[3] = {e.minPoint.x, e.maxPoint.y};
    return;
  }
  // The diagonal of the extents is never shorter than the turned text inside them, so the box
  // covers its full length; the height gets 15 percent on top.
  const double diagonal = std::hypot(e.maxPoint.x - e.minPoint.x, e.maxPoint.y - e.minPoint.y);
  TurnedBox(Midpoint(e), angle, diagonal, 1.15 * height, box);
}

int MTextBoxFromParts(const MTextBoxInput& in, JovPoint box[4]) {
  const ZcDbExtents& e = in.extents;
  JovPoint centre = Midpoint(e);
  double height = in.actualHeight;
  double w = in.width;
  if (w <= 0) {
    // Without a width of its own, the MTEXT is measured by the longer side of its extents,
    // whatever its rotation.
    w = std::fmax(std::fabs(e.minPoint.x - e.maxPoint.x), std::fabs(e.minPoint.y - e.maxPoint.y));
  }
  // The box only grows here: the actual width, and the column width for column type 2, count when
  // they exceed w.
  double wide = std::fmax(w, in.actualWidth);
  if (in.columnType == 2) wide = std::fmax(wide, in.columnWidth);
  const double border = in.border ? in.textHeight : 0;
  height += border;
  int widened = 0;
  if (const double extra = std::fabs(wide - w); extra > 2.220446049250313e-16) {
    widened = 1;
    switch (in.attachment) {
      case 1: case 4: case 7: centre = Polar(centre, in.rotation + kPi, extra / 2); break;
      case 3: case 6: case 9: centre = Polar(centre, in.rotation, extra / 2); break;
      default: break;
    }
  }
  if (border > 0) {
    // The border adds one text height in all to each dimension, half on either side of the centre.
    // With text height 2, a box of 14 by 5 becomes 16 by 7.
    wide += border;
    widened = 1;
  }
  TurnedBox(centre, in.rotation, wide, height, box);
  return widened;
}

bool RunMTextEditor(ZcDbObjectId id) {
  zds_name entity = {0, 0};
  if (const Zcad::ErrorStatus status = zcdbGetZdsName(entity, id); status != Zcad::eOk) {
    zcutPrintf(L" Could not convert ObjId: %s \n", zcadErrorStatusText(status));
    return false;
  }
  // The exchange hands back the previous value, which is put back after the command whether the
  // editor was accepted, declined or could not be started.
  const int echo = ExchangeSysVar(0);
  resbuf* command = zcutBuildList(RTSTR, L"_.MTEDIT", RTENAME, entity, RTNONE);
  const int answer = command != nullptr ? zcedCommandS(command) : RTERROR;
  zcutRelRb(command);
  ExchangeSysVar(echo);
  return answer == RTNORM;
}

CJtext::CJtext() {
  m_extents.minPoint = {0, 0, 0};
  m_extents.maxPoint = {1, 1, 0};
  reset();
}

// The entity id, the kind, the box and the extents are left as they are; only the placement and
// the drawing options return to their defaults.
void CJtext::reset() {
  m_insPnt = {};
  m_insPntPix = {};
  m_angle = 0;
  m_height = 0;
  m_wrapRasterize = 1;
  m_noTypeface = 0;
  m_pen = 1;
}

void CJtext::place(const JovPoint& point, double angle, double height) {
  // Must come first, since it clears the fields set below.
  reset();
  m_insPnt = point;
  m_angle = angle;
  m_height = height;
  double pixel[2] = {point.x, point.y};
  UcsToPixel(pixel);
  m_insPntPix = {pixel[0], pixel[1]};
}

int CJtext::readTextEntity(ZcDbObjectId id) {
  reset();
  // Stays -1 for an entity that is neither TEXT nor MTEXT; such an entity still gets its id stored
  // and answers 1, so callers must look at the kind before using the box.
  m_textKind = -1;
  ZcDbEntity* entity = nullptr;
  if (zcdbOpenObject(entity, id, ZcDb::kForRead) != Zcad::eOk) {
    zcutPrintf(L"Error: Can't open Text objects\n");
    return 0;
  }
  ZcDbExtents extents;
  if (const ZcDbText* text = ZcDbCast<ZcDbText>(entity)) {
    m_height = text->height();
    m_insPnt = {text->position().x, text->position().y};
    m_angle = text->rotation();
    m_noTypeface = StyleHasNoTypeface(text->textStyle()) ? 1 : 0;
    text->getGeomExtents(extents);
    setExtents(extents);
    TextBoxFromExtents(extents, m_angle, m_height, m_box);
    m_textKind = 7;
  } else if (const ZcDbMText* mtext = ZcDbCast<ZcDbMText>(entity)) {
    // For an MTEXT this is the height of the whole text block, not of its letters as for a TEXT.
    m_height = mtext->actualHeight();
    m_insPnt = {mtext->location().x, mtext->location().y};
    m_angle = mtext->rotation();
    m_noTypeface = StyleHasNoTypeface(mtext->textStyle()) ? 1 : 0;
    mtext->getGeomExtents(extents);
    setExtents(extents);
    MTextBoxInput parts;
    parts.extents = extents;
    parts.rotation = m_angle;
    parts.actualHeight = m_height;
    parts.width = mtext->width();
    parts.actualWidth = mtext->actualWidth();
    parts.columnType = static_cast<int>(mtext->columnType());
    parts.columnWidth = mtext->columnWidth();
    parts.border = mtext->showBorders();
    parts.textHeight = mtext->textHeight();
    parts.attachment = static_cast<int>(mtext->attachment());
    if (MTextBoxFromParts(parts, m_box) != 0) m_boxWidened = 1;
    m_textKind = 15;
  }
  double pixel[2] = {m_insPnt.x, m_insPnt.y};
  UcsToPixel(pixel);
  m_insPntPix = {pixel[0], pixel[1]};
  m_mtextId = id;
  entity->close();
  return 1;
}

void CJtext::setExtents(const ZcDbExtents& extents) {
  m_extents = extents;
  geoPoint low{extents.minPoint.x, extents.minPoint.y};
  geoPoint high{extents.maxPoint.x, extents.maxPoint.y};
  UcsPointToPixel(low);
  UcsPointToPixel(high);
  // The conversion can turn the vertical axis over, so the y values are put back in order to keep
  // minPoint.y the smaller one.
  if (low.y > high.y) std::swap(low.y, high.y);
  m_extentsScreen.minPoint = {low.x, low.y, 0};
  m_extentsScreen.maxPoint = {high.x, high.y, 0};
}

int CJtext::createMText() {
  auto* mtext = new ZcDbMText;
  ZcDbDatabase* database = WorkingDatabase();
  mtext->setDatabaseDefaults(database);
  mtext->setTextHeight(m_height);
  if (database != nullptr) mtext->setTextStyle(database->textstyle());
  mtext->setContents(L"");
  mtext->setAttachmentMovingLocation(ZcDbMText::kBottomLeft);
  mtext->setLocation(ZcGePoint3d{m_insPnt.x, m_insPnt.y, 0});
  mtext->setRotation(m_angle);
  ZcDbObjectId id;
  if (const int status = AppendToModelSpace(id, mtext); status != 0) {
    PrintErrorStatus(status, nullptr);
    // An MTEXT that was not added to the drawing still belongs to this method; once added it
    // belongs to the database and is closed or erased, never deleted.
    delete mtext;
    return 0;
  }
  // The text starts empty, so a declined edit erases it. After acceptance readTextEntity replaces
  // the placement with the entity's own values, m_height becoming the block height.
  if (editOpenMText(mtext, true) == 0) return 0;
  return readTextEntity(id);
}

int CJtext::editMText() {
  ZcDbMText* mtext = nullptr;
  if (zcdbOpenObject(mtext, m_mtextId, ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L"Error: Can't open MText object\n");
    return 0;
  }
  // The MTEXT was in the drawing before the edit, so declining must not erase it.
  return editOpenMText(mtext, false);
}

int CJtext::editOpenMText(ZcDbMText* mtext, bool eraseDeclined) {
  // Taken while the entity is still open: after the close the pointer may not be used, and the id
  // is the way back to it.
  const ZcDbObjectId id = mtext->objectId();
  PromptLine(PromptText(prompt::kTextEditor));
  mtext->close();
  const bool accepted = RunMTextEditor(id);
  if (zcdbOpenObject(mtext, id, ZcDb::kForWrite) != Zcad::eOk) return 0;
  if (!accepted) {
    if (eraseDeclined) mtext->erase();
    mtext->close();
    return 0;
  }
  ZcDbExtents extents;
  mtext->getGeomExtents(extents);
  // Only the extents are refreshed; the box and height keep their values until readTextEntity runs
  // again.
  setExtents(extents);
  mtext->close();
  return 1;
}

int CJtext::editText() {
  auto* mtext = new ZcDbMText;
  ZcDbText* text = nullptr;
  if (zcdbOpenObject(text, m_mtextId, ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L"Error: Can't open Text object\n");
    delete mtext;
    return 0;
  }
  CopyTextToMText(*text, *mtext);
  // Hidden so that the TEXT does not show beneath the temporary MTEXT lying over it. From here on,
  // each way out has to try to make it visible again.
  text->setVisibility(ZcDb::kInvisible);
  text->close();
  ZcDbObjectId mtextId;
  if (const int status = AppendToModelSpace(mtextId, mtext); status != 0) {
    PrintErrorStatus(status, nullptr);
    delete mtext;
    mtext = nullptr;
  } else {
    PromptLine(PromptText(prompt::kTextEditor));
    mtext->close();
  }
  // A null id means the MTEXT never reached the drawing: the editor is skipped, and the code runs
  // on to show the TEXT again.
  const bool accepted = !mtextId.isNull() && RunMTextEditor(mtextId);
  mtext = nullptr;
  if (!mtextId.isNull()) zcdbOpenObject(mtext, mtextId, ZcDb::kForWrite);
  if (zcdbOpenObject(text, m_mtextId, ZcDb::kForWrite) != Zcad::eOk) {
    zcutPrintf(L"Error: Can't open Text object and it is currently invisible\n");
    if (mtext != nullptr) {
      // The temporary MTEXT is erased even when the TEXT cannot be reopened, so that it does not
      // stay behind in the drawing.
      mtext->erase();
      mtext->close();
    }
    return 0;
  }
  if (accepted && mtext != nullptr) {
    // A TEXT holds one line, so the edited contents are flattened first. The extents are read
    // after the new string is in place; a declined edit leaves string and extents alone.
    text->setTextString(MTextToSingleLine(mtext->contents()).c_str());
    ZcDbExtents extents;
    text->getGeomExtents(extents);
    setExtents(extents);
  }
  if (mtext != nullptr) {
    mtext->erase();
    mtext->close();
  }
  text->setVisibility(ZcDb::kVisible);
  text->close();
  // The entity is closed by now; the pointer is only compared with null, as a sign that the MTEXT
  // could be reopened.
  return accepted && mtext != nullptr ? 1 : 0;
}

int CJtext::rasterize() { return RasterizeObjectId(m_mtextId, m_wrapRasterize); }

void CJtext::deleteEntity() {
  if (m_mtextId.isNull()) return;
  ZcDbEntity* entity = nullptr;
  if (const Zcad::ErrorStatus status = zcdbOpenObject(entity, m_mtextId, ZcDb::kForWrite);
      status != Zcad::eOk) {
    PrintErrorStatus(status, L" Open entity pointer failed");
    return;
  }
  // The id is kept after the erase, so the object goes on naming the erased entity until another
  // is read.
  entity->erase();
  entity->close();
}

void CJtext::boxPolygon(geoPolyline& polygon) const {
  for (int i = 0; i < 4; ++i) polygon.vertices[i] = {m_box[i].x, m_box[i].y};
  // The corners already run around the box, so repeating the first one closes the ring without
  // crossing sides.
  polygon.vertices[4] = polygon.vertices[0];
  polygon.flags = 1;
}
