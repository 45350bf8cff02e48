// The multi-line text (MTEXT): a paragraph text with formatting codes in its contents, laid
// out in lines (broken at \P and, when it has a width, between words), placed by one of nine
// attachment points. The entity keeps its definition as the DXF groups it was read or made
// from, so entity lists, copies and drawing files carry every group, also those it does not
// interpret; the accessors read and change those groups.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/database/group_entity.h"

class ZcDbText;

class ZcDbMText : public ZcDbGroupEntity {
 public:
  // Attachment points, row by row: 1 top left ... 9 bottom right.
  enum AttachmentPoint {
    kTopLeft = 1, kTopCenter = 2, kTopRight = 3,
    kMiddleLeft = 4, kMiddleCenter = 5, kMiddleRight = 6,
    kBottomLeft = 7, kBottomCenter = 8, kBottomRight = 9,
  };
  enum FlowDirection { kLtoR = 1, kRtoL = 2, kTtoB = 3, kBtoT = 4, kByStyle = 5 };
  // Line spacing: at least the factor (grows with tall characters) or exactly the factor.
  enum LineSpacingStyle { kAtLeast = 1, kExactly = 2 };
  // No columns, static columns (given count and heights), dynamic columns (flowing).
  enum ColumnType { kNoColumns = 0, kStaticColumns = 1, kDynamicColumns = 2 };

  ZcDbMText();

  // The contents with their formatting codes (groups 3 and 1 joined).
  std::wstring contents() const;
  Zcad::ErrorStatus setContents(const ZCHAR* text);
  // The contents as plain text: formatting removed, paragraphs (\P) as line ends "\n".
  std::wstring text() const;

  ZcGePoint3d location() const;
  Zcad::ErrorStatus setLocation(const ZcGePoint3d& point);
  AttachmentPoint attachment() const;
  // Changes which point of the text the location names; the text stays where it is drawn only
  // with setAttachmentMovingLocation, which moves the location to the new attachment point.
  Zcad::ErrorStatus setAttachment(AttachmentPoint attachment);
  Zcad::ErrorStatus setAttachmentMovingLocation(AttachmentPoint attachment);

  double textHeight() const;
  Zcad::ErrorStatus setTextHeight(double height);  // refused unless positive
  // The width lines are broken at; 0 means no breaking between words.
  double width() const;
  Zcad::ErrorStatus setWidth(double width);  // refused when negative
  // Radians, in the text's plane, from the direction.
  double rotation() const;
  Zcad::ErrorStatus setRotation(double angle);
  ZcGeVector3d direction() const;
  Zcad::ErrorStatus setDirection(const ZcGeVector3d& direction);  // refused for a null vector
  ZcGeVector3d normal() const;
  Zcad::ErrorStatus setNormal(const ZcGeVector3d& normal);  // refused for a null vector
  ZcDbObjectId textStyle() const;
  Zcad::ErrorStatus setTextStyle(ZcDbObjectId style);
  FlowDirection flowDirection() const;
  Zcad::ErrorStatus setFlowDirection(FlowDirection direction);
  LineSpacingStyle lineSpacingStyle() const;
  Zcad::ErrorStatus setLineSpacingStyle(LineSpacingStyle style);
  double lineSpacingFactor() const;
  Zcad::ErrorStatus setLineSpacingFactor(double factor);  // 0.25 to 4
  // The frame drawn around the text (group 90 bit 16).
  bool showBorders() const;
  Zcad::ErrorStatus setShowBorders(bool show);

  ColumnType columnType() const;
  Zcad::ErrorStatus setColumnType(ColumnType type);
  int columnCount() const;
  Zcad::ErrorStatus setColumnCount(int count);  // refused when negative
  // eInvalidInput for an index beyond the columns' heights.
  Zcad::ErrorStatus getColumnHeight(int index, double& height) const;
  Zcad::ErrorStatus setColumnHeight(int index, double height);
  double columnGutterWidth() const;
  Zcad::ErrorStatus setColumnGutterWidth(double width);
  double columnWidth() const;
  Zcad::ErrorStatus setColumnWidth(double width);
  bool columnAutoHeight() const;
  Zcad::ErrorStatus setColumnAutoHeight(bool automatic);
  bool columnFlowReversed() const;
  Zcad::ErrorStatus setColumnFlowReversed(bool reversed);

  // The laid-out text: the widest line, and the height from the first line's top to the last
  // line's baseline.
  double actualWidth() const;
  double actualHeight() const;
  // The laid-out lines as TEXT strings (see MTextToSingleLine), each with its width.
  struct Line {
    std::wstring text;
    double width = 0;
  };
  std::vector<Line> lines() const;

  // The text's box (lines' widths, cap height to last baseline) turned by its rotation.
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
  // Moves, turns and scales the text; a transform that scales the text's plane unevenly or
  // mirrors it is refused (eInvalidInput), the text unchanged.
  Zcad::ErrorStatus transformBy(const ZcGeMatrix3d& transform);
  // One left-aligned TEXT per laid-out line, on the text's layer, colour and line type, in its
  // style, height and direction; the caller owns the new entities (not in any drawing).
  Zcad::ErrorStatus explode(std::vector<std::unique_ptr<ZcDbText>>& parts) const;
  // The drawing's current layer and text style, and its default line type.
  void setDatabaseDefaults(ZcDbDatabase* database) override;

 protected:
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  // Replaces (or adds) the first group of the code, keeping the others.
  Zcad::ErrorStatus setGroup(const DxfGroup& group);
  Zcad::ErrorStatus changeGroups(const std::function<void(DxfGroupList&)>& change);
};

// The width of one line of text, in drawing units, in the style at the height. The host
// measures with the style's font; tests and the plug-in may put their own measure in place
// (an empty function restores the built-in one, which gives every character the height times
// the style's width factor).
using TextLineMeasure = std::function<double(const std::wstring& line, double height, ZcDbObjectId style)>;
void SetTextLineMeasure(TextLineMeasure measure);
double MeasureTextLine(const std::wstring& line, double height, ZcDbObjectId style);
// The built-in measure.
double NominalTextLineWidth(const std::wstring& line, double height, ZcDbObjectId style);

// MTEXT contents as one TEXT string: formatting groups removed, \P and \X as a blank, \L \l and
// \O \o as %%u and %%o, \\ \{ \} as the characters, \U+XXXX kept.
std::wstring MTextToSingleLine(const std::wstring& contents);
// The same for each paragraph: the contents split at \P.
std::vector<std::wstring> MTextParagraphs(const std::wstring& contents);
