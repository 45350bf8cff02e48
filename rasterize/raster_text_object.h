// The working object through which one TEXT or MTEXT entity is burnt into the active image: which
// entity, where the text sits in drawing units and pixels, the turned box it covers, and the
// temporary MTEXT entities the text commands create and edit in the host's text editor. It draws
// no pixel itself: the entity rasterizer burns the entity it names.
#pragma once

#include <cstdint>

#include "platform/host/database/entity.h"
#include "platform/host/database/object_id.h"
#include "raster/picture/geometry/geo_records.h"

class ZcDbMText;

struct JovPoint {
  double x = 0, y = 0;
};

// The acute angle between a direction and the x axis, in [0, pi/2].
double FoldAngle(double angle);
// A text angle (>= 0) snapped to a multiple of 5 degrees when it lies less than 0.29 steps above
// one, or raised to the next when at least 0.72 steps above; the band between keeps its value.
double SnapTextAngle(double angle);

// Runs the host's in-place text editor on the entity; true when the user accepted it.
bool RunMTextEditor(ZcDbObjectId id);

// The turned box a TEXT covers, from its geometric extents, rotation and height; corners
// start-bottom, end-bottom, end-top, start-top. Near-horizontal and near-vertical texts take the
// extents' rectangle.
void TextBoxFromExtents(const ZcDbExtents& extents, double angle, double height, JovPoint box[4]);

// What the box of an MTEXT is made of.
struct MTextBoxInput {
  ZcDbExtents extents;
  double rotation = 0;
  double actualHeight = 0;
  double width = 0;         // the MTEXT's own width, 0 when it has none
  double actualWidth = 0;
  int columnType = 0;       // 2: dynamic columns, whose column width counts
  double columnWidth = 0;
  bool border = false;
  double textHeight = 0;    // the border's margin
  int attachment = 1;       // 1 top left ... 9 bottom right, row by row
};
// The box of an MTEXT; answers 1 when it was made wider than the MTEXT's own width or enlarged
// for a border.
int MTextBoxFromParts(const MTextBoxInput& input, JovPoint box[4]);

class CJtext {
 public:
  CJtext();
  virtual ~CJtext() = default;
  CJtext(const CJtext&) = delete;
  CJtext& operator=(const CJtext&) = delete;

  void reset();
  // Placement of a new text: the point in drawing units of the current UCS.
  void place(const JovPoint& point, double angle, double height);
  // Fills the object from the entity; 1 when it could be opened, whatever its kind.
  int readTextEntity(ZcDbObjectId id);
  void setExtents(const ZcDbExtents& extents);
  // A new MTEXT at the placement, filled in by the user in the editor; 1 when accepted (then
  // read back), 0 with nothing left in the drawing.
  int createMText();
  // The user edits the MTEXT m_mtextId; 1 when accepted.
  int editMText();
  // The user edits the TEXT m_mtextId through a temporary MTEXT; 1 when accepted. The TEXT is
  // visible again on every way out it can be opened on.
  int editText();
  // Burns the entity through the entity rasterizer; 1 when it was wholly burnt.
  int rasterize();
  // Erases the entity m_mtextId (nothing for the null id).
  void deleteEntity();
  // The box's four corners and the first again into the polygon's vertex list (room for five),
  // the polygon marked closed. The caller sets the count and converts to pixels.
  void boxPolygon(geoPolyline& polygon) const;

  JovPoint m_insPnt;
  JovPoint m_insPntPix;
  double m_angle = 0;
  double m_height = 0;
  std::int32_t m_textKind = -1;  // 7 TEXT, 15 MTEXT, -1 anything else
  JovPoint m_box[4];
  std::uint8_t m_boxWidened = 0;
  std::uint8_t m_wrapRasterize = 1;
  std::uint8_t m_noTypeface = 0;
  std::int32_t m_pen = 1;
  ZcDbObjectId m_mtextId;
  ZcDbExtents m_extents;
  ZcDbExtents m_extentsScreen;

 private:
  // Shows the editor's prompt, closes the MTEXT (open for write), runs the editor on it and
  // takes its new extents; a declined edit erases it when asked. 1 when accepted.
  int editOpenMText(ZcDbMText* mtext, bool eraseDeclined);
};
